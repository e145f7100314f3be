// The built-in catalogue: tables in order, SI values, names, look-ups, searches and the records it builds.

#include "corvalith/core/catalog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "catalog/catalog_entries.hpp"
#include "catalog/catalog_text.hpp"
#include "corvalith/core/section_properties.hpp"
#include "sections/section_properties_internal.hpp"

namespace corvalith::core {
namespace {

using ::testing::ElementsAreArray;

// The dimensions of a shape as a flat list, so that shapes compare bit for bit.
std::vector<double> shape_fields(const SectionShape& shape) {
  // Visiting with a generic lambda compiles one body per shape type, and if constexpr throws away
  // the branches that do not fit, so a branch may name fields the other shapes lack. The explicit
  // return type is what lets the bare brace lists become vectors.
  return std::visit(
      [](const auto& s) -> std::vector<double> {
        using S = std::decay_t<decltype(s)>;
        // Both shapes yield the same five numbers in the same order, so equal lists do not prove
        // equal types. The variant index is compared separately for that reason.
        if constexpr (std::is_same_v<S, IProfileShape> || std::is_same_v<S, ChannelShape>) {
          return {s.height, s.flange_width, s.web_thickness, s.flange_thickness, s.root_radius};
        } else if constexpr (std::is_same_v<S, TaperedIShape>) {
          // The slope comes last and is a ratio, not a length: the IPN rows expect a plain 0.14
          // there while the six values before it go through m().
          return {s.height,      s.flange_width, s.web_thickness, s.flange_thickness,
                  s.root_radius, s.toe_radius,   s.flange_slope};
        } else if constexpr (std::is_same_v<S, HollowCircularShape>) {
          return {s.diameter, s.thickness};
        } else if constexpr (std::is_same_v<S, HollowRectangularShape>) {
          // Width comes before height here, while the angle branch below lists height first.
          // Expected lists must follow the branch of their shape.
          return {s.width, s.height, s.thickness};
        } else if constexpr (std::is_same_v<S, AngleShape>) {
          return {s.height, s.width, s.thickness, s.root_radius};
        } else {
          // A shape without a branch gives an empty list. Two such shapes would compare equal, and
          // a loop over the values would check nothing, so a new catalogue shape needs its own
          // branch above.
          return {};
        }
      },
      shape);
}

// Row order is kept, so comparing two of these lists checks the sequence as well as the content,
// and a failure prints readable names rather than whole rows.
std::vector<std::string> profile_names(const std::vector<CatalogProfile>& profiles) {
  std::vector<std::string> names;
  names.reserve(profiles.size());
  for (const CatalogProfile& p : profiles) names.emplace_back(p.name);
  return names;
}

// Same idea for material grades: the result follows the order of the rows, which the table and
// search tests depend on.
std::vector<std::string> grade_names(const std::vector<CatalogGrade>& grades) {
  std::vector<std::string> names;
  names.reserve(grades.size());
  for (const CatalogGrade& g : grades) names.emplace_back(g.name);
  return names;
}

// Tenths of a millimetre as metres, the one division the catalogue performs.
constexpr double m(int tenths_of_mm) {
  // The divisor is a double, since integer division would turn 960 into 0. A single division of
  // exact integers rounds once, so m(960) is the very double that the literal 0.096 denotes, and
  // exact comparison is possible.
  return tenths_of_mm / 10000.0;
}

// Checks each family on its own, then the full list against the families joined together. The
// order of the cases is therefore part of the expectation.
TEST(CatalogProfiles, FamiliesHaveTheirRowsInOrder) {
  struct Case {
    ProfileFamily family;
    const char* family_name;
    std::size_t rows;
    const char* first;
    const char* last;
    // Position of the expected alternative inside the SectionShape variant. Inserting or
    // reordering alternatives shifts these numbers even when the catalogue stays the same. SHS and
    // RHS share 9, and both angle families share 8.
    std::size_t shape_kind;
  };
  // The row counts add up to the total asserted at the end: 18 + 19 + 19 + 21 + 14 + 26 + 19 + 14
  // + 10 + 7 = 167.
  const std::vector<Case> cases = {
      {ProfileFamily::Ipe, "IPE", 18, "IPE 80", "IPE 600", 3},
      {ProfileFamily::Hea, "HEA", 19, "HEA 100", "HEA 600", 3},
      {ProfileFamily::Heb, "HEB", 19, "HEB 100", "HEB 600", 3},
      {ProfileFamily::Ipn, "IPN", 21, "IPN 80", "IPN 600", 4},
      {ProfileFamily::Upe, "UPE", 14, "UPE 80", "UPE 400", 5},
      {ProfileFamily::Chs, "CHS", 26, "CHS 48.3×3.2", "CHS 406.4×16", 10},
      {ProfileFamily::Shs, "SHS", 19, "SHS 40×4", "SHS 300×12.5", 9},
      {ProfileFamily::Rhs, "RHS", 14, "RHS 60×40×4", "RHS 400×200×12.5", 9},
      {ProfileFamily::LEqual, "L-equal", 10, "L 40×40×4", "L 200×200×20", 8},
      {ProfileFamily::LUnequal, "L-unequal", 7, "L 60×40×6", "L 200×100×10", 8},
  };
  std::vector<CatalogProfile> expected_all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family_name);
    EXPECT_EQ(profile_family_name(c.family), c.family_name);
    const std::vector<CatalogProfile> rows = catalog_profiles_of_family(c.family);
    // This has to stop the test on a mismatch, because front() and back() below are undefined on
    // an empty vector.
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front().name, c.first);
    EXPECT_EQ(rows.back().name, c.last);
    for (const CatalogProfile& p : rows) {
      EXPECT_EQ(p.family, c.family) << p.name;
      EXPECT_EQ(p.shape.index(), c.shape_kind) << p.name;
    }
    // Joining the rows in case order builds the sequence that the full list must reproduce.
    expected_all.insert(expected_all.end(), rows.begin(), rows.end());
  }
  const std::vector<CatalogProfile> all = all_catalog_profiles();
  // The fixed total also catches a family that the catalogue has but the table above lacks, since
  // its rows would push the size beyond 167.
  ASSERT_EQ(all.size(), 167u);
  EXPECT_EQ(profile_names(all), profile_names(expected_all));
}

// Expected values stand in the order shape_fields returns for the shape in question, so the same
// position means different things in different rows: the second number is a flange width for IPE
// but a wall thickness for CHS.
TEST(CatalogProfiles, RowsConvertToShapesInMetres) {
  struct Case {
    const char* name;
    std::vector<double> fields;
  };
  const std::vector<Case> cases = {
      {"IPE 80", {m(800), m(460), m(38), m(52), m(50)}},
      {"IPE 300", {m(3000), m(1500), m(71), m(107), m(150)}},
      {"IPE 600", {m(6000), m(2200), m(120), m(190), m(240)}},
      // Named by its nominal size; the real height is 96 mm.
      {"HEA 100", {m(960), m(1000), m(50), m(80), m(120)}},
      {"HEA 320", {m(3100), m(3000), m(90), m(155), m(270)}},
      {"HEB 260", {m(2600), m(2600), m(100), m(175), m(240)}},
      {"HEB 600", {m(6000), m(3000), m(155), m(300), m(270)}},
      {"IPN 80", {m(800), m(420), m(39), m(59), m(39), m(23), 0.14}},
      {"IPN 600", {m(6000), m(2150), m(216), m(324), m(216), m(130), 0.14}},
      {"UPE 80", {m(800), m(500), m(40), m(70), m(100)}},
      {"UPE 400", {m(4000), m(1150), m(135), m(180), m(180)}},
      {"CHS 48.3×3.2", {m(483), m(32)}},
      {"CHS 273×10", {m(2730), m(100)}},
      {"CHS 406.4×16", {m(4064), m(160)}},
      {"SHS 40×4", {m(400), m(400), m(40)}},
      {"SHS 300×12.5", {m(3000), m(3000), m(125)}},
      // Width is the second number of the name, height the first.
      {"RHS 60×40×4", {m(400), m(600), m(40)}},
      {"RHS 400×200×12.5", {m(2000), m(4000), m(125)}},
      {"L 40×40×4", {m(400), m(400), m(40), m(60)}},
      {"L 200×200×20", {m(2000), m(2000), m(200), m(180)}},
      {"L 60×40×6", {m(600), m(400), m(60), m(60)}},
      {"L 150×100×10", {m(1500), m(1000), m(100), m(120)}},
      {"L 200×100×10", {m(2000), m(1000), m(100), m(150)}},
  };
  const std::vector<CatalogProfile> all = all_catalog_profiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Plain equality on the stored name, without the normalising look-up, so a fault in name
    // matching cannot hide or cause a failure in the dimensions.
    const auto found = std::find_if(all.begin(), all.end(), [&](const CatalogProfile& p) { return p.name == c.name; });
    ASSERT_NE(found, all.end());
    // The matcher compares doubles with ==, without tolerance. A catalogue value computed another
    // way, for example 96 * 0.001 instead of 960 / 10000.0, could differ in the last bit and fail.
    EXPECT_THAT(shape_fields(found->shape), ElementsAreArray(c.fields));
  }
  // The spot values that callers rely on, written as decimals.
  const auto hea100 = find_catalog_profile("HEA 100");
  ASSERT_TRUE(hea100);
  // The literal must equal the converted row exactly: 960 tenths of a millimetre divided by
  // 10000.0 rounds to the same double as 0.096.
  EXPECT_EQ(std::get<IProfileShape>(hea100->shape).height, 0.096);
  const auto shs = find_catalog_profile("SHS 40×4");
  ASSERT_TRUE(shs);
  EXPECT_EQ(std::get<HollowRectangularShape>(shs->shape).width, 0.04);
  EXPECT_EQ(std::get<HollowRectangularShape>(shs->shape).height, 0.04);
  const auto angle = find_catalog_profile("L 150×100×10");
  ASSERT_TRUE(angle);
  // For angles the first number of the name is the height and the second the width, so 150×100
  // must not come out swapped.
  EXPECT_EQ(std::get<AngleShape>(angle->shape).height, 0.15);
  EXPECT_EQ(std::get<AngleShape>(angle->shape).width, 0.1);
}

// Two names that differ only in case or blanks would share a key, and the look-up could then
// return just one of them. Distinct keys plus a round trip through the look-up rule that out for
// the whole catalogue.
TEST(CatalogProfiles, EveryNameIsDistinctAndFindsItself) {
  std::set<std::string> keys;
  for (const CatalogProfile& p : all_catalog_profiles()) {
    // insert() reports false in its second member when the key is already present, which makes a
    // duplicate fail under the name that repeats it.
    EXPECT_TRUE(keys.insert(normalize_profile_name(p.name)).second) << p.name;
    const auto found = find_catalog_profile(p.name);
    ASSERT_TRUE(found) << p.name;
    EXPECT_EQ(found->name, p.name);
    // Every dimension is positive: a name that failed to parse would give 0.
    for (double v : shape_fields(p.shape)) EXPECT_GT(v, 0.0) << p.name;
  }
}

TEST(CatalogProfiles, NormalisedNames) {
  struct Case {
    const char* text;
    const char* key;
  };
  // Blanks vanish wherever they stand, including U+2003 and U+00A0, letters are lowered, and an x
  // or X between sizes becomes the multiplication sign. So "RHS 100X50X5" and "RHS 100×50×5" meet
  // at the key rhs100×50×5.
  const std::vector<Case> cases = {
      {"IPE 300", "ipe300"},
      {"ipe300", "ipe300"},
      {"I P E 3 0 0", "ipe300"},
      {"RHS 100x50x5", "rhs100×50×5"},
      {"RHS 100X50X5", "rhs100×50×5"},
      {"L 150×100×10", "l150×100×10"},
      {"\tCHS\u2003 48.3×4\n\u00A0", "chs48.3×4"},
      {"", ""},
      // Full mappings, one character at a time: no final-sigma context.
      {"\u0130", "i\u0307"},
      {"ΑΣ", "ασ"},
      // A malformed byte becomes the replacement character and so matches no name.
      {"IPE\xff", "ipe\uFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_profile_name(c.text), c.key) << c.text;
}

TEST(CatalogProfiles, QueryTermsAreNormalisedPieces) {
  // The text is split at white space before the pieces are normalised. Here the blank separates
  // rhs from 100×50, whereas normalising the whole text as a name would fuse them into rhs100×50.
  EXPECT_THAT(profile_query_terms("  RHS\u00A0100X50  "), ElementsAreArray({"rhs", "100×50"}));
  EXPECT_TRUE(profile_query_terms(" \t\n").empty());
}

// The look-up compares whole normalised keys. "IPE 30" finds nothing although it begins "IPE 300",
// and "HEA 96" finds nothing because the real height of HEA 100 is no part of its name.
TEST(CatalogProfiles, FindByName) {
  struct Case {
    const char* query;
    std::optional<std::string> found;
  };
  const std::vector<Case> cases = {
      {"ipe 300", "IPE 300"},           {"IPE300", "IPE 300"},
      {"Ipe 3 0 0", "IPE 300"},         {"  hea100\u00A0", "HEA 100"},
      {"rhs 100x50x5", "RHS 100×50×5"}, {"l 150 x 100 x 10", "L 150×100×10"},
      {"chs 48.3x4", "CHS 48.3×4"},     {"IPE 310", std::nullopt},
      {"HEA 96", std::nullopt},         {"IPE 30", std::nullopt},
      {"IPE 300\xff", std::nullopt},    {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_catalog_profile(c.query);
    if (c.found) {
      // A failed ASSERT leaves the whole test, not just this case, which is needed because the
      // next line dereferences the optional.
      ASSERT_TRUE(found) << c.query;
      EXPECT_EQ(found->name, *c.found);
    } else {
      // The streamed text is evaluated only when the expectation fails, which means found holds a
      // value, so reading found->name is valid there.
      EXPECT_FALSE(found) << c.query << " found " << found->name;
    }
  }
}

TEST(CatalogProfiles, Search) {
  struct Case {
    std::optional<ProfileFamily> family;
    const char* query;
    std::vector<std::string> names;
  };
  // A row must contain all the terms of the query, anywhere in its key, and belong to the family
  // if one is given. "100x" becomes 100×, which sits inside rhs150×100×6.3 but not in hea100. "hea
  // 3" needs both hea and 3. Hits keep catalogue order.
  const std::vector<Case> cases = {
      {std::nullopt,
       "100x",
       {"SHS 100×6.3", "SHS 100×8", "RHS 100×50×5", "RHS 150×100×6.3", "RHS 180×100×8", "RHS 200×100×8", "L 100×100×10",
        "L 100×50×8", "L 100×65×7", "L 150×100×10", "L 200×100×10"}},
      {ProfileFamily::LEqual,
       "",
       {"L 40×40×4", "L 50×50×5", "L 60×60×6", "L 70×70×7", "L 80×80×8", "L 90×90×9", "L 100×100×10", "L 120×120×12",
        "L 150×150×15", "L 200×200×20"}},
      {std::nullopt, "hea 3", {"HEA 300", "HEA 320", "HEA 340", "HEA 360"}},
      {ProfileFamily::Ipe, "300", {"IPE 300"}},
      {ProfileFamily::Heb, "ipe", {}},
      {std::nullopt, "zzz", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile_names(search_catalog_profiles(c.family, c.query)), c.names) << c.query;
  }
  // A blank query has no terms, so nothing is filtered out and the whole catalogue or the whole
  // family comes back.
  EXPECT_EQ(search_catalog_profiles(std::nullopt, " ").size(), 167u);
  EXPECT_EQ(search_catalog_profiles(ProfileFamily::Shs, "").size(), 19u);
}

// Follows a row into a model record: the caller supplies the id, the row supplies name and shape,
// and the section starts unturned.
TEST(CatalogProfiles, SectionFromProfile) {
  const auto ipe = find_catalog_profile("IPE 300");
  ASSERT_TRUE(ipe);
  const Section section = section_from_catalog(*ipe, 12);
  EXPECT_EQ(section.id, 12u);
  EXPECT_EQ(section.name, "IPE 300");
  EXPECT_FALSE(section.rotated_90);
  ASSERT_TRUE(std::holds_alternative<IProfileShape>(section.shape));
  // Equal lists mean the shape was carried over bit for bit, with no second conversion of units.
  EXPECT_EQ(shape_fields(section.shape), shape_fields(ipe->shape));

  const SectionProperties props = section_properties(section.shape);
  // The root fillets are part of the area: flanges 2 × 15 × 1.07 = 32.10, web 27.86 × 0.71 =
  // 19.78, fillets (4 − π) × 1.5² = 1.93, together 53.81 cm². Without the fillets it would be
  // 51.88 and fail. The tolerance is half a unit of the last digit.
  EXPECT_NEAR(props.area * 1e4, 53.81, 0.005);               // cm²
  EXPECT_NEAR(props.inertia_horizontal * 1e8, 8356.0, 0.5);  // cm⁴
}

TEST(CatalogGrades, TableInOrder) {
  struct Case {
    MaterialFamily family;
    const char* family_name;
    std::vector<std::string> names;
  };
  // The family order matters as much as the order within a family, because the names are joined
  // below and compared with the unfiltered list. The sizes 6 + 7 + 7 + 2 + 1 give the 23 grades.
  const std::vector<Case> cases = {
      {MaterialFamily::Steel, "steel", {"S235", "S275", "S355", "S420", "S460", "Stainless 1.4301 (AISI 304)"}},
      {MaterialFamily::Concrete, "concrete", {"C16/20", "C20/25", "C25/30", "C30/37", "C35/45", "C40/50", "C50/60"}},
      {MaterialFamily::Timber, "timber", {"C18", "C24", "C30", "GL24h", "GL28h", "GL32h", "D30"}},
      {MaterialFamily::Aluminium, "aluminium", {"EN AW-6060 T6", "EN AW-6082 T6"}},
      {MaterialFamily::Masonry, "masonry", {"Clay brick masonry"}},
  };
  std::vector<std::string> all_names;
  for (const Case& c : cases) {
    EXPECT_EQ(material_family_name(c.family), c.family_name);
    EXPECT_EQ(grade_names(search_catalog_materials(c.family, "")), c.names) << c.family_name;
    all_names.insert(all_names.end(), c.names.begin(), c.names.end());
  }
  const std::vector<CatalogGrade> all = search_catalog_materials(std::nullopt, "");
  ASSERT_EQ(all.size(), 23u);
  EXPECT_EQ(grade_names(all), all_names);
}

TEST(CatalogGrades, ValuesInSi) {
  struct Case {
    const char* name;
    double young_modulus;
    double poisson_ratio;
    double density;
    double thermal_expansion;
    const char* note;
  };
  // Shared by the two carbon steel rows below. Notes are compared as whole texts, so a change of
  // wording in the catalogue has to be made here too.
  const char* steel =
      "Structural steel (EN 10025), E per EN 1993-1-1. Idealized linear elastic. No strength values, no design checks.";
  // Moduli are in pascals, densities in kg/m³ and expansions per kelvin. Factors such as 12 * 1e-6
  // are left as products because the comparison is exact and a decimal literal may be a different
  // double.
  const std::vector<Case> cases = {
      {"S235", 210e9, 0.3, 7850, 12 * 1e-6, steel},
      {"S460", 210e9, 0.3, 7850, 12 * 1e-6, steel},
      {"Stainless 1.4301 (AISI 304)", 200e9, 0.3, 7900, 16 * 1e-6,
       "Austenitic stainless steel (EN 10088). Idealized linear elastic. No design checks."},
      {"C30/37", 33e9, 0.2, 2500, 10 * 1e-6,
       "Mean secant modulus E_cm (EN 1992-1-1 Table 3.1), reinforced density. Idealized uncracked linear "
       "elastic: no cracking, creep or design checks."},
      {"GL28h", 12.6 * 1e9, 0.3, 460, 5 * 1e-6,
       "Mean modulus parallel to grain E_0,mean and mean density (EN 338 / EN 14080). Idealized isotropic "
       "linear elastic: no orthotropy, creep or design checks."},
      {"D30", 11e9, 0.3, 640, 5 * 1e-6,
       "Mean modulus parallel to grain E_0,mean and mean density (EN 338 / EN 14080). Idealized isotropic "
       "linear elastic: no orthotropy, creep or design checks."},
      {"EN AW-6082 T6", 70e9, 0.33, 2700, 23 * 1e-6,
       "Aluminium alloy (EN 1999-1-1). Idealized linear elastic. No design checks."},
      {"Clay brick masonry", 5e9, 0.2, 1800, 6 * 1e-6,
       "Single idealized value for clay brick masonry. Idealized linear elastic: no cracking, no tension "
       "cut-off, no design checks."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto grade = find_catalog_material(c.name);
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->young_modulus, c.young_modulus);
    EXPECT_EQ(grade->poisson_ratio, c.poisson_ratio);
    EXPECT_EQ(grade->density, c.density);
    EXPECT_EQ(grade->thermal_expansion, c.thermal_expansion);
    EXPECT_EQ(grade->note, c.note);
  }
}

TEST(CatalogGrades, ConversionsAreProductsNotDecimals) {
  const auto steel = find_catalog_material("S355");
  ASSERT_TRUE(steel);
  EXPECT_EQ(steel->young_modulus, 210000000000.0);
  const auto concrete = find_catalog_material("C20/25");
  ASSERT_TRUE(concrete);
  // 1e-6 has no exact binary form, and 10 * 1e-6 lands on the double just below 1e-5. Storing the
  // literal 1e-5 in the catalogue would fail here.
  EXPECT_EQ(concrete->thermal_expansion, std::nextafter(1e-5, 0.0));
  const auto timber = find_catalog_material("C24");
  ASSERT_TRUE(timber);
  // The same effect for timber: the product 5 * 1e-6 is slightly smaller than the literal 5e-6, so
  // the two spellings are not interchangeable.
  EXPECT_LT(timber->thermal_expansion, 5e-6);
  EXPECT_EQ(timber->thermal_expansion, 5 * 1e-6);
}

TEST(CatalogGrades, FindByName) {
  struct Case {
    const char* query;
    std::optional<std::string> found;
  };
  // Unlike profile names, grade names keep their inner blanks: outer white space and case are
  // ignored, but "S 355" and the doubled blank in "EN  AW-6060 T6" find nothing. The whole name
  // must match, so "S35" fails as well.
  const std::vector<Case> cases = {
      {" s355 ", "S355"},
      {"\u00A0S355\t", "S355"},
      {"stainless 1.4301 (aisi 304)", "Stainless 1.4301 (AISI 304)"},
      {"c30", "C30"},
      {"C30/37", "C30/37"},
      {"gl24H", "GL24h"},
      {"en aw-6060 t6", "EN AW-6060 T6"},
      {"S 355", std::nullopt},
      {"S355 steel", std::nullopt},
      {"S35", std::nullopt},
      {"EN  AW-6060 T6", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_catalog_material(c.query);
    if (c.found) {
      ASSERT_TRUE(found) << c.query;
      EXPECT_EQ(found->name, *c.found);
    } else {
      EXPECT_FALSE(found) << c.query << " found " << found->name;
    }
  }
  // "c30" could be taken for the start of the concrete C30/37. Whole-name matching must lead to
  // the timber class instead, which the family confirms.
  const auto timber = find_catalog_material("c30");
  ASSERT_TRUE(timber);
  EXPECT_EQ(timber->family, MaterialFamily::Timber);
}

TEST(CatalogGrades, Search) {
  struct Case {
    std::optional<MaterialFamily> family;
    const char* query;
    std::vector<std::string> names;
  };
  // Terms may come in any order, so "t6 6082" still finds EN AW-6082 T6. Searching steel for "c"
  // gives nothing although the steel notes contain that letter, so notes take no part in the
  // search.
  const std::vector<Case> cases = {
      {std::nullopt, "c2", {"C20/25", "C25/30", "C24"}},
      {std::nullopt, "c30", {"C30/37", "C30"}},
      {MaterialFamily::Steel, "c", {}},
      {std::nullopt, "EN\u2003t6 6082", {"EN AW-6082 T6"}},
      {MaterialFamily::Steel, "aisi", {"Stainless 1.4301 (AISI 304)"}},
      {MaterialFamily::Concrete, "c30", {"C30/37"}},
      {std::nullopt, "gl h", {"GL24h", "GL28h", "GL32h"}},
      {std::nullopt, "s355\xff", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grade_names(search_catalog_materials(c.family, c.query)), c.names) << c.query;
  }
}

TEST(CatalogGrades, QueryTermsAreLowerCasedWholeTerms) {
  EXPECT_THAT(material_query_terms("  S355\u00A0 Steel\n"), ElementsAreArray({"s355", "steel"}));
  EXPECT_TRUE(material_query_terms("").empty());
  // U+2028, the line separator, counts as white space too, so this query holds no term.
  EXPECT_TRUE(material_query_terms(" \u2028\t").empty());
  // A whole term is lower-cased in context: a closing capital sigma becomes final.
  EXPECT_THAT(material_query_terms("ΑΣ \u0130"), ElementsAreArray({"ας", "i\u0307"}));
}

// The grade's note becomes the description of the material, and the id is the caller's. The
// numbers are copied unchanged, hence the exact comparisons.
TEST(CatalogGrades, MaterialFromGrade) {
  const auto grade = find_catalog_material("GL24h");
  ASSERT_TRUE(grade);
  const Material material = material_from_catalog(*grade, 4);
  EXPECT_EQ(material.id, 4u);
  EXPECT_EQ(material.name, "GL24h");
  ASSERT_TRUE(material.description);
  EXPECT_EQ(*material.description, grade->note);
  EXPECT_EQ(material.young_modulus, 11.5 * 1e9);
  EXPECT_EQ(material.poisson_ratio, 0.3);
  EXPECT_EQ(material.density, 420.0);
  EXPECT_EQ(material.thermal_expansion, 5 * 1e-6);
}

}  // namespace
}  // namespace corvalith::core

// The stored catalogue: 23 grades and 167 profiles, typed in as published.
// Hollow sections carry their dimensions in the name only; angles store just
// the root radius beside the dimensions in the name.

#include "catalog/catalog_data.hpp"

namespace corvalith::core::catalog_data {
namespace {

constexpr std::string_view kStructuralSteel =
    "Structural steel (EN 10025), E per EN 1993-1-1. Idealized linear elastic. No strength values, no design checks.";
// Used by the 1.4301 row alone. That row is in the Steel family with the structural grades, so a
// family filter returns them together although E, density and expansion differ.
constexpr std::string_view kStainlessSteel =
    "Austenitic stainless steel (EN 10088). Idealized linear elastic. No design checks.";
// Shared by all seven concrete rows. Their density of 2500 already includes the reinforcement, so
// a row needs no extra share for the bars.
constexpr std::string_view kConcrete =
    "Mean secant modulus E_cm (EN 1992-1-1 Table 3.1), reinforced density. Idealized uncracked linear elastic: no "
    "cracking, creep or design checks.";
// Shared by the seven timber rows, solid and glued. Isotropic means that the shear modulus follows
// from E and ν as for the other families: C24 gets 11 / (2 × 1.3) ≈ 4.23 GPa.
constexpr std::string_view kTimber =
    "Mean modulus parallel to grain E_0,mean and mean density (EN 338 / EN 14080). Idealized isotropic linear elastic: "
    "no orthotropy, creep or design checks.";
// Shared by both aluminium rows, which differ in name alone.
constexpr std::string_view kAluminium = "Aluminium alloy (EN 1999-1-1). Idealized linear elastic. No design checks.";
// material_from_catalog copies a grade's note into the material's description, so a change of
// wording here shows up in materials made afterwards.
constexpr std::string_view kMasonry =
    "Single idealized value for clay brick masonry. Idealized linear elastic: no cracking, no tension cut-off, no "
    "design checks.";

using enum MaterialFamily;

// The rows are filled by position: name, family, E, ν, density, expansion, note. Four neighbouring
// columns are plain doubles, so two swapped numbers would still compile. all_catalog_grades scales
// only E and the expansion: S235 becomes 210 × 1e9 = 2.1e11 and 12 × 1e-6 = 1.2e-5, while ν and
// density pass through unchanged. Names must differ by more than ASCII case, since
// find_catalog_material returns the first match. One name may be part of another: a search for
// "c30" finds both the concrete C30/37 and the timber C30.
constexpr StoredGrade kGrades[] = {
    {"S235", Steel, 210, 0.3, 7850, 12, kStructuralSteel},
    {"S275", Steel, 210, 0.3, 7850, 12, kStructuralSteel},
    {"S355", Steel, 210, 0.3, 7850, 12, kStructuralSteel},
    {"S420", Steel, 210, 0.3, 7850, 12, kStructuralSteel},
    {"S460", Steel, 210, 0.3, 7850, 12, kStructuralSteel},
    {"Stainless 1.4301 (AISI 304)", Steel, 200, 0.3, 7900, 16, kStainlessSteel},
    {"C16/20", Concrete, 29, 0.2, 2500, 10, kConcrete},
    {"C20/25", Concrete, 30, 0.2, 2500, 10, kConcrete},
    {"C25/30", Concrete, 31, 0.2, 2500, 10, kConcrete},
    {"C30/37", Concrete, 33, 0.2, 2500, 10, kConcrete},
    {"C35/45", Concrete, 34, 0.2, 2500, 10, kConcrete},
    {"C40/50", Concrete, 35, 0.2, 2500, 10, kConcrete},
    {"C50/60", Concrete, 37, 0.2, 2500, 10, kConcrete},
    {"C18", Timber, 9, 0.3, 380, 5, kTimber},
    {"C24", Timber, 11, 0.3, 420, 5, kTimber},
    {"C30", Timber, 12, 0.3, 460, 5, kTimber},
    {"GL24h", Timber, 11.5, 0.3, 420, 5, kTimber},
    {"GL28h", Timber, 12.6, 0.3, 460, 5, kTimber},
    {"GL32h", Timber, 14.2, 0.3, 490, 5, kTimber},
    {"D30", Timber, 11, 0.3, 640, 5, kTimber},
    {"EN AW-6060 T6", Aluminium, 70, 0.33, 2700, 23, kAluminium},
    {"EN AW-6082 T6", Aluminium, 70, 0.33, 2700, 23, kAluminium},
    {"Clay brick masonry", Masonry, 5, 0.2, 1800, 6, kMasonry},
};

// h, b, t_w, t_f, r
constexpr StoredProfile kIpe[] = {
    {"IPE 80", {80, 46, 3.8, 5.2, 5}},       {"IPE 100", {100, 55, 4.1, 5.7, 7}},
    {"IPE 120", {120, 64, 4.4, 6.3, 7}},     {"IPE 140", {140, 73, 4.7, 6.9, 7}},
    {"IPE 160", {160, 82, 5, 7.4, 9}},       {"IPE 180", {180, 91, 5.3, 8, 9}},
    {"IPE 200", {200, 100, 5.6, 8.5, 12}},   {"IPE 220", {220, 110, 5.9, 9.2, 12}},
    {"IPE 240", {240, 120, 6.2, 9.8, 15}},   {"IPE 270", {270, 135, 6.6, 10.2, 15}},
    {"IPE 300", {300, 150, 7.1, 10.7, 15}},  {"IPE 330", {330, 160, 7.5, 11.5, 18}},
    {"IPE 360", {360, 170, 8, 12.7, 18}},    {"IPE 400", {400, 180, 8.6, 13.5, 21}},
    {"IPE 450", {450, 190, 9.4, 14.6, 21}},  {"IPE 500", {500, 200, 10.2, 16, 21}},
    {"IPE 550", {550, 210, 11.1, 17.2, 24}}, {"IPE 600", {600, 220, 12, 19, 24}},
};

// h, b, t_w, t_f, r
constexpr StoredProfile kHea[] = {
    {"HEA 100", {96, 100, 5, 8, 12}},       {"HEA 120", {114, 120, 5, 8, 12}},
    {"HEA 140", {133, 140, 5.5, 8.5, 12}},  {"HEA 160", {152, 160, 6, 9, 15}},
    {"HEA 180", {171, 180, 6, 9.5, 15}},    {"HEA 200", {190, 200, 6.5, 10, 18}},
    {"HEA 220", {210, 220, 7, 11, 18}},     {"HEA 240", {230, 240, 7.5, 12, 21}},
    {"HEA 260", {250, 260, 7.5, 12.5, 24}}, {"HEA 280", {270, 280, 8, 13, 24}},
    {"HEA 300", {290, 300, 8.5, 14, 27}},   {"HEA 320", {310, 300, 9, 15.5, 27}},
    {"HEA 340", {330, 300, 9.5, 16.5, 27}}, {"HEA 360", {350, 300, 10, 17.5, 27}},
    {"HEA 400", {390, 300, 11, 19, 27}},    {"HEA 450", {440, 300, 11.5, 21, 27}},
    {"HEA 500", {490, 300, 12, 23, 27}},    {"HEA 550", {540, 300, 12.5, 24, 27}},
    {"HEA 600", {590, 300, 13, 25, 27}},
};

// h, b, t_w, t_f, r
constexpr StoredProfile kHeb[] = {
    {"HEB 100", {100, 100, 6, 10, 12}},    {"HEB 120", {120, 120, 6.5, 11, 12}},
    {"HEB 140", {140, 140, 7, 12, 12}},    {"HEB 160", {160, 160, 8, 13, 15}},
    {"HEB 180", {180, 180, 8.5, 14, 15}},  {"HEB 200", {200, 200, 9, 15, 18}},
    {"HEB 220", {220, 220, 9.5, 16, 18}},  {"HEB 240", {240, 240, 10, 17, 21}},
    {"HEB 260", {260, 260, 10, 17.5, 24}}, {"HEB 280", {280, 280, 10.5, 18, 24}},
    {"HEB 300", {300, 300, 11, 19, 27}},   {"HEB 320", {320, 300, 11.5, 20.5, 27}},
    {"HEB 340", {340, 300, 12, 21.5, 27}}, {"HEB 360", {360, 300, 12.5, 22.5, 27}},
    {"HEB 400", {400, 300, 13.5, 24, 27}}, {"HEB 450", {450, 300, 14, 26, 27}},
    {"HEB 500", {500, 300, 14.5, 28, 27}}, {"HEB 550", {550, 300, 15, 29, 27}},
    {"HEB 600", {600, 300, 15.5, 30, 27}},
};

// h, b, t_w, t_f, r_1, r_2
constexpr StoredProfile kIpn[] = {
    {"IPN 80", {80, 42, 3.9, 5.9, 3.9, 2.3}},       {"IPN 100", {100, 50, 4.5, 6.8, 4.5, 2.7}},
    {"IPN 120", {120, 58, 5.1, 7.7, 5.1, 3.1}},     {"IPN 140", {140, 66, 5.7, 8.6, 5.7, 3.4}},
    {"IPN 160", {160, 74, 6.3, 9.5, 6.3, 3.8}},     {"IPN 180", {180, 82, 6.9, 10.4, 6.9, 4.1}},
    {"IPN 200", {200, 90, 7.5, 11.3, 7.5, 4.5}},    {"IPN 220", {220, 98, 8.1, 12.2, 8.1, 4.9}},
    {"IPN 240", {240, 106, 8.7, 13.1, 8.7, 5.2}},   {"IPN 260", {260, 113, 9.4, 14.1, 9.4, 5.6}},
    {"IPN 280", {280, 119, 10.1, 15.2, 10.1, 6.1}}, {"IPN 300", {300, 125, 10.8, 16.2, 10.8, 6.5}},
    {"IPN 320", {320, 131, 11.5, 17.3, 11.5, 6.9}}, {"IPN 340", {340, 137, 12.2, 18.3, 12.2, 7.3}},
    {"IPN 360", {360, 143, 13, 19.5, 13, 7.8}},     {"IPN 380", {380, 149, 13.7, 20.5, 13.7, 8.2}},
    {"IPN 400", {400, 155, 14.4, 21.6, 14.4, 8.6}}, {"IPN 450", {450, 170, 16.2, 24.3, 16.2, 9.7}},
    {"IPN 500", {500, 185, 18, 27, 18, 10.8}},      {"IPN 550", {550, 200, 19, 30, 19, 11.9}},
    {"IPN 600", {600, 215, 21.6, 32.4, 21.6, 13}},
};

// h, b, t_w, t_f, r
constexpr StoredProfile kUpe[] = {
    {"UPE 80", {80, 50, 4, 7, 10}},        {"UPE 100", {100, 55, 4.5, 7.5, 10}},  {"UPE 120", {120, 60, 5, 8, 12}},
    {"UPE 140", {140, 65, 5, 9, 12}},      {"UPE 160", {160, 70, 5.5, 9.5, 12}},  {"UPE 180", {180, 75, 5.5, 10.5, 12}},
    {"UPE 200", {200, 80, 6, 11, 13}},     {"UPE 220", {220, 85, 6.5, 12, 13}},   {"UPE 240", {240, 90, 7, 12.5, 15}},
    {"UPE 270", {270, 95, 7.5, 13.5, 15}}, {"UPE 300", {300, 100, 9.5, 15, 15}},  {"UPE 330", {330, 105, 11, 16, 18}},
    {"UPE 360", {360, 110, 12, 17, 18}},   {"UPE 400", {400, 115, 13.5, 18, 18}},
};

// The empty braces set all six stored values to zero, and shape_of does not read them for this
// family. It takes diameter and wall thickness from the name: "CHS 48.3×3.2" gives 48.3 and 3.2,
// hence 0.0483 m and 0.0032 m. A name therefore needs one blank before the numbers, the sign "×"
// rather than the letter x between them, and a point as decimal separator.
constexpr StoredProfile kChs[] = {
    {"CHS 48.3×3.2", {}}, {"CHS 48.3×4", {}},   {"CHS 60.3×3.2", {}},   {"CHS 60.3×4", {}},     {"CHS 76.1×3.2", {}},
    {"CHS 76.1×4", {}},   {"CHS 88.9×3.2", {}}, {"CHS 88.9×4", {}},     {"CHS 88.9×5", {}},     {"CHS 101.6×4", {}},
    {"CHS 114.3×4", {}},  {"CHS 114.3×5", {}},  {"CHS 139.7×5", {}},    {"CHS 139.7×6.3", {}},  {"CHS 168.3×6.3", {}},
    {"CHS 168.3×8", {}},  {"CHS 193.7×8", {}},  {"CHS 219.1×8", {}},    {"CHS 219.1×10", {}},   {"CHS 244.5×10", {}},
    {"CHS 273×10", {}},   {"CHS 323.9×10", {}}, {"CHS 323.9×12.5", {}}, {"CHS 355.6×12.5", {}}, {"CHS 406.4×12.5", {}},
    {"CHS 406.4×16", {}},
};

// Two numbers, side and wall thickness. shape_of uses the first for both width and height, so "SHS
// 80×6.3" becomes a box of 0.08 m by 0.08 m with a 0.0063 m wall.
constexpr StoredProfile kShs[] = {
    {"SHS 40×4", {}},   {"SHS 50×5", {}},     {"SHS 60×5", {}},     {"SHS 70×5", {}},     {"SHS 80×5", {}},
    {"SHS 80×6.3", {}}, {"SHS 90×6.3", {}},   {"SHS 100×6.3", {}},  {"SHS 100×8", {}},    {"SHS 120×8", {}},
    {"SHS 140×8", {}},  {"SHS 150×8", {}},    {"SHS 150×10", {}},   {"SHS 160×10", {}},   {"SHS 180×10", {}},
    {"SHS 200×10", {}}, {"SHS 200×12.5", {}}, {"SHS 250×12.5", {}}, {"SHS 300×12.5", {}},
};

// Three numbers with the height first, then width and wall thickness. shape_of passes the width
// before the height, so "RHS 100×50×5" becomes 0.05 m, 0.1 m, 0.005 m; a name typed with the width
// first would lay the section on its side.
constexpr StoredProfile kRhs[] = {
    {"RHS 60×40×4", {}},    {"RHS 80×40×4", {}},      {"RHS 100×50×5", {}},    {"RHS 120×60×5", {}},
    {"RHS 120×80×6.3", {}}, {"RHS 140×80×6.3", {}},   {"RHS 150×100×6.3", {}}, {"RHS 160×80×6.3", {}},
    {"RHS 180×100×8", {}},  {"RHS 200×100×8", {}},    {"RHS 200×120×8", {}},   {"RHS 250×150×10", {}},
    {"RHS 300×200×10", {}}, {"RHS 400×200×12.5", {}},
};

// r
constexpr StoredProfile kLEqual[] = {
    {"L 40×40×4", {6}},  {"L 50×50×5", {7}},     {"L 60×60×6", {8}},     {"L 70×70×7", {9}},     {"L 80×80×8", {10}},
    {"L 90×90×9", {11}}, {"L 100×100×10", {12}}, {"L 120×120×12", {13}}, {"L 150×150×15", {16}}, {"L 200×200×20", {18}},
};

// r
constexpr StoredProfile kLUnequal[] = {
    {"L 60×40×6", {6}},    {"L 80×40×6", {7}},     {"L 100×50×8", {9}},    {"L 100×65×7", {10}},
    {"L 120×80×10", {11}}, {"L 150×100×10", {12}}, {"L 200×100×10", {15}},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count to be adjusted here.
std::span<const StoredGrade> stored_grades() {
  return kGrades;
}

std::span<const StoredProfile> stored_profiles(ProfileFamily family) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a family is added. A new family also needs its case in shape_of, which otherwise yields a
  // GenericShape, and must lie within the range that all_catalog_profiles counts through, from 0
  // to LUnequal.
  switch (family) {
    case ProfileFamily::Ipe:
      return kIpe;
    case ProfileFamily::Hea:
      return kHea;
    case ProfileFamily::Heb:
      return kHeb;
    case ProfileFamily::Ipn:
      return kIpn;
    case ProfileFamily::Upe:
      return kUpe;
    case ProfileFamily::Chs:
      return kChs;
    case ProfileFamily::Shs:
      return kShs;
    case ProfileFamily::Rhs:
      return kRhs;
    case ProfileFamily::LEqual:
      return kLEqual;
    case ProfileFamily::LUnequal:
      return kLUnequal;
  }
  // Reached only with a value that matches no case. The empty span makes append_family add
  // nothing.
  return {};
}

}  // namespace corvalith::core::catalog_data

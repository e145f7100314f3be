// Building catalogue entries from the stored tables: SI conversion and the
// mapping of each family's columns onto its section shape.

#include "catalog/catalog_entries.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "catalog/catalog_data.hpp"
#include "corvalith/core/catalog.hpp"

namespace corvalith::core {
namespace {

using catalog_data::StoredProfile;

// Tenths of a millimetre are the finest stored step: rounding to them first
// makes every length the one correctly rounded quotient n / 10000.
double metres(double millimetres) {
  return std::round(millimetres * 10.0) / 10000.0;
}

// The numbers of a name such as "RHS 100×50×5": the text after the first blank,
// split at "×". The names are fixed, so they always parse.
std::vector<double> name_dimensions(std::string_view name) {
  constexpr std::string_view kTimes = "\u00D7";
  std::vector<double> values;
  std::string_view rest = name.substr(name.find(' ') + 1);
  while (true) {
    const std::size_t cut = rest.find(kTimes);
    const std::string_view piece = rest.substr(0, cut);
    double value = 0.0;
    std::from_chars(piece.data(), piece.data() + piece.size(), value);
    values.push_back(value);
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + kTimes.size());
  }
  return values;
}

SectionShape shape_of(ProfileFamily family, const StoredProfile& row) {
  const auto& v = row.mm;
  switch (family) {
    case ProfileFamily::Ipe:
    case ProfileFamily::Hea:
    case ProfileFamily::Heb:
      return IProfileShape{metres(v[0]), metres(v[1]), metres(v[2]), metres(v[3]), metres(v[4])};
    case ProfileFamily::Ipn:
      // The slope of the flange faces is a fixed 14 %, not a stored length.
      return TaperedIShape{metres(v[0]), metres(v[1]), metres(v[2]), metres(v[3]), metres(v[4]), metres(v[5]), 0.14};
    case ProfileFamily::Upe:
      return ChannelShape{metres(v[0]), metres(v[1]), metres(v[2]), metres(v[3]), metres(v[4])};
    case ProfileFamily::Chs: {
      const std::vector<double> d = name_dimensions(row.name);  // D, t
      return HollowCircularShape{metres(d[0]), metres(d[1])};
    }
    case ProfileFamily::Shs: {
      const std::vector<double> d = name_dimensions(row.name);  // b, t
      return HollowRectangularShape{metres(d[0]), metres(d[0]), metres(d[1])};
    }
    case ProfileFamily::Rhs: {
      const std::vector<double> d = name_dimensions(row.name);  // h, b, t
      return HollowRectangularShape{metres(d[1]), metres(d[0]), metres(d[2])};
    }
    case ProfileFamily::LEqual:
    case ProfileFamily::LUnequal: {
      const std::vector<double> d = name_dimensions(row.name);  // h, b, t; r stored
      return AngleShape{metres(d[0]), metres(d[1]), metres(d[2]), metres(v[0])};
    }
  }
  return GenericShape{};
}

void append_family(std::vector<CatalogProfile>& out, ProfileFamily family) {
  for (const StoredProfile& row : catalog_data::stored_profiles(family)) {
    out.push_back(CatalogProfile{shape_of(family, row), row.name, family});
  }
}

}  // namespace

std::string_view material_family_name(MaterialFamily family) {
  switch (family) {
    case MaterialFamily::Steel:
      return "steel";
    case MaterialFamily::Concrete:
      return "concrete";
    case MaterialFamily::Timber:
      return "timber";
    case MaterialFamily::Aluminium:
      return "aluminium";
    case MaterialFamily::Masonry:
      return "masonry";
  }
  return {};
}

std::string_view profile_family_name(ProfileFamily family) {
  switch (family) {
    case ProfileFamily::Ipe:
      return "IPE";
    case ProfileFamily::Hea:
      return "HEA";
    case ProfileFamily::Heb:
      return "HEB";
    case ProfileFamily::Ipn:
      return "IPN";
    case ProfileFamily::Upe:
      return "UPE";
    case ProfileFamily::Chs:
      return "CHS";
    case ProfileFamily::Shs:
      return "SHS";
    case ProfileFamily::Rhs:
      return "RHS";
    case ProfileFamily::LEqual:
      return "L-equal";
    case ProfileFamily::LUnequal:
      return "L-unequal";
  }
  return {};
}

std::vector<CatalogGrade> all_catalog_grades() {
  std::vector<CatalogGrade> grades;
  for (const catalog_data::StoredGrade& row : catalog_data::stored_grades()) {
    // Multiplied, not written as decimals: 10 × 1e-6 is one ulp below 1e-5.
    grades.push_back(CatalogGrade{row.name, row.note, row.young_modulus_gpa * 1e9, row.poisson_ratio, row.density,
                                  row.thermal_expansion_micro * 1e-6, row.family});
  }
  return grades;
}

std::vector<CatalogProfile> catalog_profiles_of_family(ProfileFamily family) {
  std::vector<CatalogProfile> profiles;
  append_family(profiles, family);
  return profiles;
}

std::vector<CatalogProfile> all_catalog_profiles() {
  std::vector<CatalogProfile> profiles;
  for (int family = 0; family <= static_cast<int>(ProfileFamily::LUnequal); ++family) {
    append_family(profiles, static_cast<ProfileFamily>(family));
  }
  return profiles;
}

Material material_from_catalog(const CatalogGrade& grade, Id id) {
  Material material;
  material.id = id;
  material.name = std::string(grade.name);
  material.young_modulus = grade.young_modulus;
  material.poisson_ratio = grade.poisson_ratio;
  material.density = grade.density;
  material.thermal_expansion = grade.thermal_expansion;
  material.description = std::string(grade.note);
  return material;
}

Section section_from_catalog(const CatalogProfile& profile, Id id) {
  Section section;
  section.id = id;
  section.name = std::string(profile.name);
  section.shape = profile.shape;
  section.rotated_90 = false;
  return section;
}

}  // namespace corvalith::core

// The built-in catalogue of material grades and steel profiles: constant tables
// converted to SI on every call, searched by name and turned into model records.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "corvalith/core/entity_ref.hpp"
#include "corvalith/core/model.hpp"

namespace corvalith::core {

enum class MaterialFamily { Steel, Concrete, Timber, Aluminium, Masonry };
enum class ProfileFamily { Ipe, Hea, Heb, Ipn, Upe, Chs, Shs, Rhs, LEqual, LUnequal };

/// One material grade in SI units; name and note point at constant texts.
struct CatalogGrade {
  std::string_view name;
  std::string_view note;
  double young_modulus = 0.0;  ///< Pa
  double poisson_ratio = 0.0;
  double density = 0.0;            ///< kg/m³
  double thermal_expansion = 0.0;  ///< 1/K
  MaterialFamily family = MaterialFamily::Steel;
};

/// One steel profile with its shape in metres; the name points at a constant text.
struct CatalogProfile {
  SectionShape shape;
  std::string_view name;
  ProfileFamily family = ProfileFamily::Ipe;
};

/// The family's shown name: "steel", "concrete", "timber", "aluminium", "masonry".
std::string_view material_family_name(MaterialFamily family);
/// The family's shown name: "IPE" … "RHS", "L-equal", "L-unequal".
std::string_view profile_family_name(ProfileFamily family);

/// The grades of the family (all when none) whose lower-cased name contains every query term.
std::vector<CatalogGrade> search_catalog_materials(std::optional<MaterialFamily> family, std::string_view query);
/// The first grade whose name equals the trimmed text, ASCII letters folded.
std::optional<CatalogGrade> find_catalog_material(std::string_view name);

/// The profiles of the family (all when none) whose normalised name contains every term.
std::vector<CatalogProfile> search_catalog_profiles(std::optional<ProfileFamily> family, std::string_view query);
/// The first profile whose normalised name equals the normalised text.
std::optional<CatalogProfile> find_catalog_profile(std::string_view name);

/// A material with the grade's name, note as description and SI values.
Material material_from_catalog(const CatalogGrade& grade, Id id);
/// A section with the profile's name and shape, not turned.
Section section_from_catalog(const CatalogProfile& profile, Id id);

}  // namespace corvalith::core

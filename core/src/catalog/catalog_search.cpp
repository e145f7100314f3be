// Searching and looking up catalogue entries by name.

#include <algorithm>
#include <string>

#include "catalog/catalog_entries.hpp"
#include "catalog/catalog_text.hpp"
#include "corvalith/core/catalog.hpp"
#include "corvalith/core/unicode_text.hpp"
#include "corvalith/core/white_space.hpp"

namespace corvalith::core {
namespace {

// Filters the catalogue by query terms and finds single entries by name, building the entries
// afresh on each call. Terms and names must go through the same folding before they are compared:
// lower case for materials, normalize_profile_name for profiles. A search keeps an entry when its
// name contains every term, in any order, so an empty query keeps them all; a find needs the whole
// name.
bool contains_every(std::string_view text, const std::vector<std::string>& terms) {
  return std::all_of(terms.begin(), terms.end(),
                     [&](const std::string& term) { return text.find(term) != std::string_view::npos; });
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

std::vector<CatalogGrade> search_catalog_materials(std::optional<MaterialFamily> family, std::string_view query) {
  const std::vector<std::string> terms = material_query_terms(query);
  std::vector<CatalogGrade> grades = all_catalog_grades();
  std::erase_if(grades, [&](const CatalogGrade& grade) {
    if (family && grade.family != *family) return true;
    return !contains_every(unicode_lower_case(grade.name), terms);
  });
  return grades;
}

std::optional<CatalogGrade> find_catalog_material(std::string_view name) {
  const std::string wanted = trim_white_space(name);
  for (const CatalogGrade& grade : all_catalog_grades()) {
    // Blanks inside the name still count here, unlike in the profile lookup: "s235" finds S235, "S
    // 235" does not.
    if (equal_ignoring_ascii_case(grade.name, wanted)) return grade;
  }
  return std::nullopt;
}

std::vector<CatalogProfile> search_catalog_profiles(std::optional<ProfileFamily> family, std::string_view query) {
  const std::vector<std::string> terms = profile_query_terms(query);
  std::vector<CatalogProfile> profiles = family ? catalog_profiles_of_family(*family) : all_catalog_profiles();
  std::erase_if(profiles, [&](const CatalogProfile& profile) {
    // The query "ipe 20" gives the terms "ipe" and "20", which keep IPE 120, IPE 200 and IPE 220.
    return !contains_every(normalize_profile_name(profile.name), terms);
  });
  return profiles;
}

std::optional<CatalogProfile> find_catalog_profile(std::string_view name) {
  const std::string wanted = normalize_profile_name(name);
  for (CatalogProfile& profile : all_catalog_profiles()) {
    // Both sides are keys, so "rhs 100x50x5" finds "RHS 100×50×5".
    if (normalize_profile_name(profile.name) == wanted) return std::move(profile);
  }
  return std::nullopt;
}

}  // namespace corvalith::core

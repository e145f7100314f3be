// The stored tables in SI as the searches walk them: every grade, and the profiles of one family or all.
#pragma once

#include <vector>

#include "corvalith/core/catalog.hpp"

namespace corvalith::core {

/// All 23 grades converted to SI, in table order.
std::vector<CatalogGrade> all_catalog_grades();
/// The family's profiles in table order.
std::vector<CatalogProfile> catalog_profiles_of_family(ProfileFamily family);
/// All 167 profiles, family after family in family order.
std::vector<CatalogProfile> all_catalog_profiles();

}  // namespace corvalith::core

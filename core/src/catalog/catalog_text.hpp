// The keys the catalogue searches compare: query terms and normalised profile names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvalith::core {

/// The query split at Unicode white space, each term fully lower-cased.
std::vector<std::string> material_query_terms(std::string_view query);
/// Comparison key of profile names: white space dropped, x/X as "×", each character lower-cased.
std::string normalize_profile_name(std::string_view text);
/// The query split at Unicode white space, each term normalised as a profile name.
std::vector<std::string> profile_query_terms(std::string_view query);

}  // namespace corvalith::core

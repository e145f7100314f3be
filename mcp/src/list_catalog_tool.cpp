// `list_catalog`: the built-in material grades and steel profiles filtered by
// kind, family and search terms, with their exact SI values.

#include "list_catalog_tool.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <variant>

#include "corvalith/core/catalog.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/core/section_properties.hpp"
#include "corvalith/core/unicode_text.hpp"
#include "corvalith/core/white_space.hpp"
#include "corvalith/documents/json_text.hpp"
#include "section_json.hpp"
#include "tool_arguments.hpp"
#include "tool_handlers.hpp"

namespace corvalith::mcp {

using documents::json_quantity;
using documents::pretty_json;

namespace {

using nlohmann::json;

// Answers a catalogue query: it settles kind, query, limit and family, searches materials and
// profiles separately, and caps each result as it is turned into JSON. Without a family, the kind
// decides which searches run. With one, the family picks a single search and the kind can only
// reject it. A search that does not run leaves its vector empty, so the reply has both lists in
// each case.
constexpr std::array<std::string_view, 3> kCatalogKinds{"materials", "sections", "all"};
// This table and the next serve both the matching of `family` and the list of choices. A family
// left out of them can be neither offered nor selected, and their order is the order in which the
// choices are shown.
constexpr std::array<core::MaterialFamily, 5> kMaterialFamilies{
    core::MaterialFamily::Steel, core::MaterialFamily::Concrete, core::MaterialFamily::Timber,
    core::MaterialFamily::Aluminium, core::MaterialFamily::Masonry};
constexpr std::array<core::ProfileFamily, 10> kProfileFamilies{
    core::ProfileFamily::Ipe,    core::ProfileFamily::Hea,     core::ProfileFamily::Heb, core::ProfileFamily::Ipn,
    core::ProfileFamily::Upe,    core::ProfileFamily::Chs,     core::ProfileFamily::Shs, core::ProfileFamily::Rhs,
    core::ProfileFamily::LEqual, core::ProfileFamily::LUnequal};
// The note in the reply states this density as text, so a change here must be made there too.
constexpr double kSteelDensity = 7850.0;

// The first family of the table whose name matches, ASCII letter case ignored.
template <class Family, std::size_t N, class NameOf>
std::optional<Family> find_catalog_family(const std::array<Family, N>& table, std::string_view name, NameOf name_of) {
  // Taking `name_of` as a parameter lets one template serve both enum types. White space is not
  // handled here, so the caller must trim the name first.
  for (const Family family : table) {
    if (core::ascii_equal_ignoring_case(name_of(family), name)) return family;
  }
  return std::nullopt;
}

// `family_kind` brings its own article: "a material" with kind "sections" gives "`family` names a
// material family, which `kind: sections` excludes".
std::string catalog_family_kind_error(std::string_view family_kind, std::string_view kind) {
  return fmt::format("`family` names {} family, which `kind: {}` excludes", family_kind, kind);
}

json catalog_material_json(const core::CatalogGrade& grade) {
  return json{{"E", grade.young_modulus},
              {"alpha", grade.thermal_expansion},
              {"description", std::string(grade.note)},
              {"family", std::string(core::material_family_name(grade.family))},
              {"name", std::string(grade.name)},
              {"nu", grade.poisson_ratio},
              {"rho", grade.density}};
}

json catalog_profile_json(const core::CatalogProfile& profile) {
  const core::Section section = core::section_from_catalog(profile, 1);
  json entry = section_properties_json(section);
  entry["family"] = std::string(core::profile_family_name(profile.family));
  entry["name"] = std::string(profile.name);
  entry["mass_per_length"] = json_quantity(kSteelDensity * core::section_area(section));
  return entry;
}

// `total` counts the matches before the cap. With 35 matches and a limit of 20 there are 20
// entries, a total of 35 and `truncated` true; with exactly 20 matches it is false. The limit
// applies to each list separately, so one reply can hold up to twice as many entries.
template <class Match, class ToJson>
json entry_list(const std::vector<Match>& matches, std::uint32_t limit, ToJson to_json) {
  json entries = json::array();
  for (std::size_t i = 0; i < matches.size() && i < limit; ++i) entries.push_back(to_json(matches[i]));
  return json{{"entries", std::move(entries)}, {"total", matches.size()}, {"truncated", limit < matches.size()}};
}

}  // namespace

std::span<const std::string_view> catalog_kind_choices() {
  return kCatalogKinds;
}

std::span<const std::string_view> catalog_family_choices() {
  // The array is static because the returned span only points into it. It is filled on the first
  // call, and `i` runs on through both loops, so the 5 material names take slots 0 to 4 and the 10
  // profile names slots 5 to 14.
  static const std::array<std::string_view, kMaterialFamilies.size() + kProfileFamilies.size()> names = [] {
    std::array<std::string_view, kMaterialFamilies.size() + kProfileFamilies.size()> all{};
    std::size_t i = 0;
    for (const auto family : kMaterialFamilies) all[i++] = core::material_family_name(family);
    for (const auto family : kProfileFamilies) all[i++] = core::profile_family_name(family);
    return all;
  }();
  return names;
}

ToolOutcome list_catalog_tool(const json& arguments) {
  CORVALITH_TRY(kind_arg, optional_string_arg(arguments, "kind"));
  const std::string kind = kind_arg.value_or("all");
  // Kinds are compared exactly, so "All" is refused, whereas family names match in either letter
  // case.
  if (std::find(kCatalogKinds.begin(), kCatalogKinds.end(), kind) == kCatalogKinds.end()) {
    return core::unexpected(fmt::format("`kind` must be one of: {}", join_names(kCatalogKinds)));
  }
  // Each flag tests for the opposite kind, which makes both true for "all".
  const bool with_materials = kind != "sections";
  const bool with_profiles = kind != "materials";
  CORVALITH_TRY(query_arg, optional_string_arg(arguments, "query"));
  const std::string query = query_arg.value_or("");
  CORVALITH_TRY(limit_arg, optional_integer_in_range_arg(arguments, "limit", core::kCatalogEntries));
  const std::uint32_t limit = limit_arg.value_or(core::kDefaultCatalogEntries);
  CORVALITH_TRY(family_arg, optional_string_arg(arguments, "family"));

  std::vector<core::CatalogGrade> materials;
  std::vector<core::CatalogProfile> profiles;
  if (!family_arg) {
    if (with_materials) materials = core::search_catalog_materials(std::nullopt, query);
    if (with_profiles) profiles = core::search_catalog_profiles(std::nullopt, query);
  } else {
    // Only the comparison uses the trimmed name; the error for an unknown family quotes the text
    // as it was given.
    const std::string name = core::trim_white_space(*family_arg);
    if (const auto family = find_catalog_family(kMaterialFamilies, name, core::material_family_name)) {
      // A known family under the wrong kind is an error rather than an empty list, which would
      // look like a search without matches.
      if (!with_materials) return core::unexpected(catalog_family_kind_error("a material", kind));
      materials = core::search_catalog_materials(*family, query);
    } else if (const auto profile_family = find_catalog_family(kProfileFamilies, name, core::profile_family_name)) {
      if (!with_profiles) return core::unexpected(catalog_family_kind_error("a profile", kind));
      profiles = core::search_catalog_profiles(*profile_family, query);
    } else {
      return core::unexpected(
          fmt::format("unknown `family` `{}`; expected one of: {}", *family_arg, join_names(catalog_family_choices())));
    }
  }
  const json document{
      {"materials", entry_list(materials, limit, catalog_material_json)},
      {"section_note",
       "Major-axis properties; I bends about the horizontal axis, A_s is the shear area for a load parallel to the "
       "web (EN 1993-1-1 6.2.6(3)). mass_per_length = 7850 kg/m^3 x A."},
      {"sections", entry_list(profiles, limit, catalog_profile_json)},
      {"units",
       {{"area", "m^2"},
        {"density", "kg/m^3"},
        {"inertia", "m^4"},
        {"length", "m"},
        {"mass_per_length", "kg/m"},
        {"modulus", "Pa"},
        {"thermal_expansion", "1/K"}}},
  };
  return ToolText{pretty_json(document), false};
}

}  // namespace corvalith::mcp

// What one project file holds in memory: the model and what the file keeps
// beside it (project information, display colours, joint-through assignments,
// pinned results and display units).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/io/pinned_result.hpp"

namespace corvalith::io {

struct ProjectInfo {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> author;

  friend bool operator==(const ProjectInfo&, const ProjectInfo&) = default;
};

/// A display colour of a section.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Project {
  ProjectInfo project;
  core::Model model;
  std::map<core::Id, Rgb> section_colors;      ///< by section id
  std::map<core::Id, core::Id> joint_through;  ///< node id to member id, unchecked
  std::set<PinnedResult> pinned_results;
  core::UnitSettings units;
};

}  // namespace corvalith::io

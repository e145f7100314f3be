// The plane frame every benchmark generates: a grid of bays × storeys with fixed
// bases, steel columns (section 1) and beams (section 2), and optionally one
// load case of floor load on every beam and a sway load at every storey.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "corvalith/core/model.hpp"

namespace corvalith::bench {

struct FrameSections {
  double column_area = 0.0;
  double column_inertia = 0.0;
  double beam_area = 0.0;
  double beam_inertia = 0.0;
};

struct GeneratedFrame {
  std::size_t bays = 0;
  std::size_t storeys = 0;
  core::Model model;
  std::vector<core::Id> beams;  ///< in the order they were made, storey by storey

  /// The node at a column line (0..=bays) and level (0..=storeys).
  core::Id node_id(std::size_t column, std::size_t level) const {
    return static_cast<core::Id>(level * (bays + 1) + column + 1);
  }
};

inline constexpr double kBayWidth = 6.0;
inline constexpr double kStoreyHeight = 3.5;

/// Nodes, fixed supports and members (per storey: its columns, then its beams).
inline GeneratedFrame generated_frame(std::size_t bays, std::size_t storeys, const FrameSections& sections) {
  GeneratedFrame frame;
  frame.bays = bays;
  frame.storeys = storeys;
  core::Model& model = frame.model;
  model.materials[1] = core::Material{1, "steel", 210e9, 0.3, 7850.0, 1.2e-5, std::nullopt};
  model.sections[1] =
      core::Section{1, "column", core::GenericShape{sections.column_area, sections.column_inertia}, false};
  model.sections[2] = core::Section{2, "beam", core::GenericShape{sections.beam_area, sections.beam_inertia}, false};
  for (std::size_t level = 0; level <= storeys; ++level) {
    for (std::size_t column = 0; column <= bays; ++column) {
      const core::Id id = frame.node_id(column, level);
      model.nodes[id] = core::Node{
          id, static_cast<double>(column) * kBayWidth, static_cast<double>(level) * kStoreyHeight, std::nullopt, {}};
    }
  }
  for (std::size_t column = 0; column <= bays; ++column) {
    model.supports[frame.node_id(column, 0)] = core::Support{true, true, true, {}, 0.0};
  }
  core::Id member = 1;
  const auto add_member = [&](core::Id start, core::Id end, core::Id section) {
    core::Member m;
    m.id = member++;
    m.start_node = start;
    m.end_node = end;
    m.material_id = 1;
    m.section_id = section;
    model.members[m.id] = m;
    return m.id;
  };
  for (std::size_t level = 1; level <= storeys; ++level) {
    for (std::size_t column = 0; column <= bays; ++column) {
      add_member(frame.node_id(column, level - 1), frame.node_id(column, level), 1);
    }
    for (std::size_t column = 0; column < bays; ++column) {
      frame.beams.push_back(add_member(frame.node_id(column, level), frame.node_id(column + 1, level), 2));
    }
  }
  return frame;
}

/// Load case 1: a uniform downward load on every beam (N/m) and a horizontal load at
/// the left column of every storey (N).
inline void add_floor_and_sway_case(GeneratedFrame& frame, double beam_load, double storey_load) {
  core::Model& model = frame.model;
  core::LoadCase load_case;
  load_case.id = 1;
  load_case.name = "floor and sway";
  model.load_cases[1] = load_case;
  core::Id id = 1;
  for (const core::Id beam : frame.beams) {
    model.member_loads[id] =
        core::MemberLoad{id, 1, beam, core::CoordinateSystem::Global, core::UniformLoad{0.0, -beam_load}};
    ++id;
  }
  for (std::size_t level = 1; level <= frame.storeys; ++level) {
    const auto nodal = static_cast<core::Id>(level);
    model.nodal_loads[nodal] = core::NodalLoad{nodal, 1, frame.node_id(0, level), storey_load, 0.0, 0.0};
  }
}

/// The frame with its floor and sway case (12 kN/m on every beam, 5 kN at every storey).
inline core::Model loaded_frame(std::size_t bays, std::size_t storeys) {
  GeneratedFrame frame = generated_frame(bays, storeys, {5e-3, 8e-5, 5e-3, 8e-5});
  add_floor_and_sway_case(frame, 12e3, 5e3);
  return std::move(frame.model);
}

}  // namespace corvalith::bench

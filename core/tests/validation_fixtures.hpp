#pragma once
// Models and look-ups shared by the validator tests.

#include <optional>
#include <string>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/validator.hpp"

namespace corvalith::core::testing {

inline Material steel() {
  return Material{1, "S355", 210e9, 0.3, 7850.0, 1.2e-5, std::nullopt};
}

inline Section rectangle(Id id, double width, double height) {
  return Section{id, "R", RectangularShape{width, height}, false};
}

inline Member frame(Id id, Id start, Id end) {
  Member m;
  m.id = id;
  m.start_node = start;
  m.end_node = end;
  m.material_id = 1;
  m.section_id = 1;
  return m;
}

/// A 6 m wide, 4 m high portal frame, fixed at node 1 and pinned at node 4,
/// with one loaded case and one combination: nothing in it is wrong.
inline Model portal_frame() {
  Model model;
  model.nodes[1] = Node{1, 0.0, 0.0, std::nullopt, {}};
  model.nodes[2] = Node{2, 0.0, 4.0, std::nullopt, {}};
  model.nodes[3] = Node{3, 6.0, 4.0, std::nullopt, {}};
  model.nodes[4] = Node{4, 6.0, 0.0, std::nullopt, {}};
  model.members[1] = frame(1, 1, 2);
  model.members[2] = frame(2, 2, 3);
  model.members[3] = frame(3, 3, 4);
  model.materials[1] = steel();
  model.sections[1] = rectangle(1, 0.3, 0.5);
  Support fixed;
  fixed.ux = fixed.uy = fixed.rz = true;
  Support pinned;
  pinned.ux = pinned.uy = true;
  model.supports[1] = fixed;
  model.supports[4] = pinned;
  LoadCase dead;
  dead.id = 1;
  dead.name = "Dead";
  model.load_cases[1] = dead;
  model.nodal_loads[1] = NodalLoad{1, 1, 2, 10e3, 0.0, 0.0};
  model.member_loads[1] = MemberLoad{1, 1, 2, CoordinateSystem::Global, UniformLoad{0.0, -5e3}};
  model.load_combinations[1] = LoadCombination{1, "ULS", "", {{1, 1.35}}, 0.0};
  return model;
}

/// The messages of the findings with this code, in list order.
inline std::vector<std::string> messages(const std::vector<Diagnostic>& list, DiagnosticCode code) {
  std::vector<std::string> out;
  for (const Diagnostic& d : list) {
    if (d.code == code) out.push_back(d.message);
  }
  return out;
}

/// The messages of the findings with this code that validate_model gives.
inline std::vector<std::string> messages(const Model& model, DiagnosticCode code) {
  return messages(validate_model(model), code);
}

/// Every message that validate_model gives, in its order.
inline std::vector<std::string> all_messages(const Model& model) {
  std::vector<std::string> out;
  for (const Diagnostic& d : validate_model(model)) out.push_back(d.message);
  return out;
}

}  // namespace corvalith::core::testing

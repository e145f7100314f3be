// Models and look-ups shared by the validator tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "corvalith/core/diagnostic.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/validator.hpp"
#include "corvalith/testing/model_builder.hpp"

namespace corvalith::core::testing {

/// Material 1, a structural steel named "S355".
inline Material steel() {
  return Material{1, "S355", 210e9, 0.3, 7850.0, 1.2e-5, std::nullopt};
}

/// A rectangular section named "R".
inline Section rectangle(Id id, double width, double height) {
  return corvalith::testing::rectangular_section(id, "R", width, height);
}

/// A frame member of material 1 and section 1.
inline Member frame(Id id, Id start, Id end) {
  return corvalith::testing::member(id, start, end);
}

/// A 6 m wide, 4 m high portal frame, fixed at node 1 and pinned at node 4,
/// with one loaded case and one combination: nothing in it is wrong.
inline Model portal_frame() {
  Model model;
  model.nodes[1] = corvalith::testing::node(1, 0.0, 0.0);
  model.nodes[2] = corvalith::testing::node(2, 0.0, 4.0);
  model.nodes[3] = corvalith::testing::node(3, 6.0, 4.0);
  model.nodes[4] = corvalith::testing::node(4, 6.0, 0.0);
  model.members[1] = frame(1, 1, 2);
  model.members[2] = frame(2, 2, 3);
  model.members[3] = frame(3, 3, 4);
  model.materials[1] = steel();
  model.sections[1] = rectangle(1, 0.3, 0.5);
  model.supports[1] = corvalith::testing::support(true, true, true);
  model.supports[4] = corvalith::testing::support(true, true, false);
  model.load_cases[1] = corvalith::testing::load_case(1, "Dead");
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

// The conventions chapter: axes, signs and the project's display units.
#include "chapters/conventions.hpp"

namespace corvalith::report {

// Appends fixed sentences on axes and signs, then one sentence built from the project's unit
// settings. Only the unit labels vary: the sign rules are literal text, not read from the solver,
// so a change of convention elsewhere must be repeated here by hand.
void chapter_conventions(DocumentBody& body, const core::UnitSettings& units) {
  heading_paragraph(body, 1, "Conventions");
  styled_paragraph(body, "Normal",
                   "Global axes: X to the right, Y up; rotations and moments are positive counterclockwise. Member "
                   "local x runs from the start node to the end node, local y is x rotated 90\u00B0 "
                   "counterclockwise.");
  styled_paragraph(body, "Normal",
                   "Internal forces: N is positive in tension; M is positive when it compresses the local +y side; "
                   "V = dM/dx. Support reactions are the forces the supports exert on the structure, in global axes.");
  // Generic because the settings hold units of different types. The explicit std::string lets the
  // chain of + below join the labels with the literals.
  const auto label = [](auto unit) { return std::string(core::unit_label(unit)); };
  styled_paragraph(body, "Normal",
                   "Units: length " + label(units.length) + ", section dimensions " + label(units.section_dimension) +
                       ", force " + label(units.force) + ", moment " + label(units.moment) + ", distributed load " +
                       label(units.distributed_load) + ", stress " + label(units.stress) + ", displacement " +
                       label(units.displacement) + ", rotation " + label(units.rotation) + ", area " +
                       label(units.area) + ", second moment of area " + label(units.inertia) + ".");
}

}  // namespace corvalith::report

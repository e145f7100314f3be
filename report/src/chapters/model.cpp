// The model chapter: what was analysed, as the analysis saw it.
#include "chapters/model.hpp"

#include <vector>

#include "corvalith/core/labels.hpp"
#include "corvalith/core/model_geometry.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/section_properties.hpp"
#include "docx/format.hpp"
#include "figures.hpp"

namespace corvalith::report {
namespace {

// Builds the model chapter by appending to one document body in a fixed order: heading, object
// counts, overall span, labelled geometry figure, then the tables from nodes to supports. The
// table helpers share one pattern: they fill a ReportTableData with finished text, converting
// stored values to the display units on the way, and hand it to write_report_table. A dash stands
// in where a value does not exist, so it cannot be mistaken for a computed zero. The figure is the
// one step whose failure ends the chapter, and what was appended before it stays in the body.
constexpr const char* kMissing = "\u2014";
// Turns the stored support angle from radians into the degrees promised by the column header;
// 0.785398 rad becomes 45.0.
constexpr double kDegreesPerRadian = 57.29577951308232;

std::string entity_cell(core::Id id, const std::string& name) {
  return std::to_string(id) + " " + name;
}

// The two lists are matched by position, so they need the same length: the row writer left-aligns
// a column that has no flag. Weights stay empty here, which gives the columns equal widths.
ReportTableData table_with(std::vector<std::string> header, std::vector<bool> right_aligned) {
  ReportTableData table;
  table.header = std::move(header);
  table.right_aligned = std::move(right_aligned);
  return table;
}

void counts_table(DocumentBody& body, const core::Model& model) {
  ReportTableData table = table_with({"Object", "Count"}, {false, true});
  // The counts are container sizes, so objects that nothing refers to are counted too.
  table.rows = {
      {"Nodes", std::to_string(model.nodes.size())},
      {"Members", std::to_string(model.members.size())},
      {"Supports", std::to_string(model.supports.size())},
      {"Materials", std::to_string(model.materials.size())},
      {"Cross-sections", std::to_string(model.sections.size())},
      {"Load cases", std::to_string(model.load_cases.size())},
      {"Load combinations", std::to_string(model.load_combinations.size())},
  };
  write_report_table(body, table);
}

void nodes_table(DocumentBody& body, const core::Model& model, const core::UnitSettings& units) {
  styled_paragraph(body, "Heading2", "Nodes");
  const std::string_view l = core::unit_label(units.length);
  // The unit stands in the header and the cells carry bare numbers, so header and cells must use
  // the same setting, here units.length.
  ReportTableData table = table_with({"Node", unit_header("X", l), unit_header("Y", l)}, {false, true, true});
  for (const auto& [id, node] : model.nodes) {
    table.rows.push_back({core::node_display_label(node), report_length_number(units.length, 3, node.x),
                          report_length_number(units.length, 3, node.y)});
  }
  write_report_table(body, table);
}

void materials_table(DocumentBody& body, const core::Model& model, const core::UnitSettings& units) {
  styled_paragraph(body, "Heading2", "Materials");
  // Only E follows the unit settings. Density and thermal expansion have their units written into
  // the header, and their cells print the stored numbers unconverted.
  ReportTableData table = table_with(
      {"Material", unit_header("E", core::unit_label(units.stress)), "\u03BD", "\u03C1 [kg/m\u00B3]", "\u03B1 [1/K]"},
      {false, true, true, true, true});
  for (const auto& [id, material] : model.materials) {
    table.rows.push_back({entity_cell(id, material.name), report_stress_number(units.stress, 0, material.young_modulus),
                          core::fixed_number(material.poisson_ratio, 3), core::fixed_number(material.density, 0),
                          core::scientific_number(material.thermal_expansion, 2)});
  }
  write_report_table(body, table);
}

void sections_table(DocumentBody& body, const core::Model& model, const core::UnitSettings& units) {
  styled_paragraph(body, "Heading2", "Cross-sections");
  const std::string_view area = core::unit_label(units.area);
  ReportTableData table =
      table_with({"Section", unit_header("h", core::unit_label(units.section_dimension)), unit_header("A", area),
                  unit_header("A_s", area), unit_header("I", core::unit_label(units.inertia))},
                 {false, true, true, true, true});
  // Dividing by a unit factor turns a stored value into display units. With a factor of 0.0001, a
  // stored area of 0.00538 becomes 53.8 before it is rounded to four significant digits.
  const double area_factor = core::unit_factor(units.area);
  for (const auto& [id, section] : model.sections) {
    // Depth and shear area are optional, unlike area and inertia. Both must be tested before they
    // are dereferenced in the row below, where an absent one becomes a dash.
    const std::optional<double> depth = core::section_depth(section);
    const std::optional<double> shear_area = core::section_shear_area(section);
    table.rows.push_back(
        {entity_cell(id, section.name), depth ? report_length_number(units.section_dimension, 1, *depth) : kMissing,
         core::format_significant(4, core::section_area(section) / area_factor),
         shear_area ? core::format_significant(4, *shear_area / area_factor) : kMissing,
         core::format_significant(4, core::section_inertia(section) / core::unit_factor(units.inertia))});
  }
  write_report_table(body, table);
}

// A reference to a section that is not in the model yields the bare id instead of an error, so the
// row is still written and the unresolved number stays visible. The profile and member tables both
// rely on this.
std::string section_name_or_id(const core::Model& model, core::Id id) {
  const auto found = model.sections.find(id);
  return found != model.sections.end() ? found->second.name : std::to_string(id);
}

// Same fallback as for sections: an unknown material id is printed as a number.
std::string material_name_or_id(const core::Model& model, core::Id id) {
  const auto found = model.materials.find(id);
  return found != model.materials.end() ? found->second.name : std::to_string(id);
}

void profiles_table(DocumentBody& body, const core::Model& model) {
  // Leaving before the heading keeps an empty section out of the report. The test has to stay
  // ahead of the first append to the body.
  if (model.member_profiles.empty()) return;
  styled_paragraph(body, "Heading2", "Member profiles");
  ReportTableData table = table_with({"Profile", "Section", "Material"}, {false, false, false});
  for (const auto& [id, profile] : model.member_profiles) {
    table.rows.push_back({entity_cell(id, profile.name), section_name_or_id(model, profile.section_id),
                          material_name_or_id(model, profile.material_id)});
  }
  write_report_table(body, table);
}

std::string member_type_text(const core::Member& member) {
  // The truss test comes first because the beam theory has no influence on the text of a truss
  // member, whatever value it holds.
  if (member.member_type == core::MemberKind::Truss2d) return "Truss";
  return member.theory == core::BeamTheory::Timoshenko ? "Frame (Timoshenko)" : "Frame";
}

void members_table(DocumentBody& body, const core::Model& model, const core::UnitSettings& units) {
  styled_paragraph(body, "Heading2", "Members");
  ReportTableData table = table_with({"Member", "Start", "End", unit_header("L", core::unit_label(units.length)),
                                      "Type", "Section", "Material", "Releases (start / end)"},
                                     {false, false, false, true, false, false, false, false});
  for (const auto& [id, member] : model.members) {
    // The length comes from a lookup in the model and may be absent; the cell then shows a dash
    // while the rest of the row is still written.
    const auto length = core::member_length(model, id);
    const core::EndReleases& r = member.releases;
    table.rows.push_back({core::member_display_label(member), core::node_label(model, member.start_node),
                          core::node_label(model, member.end_node),
                          length ? report_length_number(units.length, 3, *length) : kMissing, member_type_text(member),
                          section_name_or_id(model, member.section_id), material_name_or_id(model, member.material_id),
                          member.member_type == core::MemberKind::Truss2d
                              ? "pinned (truss)"
                              : release_text(r.start_axial, r.start_shear, r.start_moment) + " / " +
                                    release_text(r.end_axial, r.end_shear, r.end_moment)});
  }
  write_report_table(body, table);
  styled_paragraph(body, "Note",
                   "Releases: N axial, V shear, M moment released at that end; \u2014 means fully connected.");
}

void supports_table(DocumentBody& body, const core::Model& model, const core::UnitSettings& units) {
  styled_paragraph(body, "Heading2", "Supports");
  // The heading is already written at this point, so a model without supports gets a warning under
  // it in place of an empty table.
  if (model.supports.empty()) {
    styled_paragraph(body, "Warning", "The model has no supports.");
    return;
  }
  ReportTableData table = table_with({"Node", "ux", "uy", "rz", "Angle [\u00B0]"}, {false, false, false, false, true});
  // The map key is the supported node, which is why the first column is a node label and not a
  // support number.
  for (const auto& [node, support] : model.supports) {
    table.rows.push_back({core::node_label(model, node), support_text(support, SupportComponent::Ux, units),
                          support_text(support, SupportComponent::Uy, units),
                          support_text(support, SupportComponent::Rz, units),
                          core::fixed_number(support.angle * kDegreesPerRadian, 1)});
  }
  write_report_table(body, table);
}

}  // namespace

// Letters are appended in a fixed order, so axial and moment released give "NM". The dash covers
// the case of no release and keeps the cell from being blank.
std::string release_text(bool axial, bool shear, bool moment) {
  std::string text;
  if (axial) text += 'N';
  if (shear) text += 'V';
  if (moment) text += 'M';
  return text.empty() ? kMissing : text;
}

std::string support_text(const core::Support& support, SupportComponent component, const core::UnitSettings& units) {
  const bool fixed = component == SupportComponent::Ux   ? support.ux
                     : component == SupportComponent::Uy ? support.uy
                                                         : support.rz;
  // A fixed component wins over a spring: a stiffness stored beside it is not reported.
  if (fixed) return "fixed";
  const double k = component == SupportComponent::Ux   ? support.springs.kx
                   : component == SupportComponent::Uy ? support.springs.ky
                                                       : support.springs.krz;
  // Written as a negated comparison so that NaN also ends here, together with zero and negative
  // stiffness. Past this line k is positive.
  if (!(k > 0.0)) return "free";
  // Rotational stiffness is moment per radian, so just the moment unit is converted. With a moment
  // factor of 1000, 2500000 becomes 2500.
  if (component == SupportComponent::Rz) {
    return "spring " + core::format_significant(4, k / core::unit_factor(units.moment)) + " " +
           std::string(core::unit_label(units.moment)) + "/rad";
  }
  // Translational stiffness is force per length, so the length factor multiplies while the force
  // factor divides. With factors of 0.001 for length and 1000 for force, 5000000 becomes 5000000 ×
  // 0.001 / 1000 = 5. Swapping the two would give a wrong number under a correct-looking unit.
  return "spring " + core::format_significant(4, k * core::unit_factor(units.length) / core::unit_factor(units.force)) +
         " " + std::string(core::unit_label(units.force)) + "/" + std::string(core::unit_label(units.length));
}

core::Expected<void, ReportError> chapter_model(DocumentBody& body, ReportMedia& media, const ReportContext& context) {
  const core::Model& model = context.model;
  const core::UnitSettings& units = context.units;
  heading_paragraph(body, 1, "Model");
  counts_table(body, model);
  // The box is optional; without one the sentence about the span is left out and the chapter goes
  // on.
  if (const std::optional<core::BoundingBox> box = core::model_bounding_box(model)) {
    styled_paragraph(body, "Normal",
                     "The structure spans " + report_length_number(units.length, 3, box->max_x - box->min_x) +
                         " \u00D7 " + report_length_number(units.length, 3, box->max_y - box->min_y) + " " +
                         std::string(core::unit_label(units.length)) + " (X \u00D7 Y).");
  }
  drawing::DrawingOptions geometry;
  geometry.title = "Geometry";
  geometry.labels = true;
  geometry.title_block = true;
  // The null result asks for a drawing of the model alone, since no case result belongs to this
  // chapter. On failure the error is returned at once and none of the tables below are written.
  if (auto done = result_figure(context, body, media, nullptr, geometry, "Geometry with node and member labels.");
      !done) {
    return done;
  }
  nodes_table(body, model, units);
  materials_table(body, model, units);
  sections_table(body, model, units);
  profiles_table(body, model);
  members_table(body, model, units);
  supports_table(body, model, units);
  return {};
}

}  // namespace corvalith::report

// The loads chapter: every load case (active or not) and every combination.
#include "chapters/loads.hpp"

#include "corvalith/core/labels.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/overloaded.hpp"
#include "docx/format.hpp"
#include "figures.hpp"

namespace corvalith::report {
namespace {

// Writes the table of load cases, then one section per case with its loads and a figure, and last
// the combinations. chapter_loads drives this; load_case_section calls the table helpers, each of
// which leaves out its heading when it has no rows. The functions after the anonymous namespace
// turn loads and factors into text without touching the body, and the tables take their cells from
// them. Only the figures can fail, and such an error passes up through load_case_section and ends
// the chapter.
std::string_view category_text(const std::optional<core::LoadCategory>& category) {
  if (!category) return "\u2014";
  switch (*category) {
    case core::LoadCategory::Dead:
      return "Dead";
    case core::LoadCategory::Live:
      return "Live";
    case core::LoadCategory::Snow:
      return "Snow";
    case core::LoadCategory::Wind:
      return "Wind";
    case core::LoadCategory::Custom:
      return "Custom";
  }
  return "\u2014";
}

std::string yes_no(bool value) {
  return value ? "yes" : "no";
}

// The id leads, so two cases with the same name can still be told apart. The overview table, the
// section heading and the figure caption all use this form.
std::string case_name(const core::LoadCase& load_case) {
  return std::to_string(load_case.id) + " " + load_case.name;
}

void load_cases_table(DocumentBody& body, const core::Model& model) {
  ReportTableData table;
  table.header = {"Load case", "Category", "Active", "Self-weight", "Description"};
  for (const auto& [id, load_case] : model.load_cases) {
    table.rows.push_back({case_name(load_case), std::string(category_text(load_case.category)),
                          yes_no(load_case.active), yes_no(load_case.include_self_weight), load_case.description});
  }
  write_report_table(body, table);
}

// The model keeps the nodal loads of all cases in one container, so each call walks the whole of
// it and picks those with a matching case id.
void nodal_loads_table(DocumentBody& body, const ReportContext& context, core::Id load_case) {
  const core::UnitSettings& u = context.units;
  ReportTableData table;
  table.header = {"Node", unit_header("Fx", core::unit_label(u.force)), unit_header("Fy", core::unit_label(u.force)),
                  unit_header("Mz", core::unit_label(u.moment))};
  table.right_aligned = {false, true, true, true};
  for (const auto& [id, load] : context.model.nodal_loads) {
    if (load.load_case_id != load_case) continue;
    table.rows.push_back({core::node_label(context.model, load.node_id), report_force_number(u.force, 3, load.fx),
                          report_force_number(u.force, 3, load.fy), report_force_number(u.moment, 3, load.mz)});
  }
  // The heading waits until the rows are known; writing it earlier would leave a bare heading over
  // nothing for a case without nodal loads.
  if (table.rows.empty()) return;
  styled_paragraph(body, "Heading3", "Nodal loads");
  write_report_table(body, table);
}

void member_loads_table(DocumentBody& body, const ReportContext& context, core::Id load_case) {
  ReportTableData table;
  table.header = {"Member", "Kind", "Axes", "Values"};
  for (const auto& [id, load] : context.model.member_loads) {
    if (load.load_case_id != load_case) continue;
    std::vector<std::string> row = {core::member_label(context.model, load.member_id)};
    // member_load_cells supplies exactly the three cells for Kind, Axes and Values, in that order;
    // together with the member label they fill the four columns. The loop can move from them
    // because the returned vector is a temporary that lives until the loop ends.
    for (std::string& cell : member_load_cells(load, context.units)) row.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
  }
  if (table.rows.empty()) return;
  styled_paragraph(body, "Heading3", "Member loads");
  write_report_table(body, table);
}

void settlements_table(DocumentBody& body, const ReportContext& context, const core::LoadCase& load_case) {
  // The settlements belong to the load case itself, so emptiness is known up front and no
  // filtering by case id is needed.
  if (load_case.support_displacements.empty()) return;
  const core::UnitSettings& u = context.units;
  styled_paragraph(body, "Heading3", "Support settlements");
  ReportTableData table;
  table.header = {"Node", unit_header("ux", core::unit_label(u.displacement)),
                  unit_header("uy", core::unit_label(u.displacement)), unit_header("rz", core::unit_label(u.rotation))};
  table.right_aligned = {false, true, true, true};
  for (const auto& [node, d] : load_case.support_displacements) {
    table.rows.push_back({core::node_label(context.model, node), report_length_number(u.displacement, 3, d.ux),
                          report_length_number(u.displacement, 3, d.uy), report_rotation_number(u.rotation, 3, d.rz)});
  }
  write_report_table(body, table);
}

// Text and tables come first and the figure last, so the outcome of the figure is also the outcome
// of the section. On failure the text of this case is already in the body.
core::Expected<void, ReportError> load_case_section(DocumentBody& body, ReportMedia& media,
                                                    const ReportContext& context, const core::LoadCase& load_case) {
  const std::string title = "Load case " + case_name(load_case);
  styled_paragraph(body, "Heading2", title);
  if (load_case.include_self_weight) {
    styled_paragraph(body, "Normal",
                     "Self-weight is included with gravity (" + core::fixed_number(load_case.gravity[0], 3) + ", " +
                         core::fixed_number(load_case.gravity[1], 3) + ") m/s\u00B2.");
  }
  nodal_loads_table(body, context, load_case.id);
  member_loads_table(body, context, load_case.id);
  settlements_table(body, context, load_case);
  // The exact comparison is meant for "not set": any other value, however small or negative, is
  // printed.
  if (load_case.sway_imperfection != 0.0) {
    styled_paragraph(
        body, "Normal",
        "Global sway imperfection \u03C6 = " + core::format_significant(4, load_case.sway_imperfection) + " rad.");
  }
  drawing::DrawingOptions loads;
  // Ties the drawing to the same case whose tables were just written; the heading text is reused
  // as the drawing's title.
  loads.load_case = load_case.id;
  loads.title = title;
  loads.labels = false;
  loads.title_block = true;
  return result_figure(context, body, media, nullptr, loads, "Loads of load case " + case_name(load_case) + ".");
}

void combinations_table(DocumentBody& body, const core::Model& model) {
  if (model.load_combinations.empty()) return;
  styled_paragraph(body, "Heading2", "Load combinations");
  ReportTableData table;
  table.header = {"Combination", "Definition", "Description"};
  for (const auto& [id, combination] : model.load_combinations) {
    std::string definition;
    // The separator goes in front of every term but the first: terms A and B give "A + B", and a
    // sway imperfection then adds "; sway φ = ..." at the end. The case names inside the terms
    // come from the model, which is why it is passed along.
    for (const std::string& term : combination_terms_text(combination.factors, model)) {
      if (!definition.empty()) definition += " + ";
      definition += term;
    }
    if (combination.sway_imperfection != 0.0) {
      definition += "; sway \u03C6 = " + core::format_significant(4, combination.sway_imperfection);
    }
    table.rows.push_back({std::to_string(id) + " " + combination.name, definition, combination.description});
  }
  write_report_table(body, table);
}

std::string_view axes_text(core::CoordinateSystem system) {
  switch (system) {
    case core::CoordinateSystem::Local:
      return "local";
    case core::CoordinateSystem::Global:
      return "global";
    case core::CoordinateSystem::GlobalProjected:
      return "global, projected";
  }
  return "";
}

}  // namespace

// A zero component is left out when the other one says something, but two zeros are both shown, so
// the text is never empty. The pair (0, -5) yields only the second name, (3, 4) yields both joined
// by a comma, and (0, 0) yields both with zero values.
std::string component_list_text(std::string_view name1, std::string_view name2, double value1, double value2,
                                const ValueText& value_text) {
  // Has to be known before the first add, since whether a zero first component is shown depends on
  // the second.
  const bool both_zero = value1 == 0.0 && value2 == 0.0;
  std::string text;
  const auto add = [&](std::string_view name, double value) {
    if (!both_zero && value == 0.0) return;
    if (!text.empty()) text += ", ";
    text += name;
    text += " = ";
    text += value_text(value);
  };
  add(name1, value1);
  add(name2, value2);
  return text;
}

std::vector<std::string> combination_terms_text(const std::vector<core::CombinationFactor>& factors,
                                                const core::Model& model) {
  std::vector<std::string> terms;
  for (const core::CombinationFactor& factor : factors) {
    std::string term = core::format_significant(4, factor.factor) + " \u00D7 LC" + std::to_string(factor.load_case_id);
    // A factor can refer to an id that the model does not hold. The term then stays as factor and
    // "LC7" without a name, so the combination does not silently lose a part.
    if (const auto found = model.load_cases.find(factor.load_case_id); found != model.load_cases.end()) {
      term += " " + found->second.name;
    }
    terms.push_back(std::move(term));
  }
  return terms;
}

// Returns kind, axes and values for the alternative the load holds. Each lambda spells out its
// return type because a braced list has none to deduce and std::visit needs the same type from all
// of them. A new kind of load needs its own lambda here.
std::vector<std::string> member_load_cells(const core::MemberLoad& load, const core::UnitSettings& units) {
  // These helpers capture `units` by reference, which is enough because they are used only during
  // this call.
  const ValueText q = [&](double v) { return distributed_load_text(units, v); };
  const ValueText f = [&](double v) { return force_text(units, v); };
  const auto length = [&](double v) {
    return report_length_number(units.length, 3, v) + " " + std::string(core::unit_label(units.length));
  };
  const std::string axes(axes_text(load.coordinate_system));
  return std::visit(core::Overloaded{
                        [&](const core::UniformLoad& l) -> std::vector<std::string> {
                          return {"Uniform", axes, component_list_text("qx", "qy", l.qx, l.qy, q)};
                        },
                        [&](const core::PartialUniformLoad& l) -> std::vector<std::string> {
                          return {"Partial uniform", axes,
                                  "from " + length(l.start) + " to " + length(l.end) + ": " +
                                      component_list_text("qx", "qy", l.qx, l.qy, q)};
                        },
                        [&](const core::LinearlyVaryingLoad& l) -> std::vector<std::string> {
                          // Both components are written in full, even when zero, because each has
                          // a start and an end value: a load rising from zero would be unclear if
                          // the zero were dropped.
                          return {"Linearly varying", axes,
                                  "from " + length(l.start) + " to " + length(l.end) + ": qx = " + q(l.qx_start) +
                                      " \u2192 " + q(l.qx_end) + ", qy = " + q(l.qy_start) + " \u2192 " + q(l.qy_end)};
                        },
                        [&](const core::ConcentratedForceLoad& l) -> std::vector<std::string> {
                          return {"Point force", axes,
                                  "at " + length(l.position) + ": " + component_list_text("Fx", "Fy", l.fx, l.fy, f)};
                        },
                        [&](const core::ThermalLoad& l) -> std::vector<std::string> {
                          // The axes cell is a dash, as for the point moment below: neither value
                          // is resolved along an axis, so the load's coordinate system would say
                          // nothing.
                          return {"Temperature", "\u2014",
                                  "\u0394T = " + core::fixed_number(l.delta_t_uniform, 2) +
                                      " K, \u0394T_gradient = " + core::fixed_number(l.delta_t_gradient, 2) + " K"};
                        },
                        [&](const core::ConcentratedMomentLoad& l) -> std::vector<std::string> {
                          return {"Point moment", "\u2014",
                                  "at " + length(l.position) + ": Mz = " + report_force_number(units.moment, 3, l.mz) +
                                      " " + std::string(core::unit_label(units.moment))};
                        },
                    },
                    load.load);
}

core::Expected<void, ReportError> chapter_loads(DocumentBody& body, ReportMedia& media, const ReportContext& context) {
  heading_paragraph(body, 1, "Loads");
  // Without load cases the chapter ends here, so the combinations are not listed either.
  if (context.model.load_cases.empty()) {
    styled_paragraph(body, "Normal", "The model has no load cases.");
    return {};
  }
  load_cases_table(body, context.model);
  for (const auto& [id, load_case] : context.model.load_cases) {
    // Sections follow the order of the container, and the first failing figure stops the loop;
    // later cases and the combinations are then not written.
    if (auto done = load_case_section(body, media, context, load_case); !done) return done;
  }
  combinations_table(body, context.model);
  return {};
}

}  // namespace corvalith::report

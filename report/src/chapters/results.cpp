// The results chapter of one load case or combination.
#include "chapters/results.hpp"

#include <vector>

#include "corvalith/analysis/equilibrium.hpp"
#include "corvalith/core/labels.hpp"
#include "corvalith/core/model_edit.hpp"
#include "corvalith/core/number_text.hpp"
#include "corvalith/core/white_space.hpp"
#include "corvalith/fem/piecewise_polynomial.hpp"
#include "docx/format.hpp"
#include "figures.hpp"

namespace corvalith::report {
namespace {

// Writes the chapter of one case result into the shared document body: the kind of analysis, the
// equilibrium check, four drawings, then tables of displacements, reactions, end forces and
// extremes. The title is built once from the result's source and reused in the heading and the
// figure captions, so they agree. The section helpers read the same result, convert its values to
// display units and pass finished text to write_report_table. Drawings also need the media store
// and can fail, which ends the chapter before the tables.
constexpr const char* kMissing = "\u2014";

// A table whose first column is left-aligned and every further one right-aligned.
ReportTableData numeric_table(std::vector<std::string> header) {
  ReportTableData table;
  // The flags are sized from the header, so this must come before the header is moved away below.
  table.right_aligned.assign(header.size(), true);
  // Guards the index against an empty header.
  if (!table.right_aligned.empty()) table.right_aligned[0] = false;
  table.header = std::move(header);
  return table;
}

// The three residuals carry units and are divided by their display factors. The relative values
// and the tolerance are dimensionless and are printed as they are. The verdict comes from
// load_balance_passed and not from a comparison made here, and a failed check is just reported:
// the chapter continues.
void equilibrium_section(DocumentBody& body, const core::UnitSettings& units, const analysis::LoadBalance& balance) {
  styled_paragraph(body, "Heading2", "Equilibrium check");
  ReportTableData table = numeric_table({"Check", "Value"});
  const std::string force = std::string(core::unit_label(units.force));
  const std::string moment = std::string(core::unit_label(units.moment));
  // Residuals are usually tiny compared with the loads, so scientific notation keeps their size
  // readable where a few fixed decimals would show zero.
  table.rows = {
      {unit_header("\u03A3Fx residual", force),
       core::scientific_number(balance.force_x / core::unit_factor(units.force), 3)},
      {unit_header("\u03A3Fy residual", force),
       core::scientific_number(balance.force_y / core::unit_factor(units.force), 3)},
      {unit_header("\u03A3Mz residual", moment),
       core::scientific_number(balance.moment_z / core::unit_factor(units.moment), 3)},
      {"Relative force residual", core::scientific_number(balance.relative_force, 3)},
      {"Relative moment residual", core::scientific_number(balance.relative_moment, 3)},
      {"Relative algebraic residual", core::scientific_number(balance.algebraic_relative, 3)},
      {"Tolerance", core::scientific_number(balance.tolerance, 0)},
      {"Result", analysis::load_balance_passed(balance) ? "passed" : "FAILED"},
  };
  write_report_table(body, table);
}

// Draws the figures in list order and stops at the first failure, handing that error to the
// caller. Figures completed before it remain in the body.
core::Expected<void, ReportError> drawings_section(DocumentBody& body, ReportMedia& media, const ReportContext& context,
                                                   const analysis::CaseResult& result, const std::string& title) {
  styled_paragraph(body, "Heading2", "Drawings");
  // One entry per drawing. An empty force means that no internal force diagram is requested.
  struct Figure {
    bool labels;
    bool deformed;
    bool reactions;
    std::optional<drawing::InternalForce> force;
    std::string caption;
  };
  // The entries are filled by position: labels, deformed, reactions, force, caption. The three
  // flags are all bool, so swapping two of them would compile and silently change the drawing.
  const std::vector<Figure> figures = {
      {true, true, true, std::nullopt, "Deformed shape and support reactions, " + title + "."},
      {false, false, false, drawing::InternalForce::N, "Axial force N, " + title + "."},
      {false, false, false, drawing::InternalForce::V, "Shear force V, " + title + "."},
      {false, false, false, drawing::InternalForce::M, "Bending moment M, " + title + "."},
  };
  for (const Figure& figure : figures) {
    // Options are created afresh for each figure, so no setting carries over from the previous
    // one.
    drawing::DrawingOptions base;
    base.title = title;
    base.labels = figure.labels;
    base.deformed = figure.deformed;
    base.reactions = figure.reactions;
    base.title_block = true;
    base.force_diagram = figure.force;
    if (auto done = result_figure(context, body, media, &result, base, figure.caption); !done) return done;
  }
  return {};
}

// Separates "no value" from "zero": an absent component becomes a dash, while a present 0.0 goes
// through the formatter. The formatter is called just when there is a value, so it can take a
// plain double.
std::string optional_number(const std::optional<double>& value, const auto& format) {
  return value ? format(*value) : std::string(kMissing);
}

void displacements_section(DocumentBody& body, const ReportContext& context, const analysis::CaseResult& result) {
  const core::UnitSettings& u = context.units;
  styled_paragraph(body, "Heading2", "Nodal displacements");
  ReportTableData table = numeric_table({"Node", unit_header("ux", core::unit_label(u.displacement)),
                                         unit_header("uy", core::unit_label(u.displacement)),
                                         unit_header("rz", core::unit_label(u.rotation))});
  // Translations use the displacement unit, which is a setting of its own beside the length unit
  // used for positions. The header above reads the same setting, and the two must change together.
  const auto length = [&](double v) { return report_length_number(u.displacement, 3, v); };
  const auto rotation = [&](double v) { return report_rotation_number(u.rotation, 3, v); };
  // The three components are tested separately, so one row can mix numbers and dashes.
  for (const auto& [node, d] : result.displacements) {
    table.rows.push_back({core::node_label(context.model, node), optional_number(d.ux, length),
                          optional_number(d.uy, length), optional_number(d.rz, rotation)});
  }
  write_report_table(body, table);
}

void reactions_section(DocumentBody& body, const ReportContext& context, const analysis::CaseResult& result) {
  const core::UnitSettings& u = context.units;
  styled_paragraph(body, "Heading2", "Support reactions");
  ReportTableData table =
      numeric_table({"Node", unit_header("Rx", core::unit_label(u.force)), unit_header("Ry", core::unit_label(u.force)),
                     unit_header("Mz", core::unit_label(u.moment))});
  // Forces and moments go through the same number function; the unit passed in decides the
  // conversion.
  const auto force = [&](double v) { return report_force_number(u.force, 3, v); };
  const auto moment = [&](double v) { return report_force_number(u.moment, 3, v); };
  double sum_x = 0.0;
  double sum_y = 0.0;
  for (const auto& [node, r] : result.reactions) {
    table.rows.push_back({core::node_label(context.model, node), optional_number(r.rx, force),
                          optional_number(r.ry, force), optional_number(r.mz, moment)});
    // An absent reaction adds nothing to the total. The sums are kept in stored units and
    // formatted once at the end, so they can differ in the last digit from the sum of the printed
    // rows.
    sum_x += r.rx.value_or(0.0);
    sum_y += r.ry.value_or(0.0);
  }
  // The moment cell is left blank because adding the Mz values alone would omit the moments of Rx
  // and Ry about a common point. As an emphasized row, the total is printed in bold after the body
  // rows.
  table.emphasized_rows.push_back({"\u03A3", force(sum_x), force(sum_y), ""});
  write_report_table(body, table);
}

void end_forces_section(DocumentBody& body, const ReportContext& context, const analysis::CaseResult& result) {
  const core::UnitSettings& u = context.units;
  const std::string_view f = core::unit_label(u.force);
  const std::string_view m = core::unit_label(u.moment);
  styled_paragraph(body, "Heading2", "Member end forces");
  ReportTableData table =
      numeric_table({"Member", unit_header("N start", f), unit_header("V start", f), unit_header("M start", m),
                     unit_header("N end", f), unit_header("V end", f), unit_header("M end", m)});
  for (const auto& [member, e] : result.member_end_forces) {
    // The cells follow the header: N, V and M at the start, then the same at the end. N and V take
    // the force unit and M the moment unit; the signs are printed as stored.
    table.rows.push_back({core::member_label(context.model, member), report_force_number(u.force, 2, e.start.n),
                          report_force_number(u.force, 2, e.start.v), report_force_number(u.moment, 2, e.start.m),
                          report_force_number(u.force, 2, e.end.n), report_force_number(u.force, 2, e.end.v),
                          report_force_number(u.moment, 2, e.end.m)});
  }
  write_report_table(body, table);
}

void extremes_section(DocumentBody& body, const ReportContext& context, const analysis::CaseResult& result) {
  const core::UnitSettings& u = context.units;
  const std::string_view f = core::unit_label(u.force);
  const std::string_view m = core::unit_label(u.moment);
  const std::string_view l = core::unit_label(u.length);
  styled_paragraph(body, "Heading2", "Member force extremes");
  ReportTableData table = numeric_table({"Member", unit_header("N min", f), unit_header("N max", f),
                                         unit_header("V min", f), unit_header("V max", f), unit_header("M min", m),
                                         unit_header("at x", l), unit_header("M max", m), unit_header("at x", l)});
  for (const auto& [member, d] : result.member_diagrams) {
    // The moment extremes are kept as points because both their value and their position are
    // printed. For N and V the position is dropped, so the value is read directly in the row.
    const fem::PolynomialPoint m_min = fem::polynomial_minimum(d.m);
    const fem::PolynomialPoint m_max = fem::polynomial_maximum(d.m);
    // Each position cell belongs to the moment extreme on its left, which is the sole thing that
    // tells the two "at x" columns apart. Positions use the length unit, not the displacement
    // unit.
    table.rows.push_back({core::member_label(context.model, member),
                          report_force_number(u.force, 2, fem::polynomial_minimum(d.n).value),
                          report_force_number(u.force, 2, fem::polynomial_maximum(d.n).value),
                          report_force_number(u.force, 2, fem::polynomial_minimum(d.v).value),
                          report_force_number(u.force, 2, fem::polynomial_maximum(d.v).value),
                          report_force_number(u.moment, 2, m_min.value), report_length_number(u.length, 3, m_min.x),
                          report_force_number(u.moment, 2, m_max.value), report_length_number(u.length, 3, m_max.x)});
  }
  write_report_table(body, table);
}

}  // namespace

// The source kind decides both the wording and the collection searched, so a case and a
// combination with the same id get different titles. A failed lookup leaves the name empty and is
// not an error. Case 3 named "  Wind " gives: Load case 3 "Wind"; with a blank name it gives: Load
// case 3.
std::string result_set_title(const core::Model& model, const analysis::ResultSource& source) {
  const bool combination = source.kind == analysis::ResultSourceKind::LoadCombination;
  std::string name;
  if (combination) {
    if (auto c = core::get_load_combination(model, source.id)) name = core::trim_white_space((*c)->name);
  } else {
    if (auto c = core::get_load_case(model, source.id)) name = core::trim_white_space((*c)->name);
  }
  std::string title = (combination ? "Load combination " : "Load case ") + std::to_string(source.id);
  if (!name.empty()) title += " \"" + name + "\"";
  return title;
}

core::Expected<void, ReportError> chapter_results(DocumentBody& body, ReportMedia& media, const ReportContext& context,
                                                  const analysis::CaseResult& result) {
  const std::string title = result_set_title(context.model, result.source);
  heading_paragraph(body, 1, "Results: " + title);
  // The second test guards the dereferences of the iteration details below.
  if (result.order == core::AnalysisOrder::SecondOrder && result.second_order) {
    styled_paragraph(body, "Normal",
                     "Second-order analysis (P-\u0394 and P-\u03B4), converged in " +
                         std::to_string(result.second_order->iterations) + " iterations with " +
                         std::to_string(result.second_order->member_subdivisions) +
                         " internal parts per frame member.");
  } else {
    styled_paragraph(body, "Normal", "First-order linear elastic analysis.");
  }
  equilibrium_section(body, context.units, result.equilibrium);
  // The heading, analysis sentence and equilibrium table are already in the body when a drawing
  // fails; the four tables that follow are then missing.
  if (auto done = drawings_section(body, media, context, result, title); !done) return done;
  displacements_section(body, context, result);
  reactions_section(body, context, result);
  end_forces_section(body, context, result);
  extremes_section(body, context, result);
  // Explains the "at x" columns, so it has to follow the extremes table directly.
  styled_paragraph(body, "Note",
                   "Extremes are taken from the exact piecewise-polynomial diagrams along each member; x is measured "
                   "from the member's start node.");
  return {};
}

}  // namespace corvalith::report

// The analysis document's header, rows and result bodies, built as a tree or streamed out.

#include "corvalith/documents/results_json.hpp"

#include <algorithm>
#include <optional>

#include "corvalith/core/model_edit.hpp"
#include "corvalith/documents/document_header.hpp"
#include "corvalith/documents/json_text.hpp"
#include "document_header_internal.hpp"
#include "json_text_internal.hpp"
#include "member_json.hpp"
#include "results_json_internal.hpp"
#include "summary_json.hpp"

namespace corvalith::documents {
namespace {

// Null when the result carries no second-order information. The counts are widened to unsigned
// 64-bit so that they are stored as whole numbers, not as quantities.
nlohmann::json second_order_json(const std::optional<analysis::SecondOrderInfo>& info) {
  if (!info) return nullptr;
  return {{"displacement_change", json_quantity(info->displacement_change)},
          {"iterations", static_cast<std::uint64_t>(info->iterations)},
          {"member_subdivisions", static_cast<std::uint64_t>(info->member_subdivisions)},
          {"residual", json_quantity(info->residual)}};
}

// The choice between short and full body for rows built as a tree; write_row makes the same choice
// for streamed rows.
nlohmann::json result_body(const analysis::CaseResult& result, bool summary) {
  return summary ? case_summary_json(result) : case_result_json(result);
}

// Keeps the first of equal diagnostics and the order in which they came. The search is linear in
// the list gathered so far.
void append_unique(std::vector<core::Diagnostic>& list, const std::vector<core::Diagnostic>& warnings) {
  for (const core::Diagnostic& d : warnings) {
    if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
  }
}

}  // namespace

// The warnings for the document's header, cases before combinations. If one case gives A and B and
// the next gives B and C, the list is A, B, C.
std::vector<core::Diagnostic> gathered_warnings(const analysis::AnalysisResults& results) {
  std::vector<core::Diagnostic> list;
  for (const auto& [id, result] : results.results) append_unique(list, result.warnings);
  for (const auto& [id, result] : results.combination_results) append_unique(list, result.warnings);
  return list;
}

namespace {

// Everything of the document but its rows, which are written in place of the empty lists.
nlohmann::json document_without_rows(const core::Model& model, core::AnalysisOrder order,
                                     const analysis::AnalysisResults& results, bool summary) {
  // This header already holds empty lists for the rows. The tree form overwrites them, and the
  // streamed form needs their keys to know where the rows go.
  nlohmann::json doc = analysis_document_header("success", order, model.revision, gathered_warnings(results));
  doc["detail"] = summary ? "summary" : "full";
  return doc;
}

// A `results` row around its body.
void add_load_case_fields(nlohmann::json& row, const core::Model& model, core::Id id) {
  row["load_case_id"] = id;
  const auto load_case = core::get_load_case(model, id);
  // A case the model no longer finds keeps its id and gets a null name, so the row has the same
  // keys either way.
  row["load_case_name"] = load_case ? nlohmann::json((*load_case)->name) : nlohmann::json(nullptr);
}

// A `combination_results` row around its body.
void add_combination_fields(nlohmann::json& row, const core::Model& model, core::Id id) {
  row["load_combination_id"] = id;
  const auto combination = core::get_load_combination(model, id);
  if (combination) {
    row["load_combination_name"] = (*combination)->name;
    nlohmann::json factors = nlohmann::json::array();
    // Factors stay in the order in which the combination lists them.
    for (const core::CombinationFactor& f : (*combination)->factors) factors.push_back(combination_factor_json(f));
    row["factors"] = std::move(factors);
  } else {
    // Null, not an empty list, tells an unknown combination from one without factors.
    row["load_combination_name"] = nullptr;
    row["factors"] = nullptr;
  }
}

// The full body with its four long lists still empty.
nlohmann::json case_result_without_lists(const analysis::CaseResult& result) {
  nlohmann::json body = nlohmann::json::object();
  // The keys must exist even though the lists are empty: write_object_with calls a list's writer
  // only when it meets that key in the object.
  for (const char* list : {"displacements", "reactions", "member_end_forces", "member_extrema"}) {
    body[list] = nlohmann::json::array();
  }
  body["equilibrium"] = equilibrium_json(result.equilibrium);
  body["second_order"] = second_order_json(result.second_order);
  return body;
}

// The result held, or null: what the member entries take, for as long as the optional lives.
const analysis::MemberResult* pointer_to(const std::optional<analysis::MemberResult>& result) {
  return result ? &*result : nullptr;
}

// Null for a missing component. A value that is present but not finite also ends as null, through
// quantity.
template <class Writer>
void write_optional_quantity(Writer& w, const std::optional<double>& value) {
  if (value) {
    w.quantity(*value);
  } else {
    w.null();
  }
}

// Each entry is laid out once, for a tree (JsonTreeWriter) and for streamed text
// alike; keys in sorted order, as a tree writes them.
template <class Writer>
void write_displacement(Writer& w, core::Id node, const analysis::NodalDisplacement& d) {
  // The order of these calls is the order of the streamed text, while a tree sorts its keys. A key
  // moved or added out of sorted order would make the two forms differ.
  w.begin_object();
  w.key("node");
  w.unsigned_value(node);
  w.key("rz");
  write_optional_quantity(w, d.rz);
  w.key("ux");
  write_optional_quantity(w, d.ux);
  w.key("uy");
  write_optional_quantity(w, d.uy);
  w.end_object();
}

// Sorted order puts mz before node, so the id is not the first key here.
template <class Writer>
void write_reaction(Writer& w, core::Id node, const analysis::NodalReaction& r) {
  w.begin_object();
  w.key("mz");
  write_optional_quantity(w, r.mz);
  w.key("node");
  w.unsigned_value(node);
  w.key("rx");
  write_optional_quantity(w, r.rx);
  w.key("ry");
  write_optional_quantity(w, r.ry);
  w.end_object();
}

// Takes n, v, m but writes m, n, v. All three are plain doubles, so swapped arguments would
// compile unnoticed.
template <class Writer>
void write_end_forces(Writer& w, double n, double v, double m) {
  w.begin_object();
  w.key("m");
  w.quantity(m);
  w.key("n");
  w.quantity(n);
  w.key("v");
  w.quantity(v);
  w.end_object();
}

// The end comes before the start because the keys are sorted. The local values are written as one
// flat array in their stored order.
template <class Writer>
void write_member_end_forces(Writer& w, core::Id member, const analysis::MemberEndForces& forces) {
  w.begin_object();
  w.key("end");
  write_end_forces(w, forces.end.n, forces.end.v, forces.end.m);
  w.key("local");
  w.begin_array();
  for (double value : forces.local) w.quantity(value);
  w.end_array();
  w.key("member");
  w.unsigned_value(member);
  w.key("start");
  write_end_forces(w, forces.start.n, forces.start.v, forces.start.m);
  w.end_object();
}

// One list, entry by entry, each written as it is made.
template <class Map, class Entry>
void write_list(JsonStreamWriter& w, const Map& map, Entry entry) {
  // An empty map still writes [], so the key keeps a list as its value.
  w.begin_array();
  for (const auto& [id, item] : map) entry(w, id, item);
  w.end_array();
}

// A row whose body is written as it is made: the long lists of a full result entry by entry.
void write_row(JsonStreamWriter& w, const nlohmann::json& row_fields, const analysis::CaseResult& result,
               bool summary) {
  // A summary row is built whole as a tree and written in one go; only full rows stream their
  // lists.
  if (summary) {
    nlohmann::json row = case_summary_json(result);
    row.update(row_fields);
    w.value(row);
    return;
  }
  nlohmann::json row = case_result_without_lists(result);
  // The fields are merged into the body instead of being written ahead of it, so that all keys
  // come out sorted. For a combination, factors then stands between equilibrium and
  // load_combination_id.
  row.update(row_fields);
  // The writers capture by reference and run inside this call, while result and w are still alive.
  // Each one writes a single list in place of the empty one, so entries go out without a tree of
  // the whole list.
  write_object_with(
      w, row,
      {{"displacements",
        [&] {
          write_list(w, result.displacements,
                     [](JsonStreamWriter& out, core::Id node, const analysis::NodalDisplacement& d) {
                       write_displacement(out, node, d);
                     });
        }},
       {"reactions",
        [&] {
          write_list(w, result.reactions, [](JsonStreamWriter& out, core::Id node, const analysis::NodalReaction& r) {
            write_reaction(out, node, r);
          });
        }},
       {"member_end_forces",
        [&] {
          write_list(w, result.member_end_forces,
                     [](JsonStreamWriter& out, core::Id member, const analysis::MemberEndForces& f) {
                       write_member_end_forces(out, member, f);
                     });
        }},
       {"member_extrema", [&] {
          // Goes through the diagrams, not the member results, so a member with diagrams but no
          // result still gets an entry, with deflection null.
          write_list(w, result.member_diagrams,
                     [&](JsonStreamWriter& out, core::Id member, const analysis::MemberDiagrams& diagrams) {
                       // The optional from get is a temporary that lasts until this call ends,
                       // which is as long as the pointer is needed.
                       write_member_result(out, member, diagrams, pointer_to(result.member_results.get(member)));
                     });
        }}});
}

}  // namespace

// Builds the whole document in memory. write_analysis_results_document gives the same keys and
// rows as text, so a change to the rows has to be made for both.
nlohmann::json analysis_results_document(const core::Model& model, core::AnalysisOrder order,
                                         const analysis::AnalysisResults& results, bool summary) {
  nlohmann::json doc = document_without_rows(model, order, results, summary);
  nlohmann::json case_rows = nlohmann::json::array();
  // Rows follow the iteration order of the result map, not the order of the request.
  for (const auto& [id, result] : results.results) {
    case_rows.push_back(load_case_result_json(model, id, result, summary));
  }
  nlohmann::json combination_rows = nlohmann::json::array();
  for (const auto& [id, result] : results.combination_results) {
    combination_rows.push_back(load_combination_result_json(model, id, result, summary));
  }
  doc["results"] = std::move(case_rows);
  doc["combination_results"] = std::move(combination_rows);
  return doc;
}

// Holds the header and one row's fields at a time, while the long lists go straight to the writer.
// The caller flushes the writer afterwards.
void write_analysis_results_document(JsonStreamWriter& w, const core::Model& model, core::AnalysisOrder order,
                                     const analysis::AnalysisResults& results, bool summary) {
  const nlohmann::json doc = document_without_rows(model, order, results, summary);
  // The keys of doc set the order, so combination_results is written before results although it is
  // listed second here.
  write_object_with(w, doc,
                    {{"results",
                      [&] {
                        w.begin_array();
                        for (const auto& [id, result] : results.results) {
                          // A fresh object for each row, so no field carries over from the row
                          // before.
                          nlohmann::json fields = nlohmann::json::object();
                          add_load_case_fields(fields, model, id);
                          write_row(w, fields, result, summary);
                        }
                        w.end_array();
                      }},
                     {"combination_results", [&] {
                        w.begin_array();
                        for (const auto& [id, result] : results.combination_results) {
                          nlohmann::json fields = nlohmann::json::object();
                          add_combination_fields(fields, model, id);
                          write_row(w, fields, result, summary);
                        }
                        w.end_array();
                      }}});
}

// The body comes first and the id and name are added to it; the tree sorts the keys, so this order
// does not show in the text.
nlohmann::json load_case_result_json(const core::Model& model, core::Id id, const analysis::CaseResult& result,
                                     bool summary) {
  nlohmann::json row = result_body(result, summary);
  add_load_case_fields(row, model, id);
  return row;
}

// As for a load case, but with the factors as well, so that a row can be read without the model.
nlohmann::json load_combination_result_json(const core::Model& model, core::Id id, const analysis::CaseResult& result,
                                            bool summary) {
  nlohmann::json row = result_body(result, summary);
  add_combination_fields(row, model, id);
  return row;
}

nlohmann::json combination_factor_json(const core::CombinationFactor& factor) {
  // Each inner pair starts with a string, which makes the library build an object here and not an
  // array of arrays.
  return {{"factor", json_quantity(factor.factor)}, {"load_case_id", factor.load_case_id}};
}

// Starts from the same body as a streamed row and replaces its four empty lists, so both forms
// agree on the remaining keys.
nlohmann::json case_result_json(const analysis::CaseResult& result) {
  nlohmann::json body = case_result_without_lists(result);
  body["displacements"] = displacement_row_json(result.displacements);
  body["reactions"] = reaction_row_json(result.reactions);
  body["member_end_forces"] = member_end_forces_row_json(result.member_end_forces);
  body["member_extrema"] = member_extrema_row_json(result);
  return body;
}

nlohmann::json displacement_row_json(const analysis::ResultMap<analysis::NodalDisplacement>& displacements) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& entry : displacements) {
    // Runs the same template as the streamed text, so an entry's layout is changed in one place
    // for both.
    rows.push_back(json_tree_of([&](JsonTreeWriter& w) { write_displacement(w, entry.first, entry.second); }));
  }
  return rows;
}

// The map is ordered by node id, so the rows are too.
nlohmann::json reaction_row_json(const std::map<core::Id, analysis::NodalReaction>& reactions) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& entry : reactions) {
    rows.push_back(json_tree_of([&](JsonTreeWriter& w) { write_reaction(w, entry.first, entry.second); }));
  }
  return rows;
}

nlohmann::json member_end_forces_row_json(const analysis::ResultMap<analysis::MemberEndForces>& forces) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& [member, f] : forces) rows.push_back(member_end_forces_json(member, f));
  return rows;
}

// Has to go through the same map and handle a missing member result in the same way as the
// member_extrema writer in write_row.
nlohmann::json member_extrema_row_json(const analysis::CaseResult& result) {
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& [member, diagrams] : result.member_diagrams) {
    rows.push_back(member_result_json(member, diagrams, pointer_to(result.member_results.get(member))));
  }
  return rows;
}

nlohmann::json member_end_forces_json(core::Id member, const analysis::MemberEndForces& forces) {
  return json_tree_of([&](JsonTreeWriter& w) { write_member_end_forces(w, member, forces); });
}

// One end on its own, laid out exactly as under start and end in a member's entry.
nlohmann::json end_forces_json(double n, double v, double m) {
  return json_tree_of([&](JsonTreeWriter& w) { write_end_forces(w, n, v, m); });
}

// Each figure passes through json_quantity, so one that could not be computed shows as null and
// the others stay readable. moment_reference is always an array of two, even when its entries are
// null.
nlohmann::json equilibrium_json(const analysis::LoadBalance& balance) {
  return {{"algebraic_relative", json_quantity(balance.algebraic_relative)},
          {"force_x", json_quantity(balance.force_x)},
          {"force_y", json_quantity(balance.force_y)},
          {"moment_reference", nlohmann::json::array({json_quantity(balance.moment_reference[0]),
                                                      json_quantity(balance.moment_reference[1])})},
          {"moment_z", json_quantity(balance.moment_z)},
          {"relative_force", json_quantity(balance.relative_force)},
          {"relative_moment", json_quantity(balance.relative_moment)},
          {"second_order_moment", json_quantity(balance.second_order_moment)},
          {"tolerance", json_quantity(balance.tolerance)}};
}

}  // namespace corvalith::documents

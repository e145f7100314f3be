// The report builder: title page, metadata, contents and the chapters in their
// order, then the package.
#include "corvalith/report/report.hpp"

#include "chapters/analysis.hpp"
#include "chapters/buckling.hpp"
#include "chapters/conventions.hpp"
#include "chapters/key_results.hpp"
#include "chapters/loads.hpp"
#include "chapters/model.hpp"
#include "chapters/results.hpp"
#include "corvalith/core/version.hpp"
#include "corvalith/core/white_space.hpp"
#include "docx/package.hpp"
#include "figures.hpp"
#include "report_context.hpp"
#include "report_internal.hpp"

namespace corvalith::report {
namespace {

// This is an XML comment, so it adds no visible text even if it stays in the body. Text that goes
// through xml_escape has its "<" turned into "&lt;", so a title or description that spells out the
// marker cannot match it.
constexpr std::string_view kContentsMarker = "<!--toc-->";
constexpr std::string_view kSubject = "Structural analysis report";

std::string theory_text(const core::Model& model) {
  return model.analysis.order == core::AnalysisOrder::SecondOrder ? "Second-order elastic (P-\u0394 and P-\u03B4)"
                                                                  : "First-order linear elastic";
}

// Anything that is not a load case counts as a combination: five sets with three load cases give
// "3 load cases and 2 load combinations". An empty list gives the bare word "none".
std::string results_reported_text(const std::vector<const analysis::CaseResult*>& current) {
  if (current.empty()) return "none";
  std::size_t cases = 0;
  for (const analysis::CaseResult* result : current) {
    if (result->source.kind == analysis::ResultSourceKind::LoadCase) ++cases;
  }
  return std::to_string(cases) + " load cases and " + std::to_string(current.size() - cases) + " load combinations";
}

// The author row appears only for a non-empty name, so the table has five or six rows. The last
// row counts just the results passed as current; outdated ones are left to the analysis chapter.
void metadata_table(DocumentBody& body, const core::Model& model, const std::string& author,
                    const std::vector<const analysis::CaseResult*>& current) {
  ReportTableData table;
  table.header = {"Item", "Value"};
  if (!author.empty()) table.rows.push_back({"Author", author});
  table.rows.push_back({"Program", "Corvalith " CORVALITH_VERSION});
  table.rows.push_back({"Model revision", std::to_string(model.revision)});
  table.rows.push_back({"Analysis theory", theory_text(model)});
  table.rows.push_back({"Model", std::to_string(model.nodes.size()) + " nodes, " +
                                     std::to_string(model.members.size()) + " members, " +
                                     std::to_string(model.supports.size()) + " supports"});
  table.rows.push_back({"Results reported", results_reported_text(current)});
  write_report_table(body, table);
}

// The chapters after the title page, in document order; the first failure ends the report.
core::Expected<void, ReportError> write_chapters(DocumentBody& body, ReportMedia& media, const ReportContext& context,
                                                 const std::vector<const analysis::CaseResult*>& all,
                                                 const std::vector<const analysis::CaseResult*>& current,
                                                 const std::vector<const analysis::BucklingResult*>& buckling,
                                                 std::size_t stale_buckling) {
  // The chapters called without a check return nothing to test, while those that report a failure
  // are tested at once. On failure the body keeps what was already written, so the caller must not
  // use it.
  chapter_key_results(body, context, current);
  if (auto done = chapter_model(body, media, context); !done) return done;
  if (auto done = chapter_loads(body, media, context); !done) return done;
  // The subtraction gives the number of outdated results. It cannot wrap below zero, because
  // current is filtered from all.
  chapter_analysis(body, context, all, current, all.size() - current.size(), stale_buckling);
  // Each current set gets its own results chapter. The list order decides the document order, so
  // load cases come before combinations.
  for (const analysis::CaseResult* result : current) {
    if (auto done = chapter_results(body, media, context, *result); !done) return done;
  }
  if (!buckling.empty()) {
    if (auto done = chapter_buckling(body, media, context, buckling); !done) return done;
  }
  chapter_conventions(body, context.units);
  return {};
}

}  // namespace

// The pointers refer to elements inside the given results, which must outlive the list and stay
// unmodified while it is used.
std::vector<const analysis::CaseResult*> all_result_sets(const analysis::AnalysisResults& results) {
  std::vector<const analysis::CaseResult*> sets;
  for (const auto& [id, result] : results.results) sets.push_back(&result);
  for (const auto& [id, result] : results.combination_results) sets.push_back(&result);
  return sets;
}

// Revisions are compared for equality, not for age: with the model at revision 7, results of
// revision 6 and of revision 8 are both left out.
std::vector<const analysis::CaseResult*> current_static_results(const std::vector<const analysis::CaseResult*>& sets,
                                                                const core::Model& model) {
  std::vector<const analysis::CaseResult*> current;
  for (const analysis::CaseResult* result : sets) {
    if (result->model_revision == model.revision) current.push_back(result);
  }
  return current;
}

std::vector<const analysis::BucklingResult*> current_buckling_results(
    const std::vector<analysis::BucklingResult>& results, const core::Model& model) {
  std::vector<const analysis::BucklingResult*> current;
  for (const analysis::BucklingResult& result : results) {
    if (result.model_revision == model.revision) current.push_back(&result);
  }
  return current;
}

// One field spans all the entries: its begin, instruction and separator go into the first
// paragraph and its end into the last. A single entry carries both in one paragraph. Without
// entries the marker is replaced by nothing, and without a marker the body is returned unchanged.
std::string insert_table_of_contents(DocumentBody body) {
  std::string contents;
  for (std::size_t i = 0; i < body.contents.size(); ++i) {
    contents += "<w:p><w:pPr><w:pStyle w:val=\"TOC" + std::to_string(body.contents[i].level) + "\"/></w:pPr>";
    // The dirty flag asks the word processor to rebuild the field when the document is opened.
    // Until then the entries written here are shown, without page numbers.
    if (i == 0) {
      contents +=
          "<w:r><w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r><w:r><w:instrText "
          "xml:space=\"preserve\"> TOC \\o \"1-1\" \\h \\z \\u </w:instrText></w:r><w:r><w:fldChar "
          "w:fldCharType=\"separate\"/></w:r>";
    }
    contents += run_xml(body.contents[i].text, false);
    if (i + 1 == body.contents.size()) contents += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    contents += "</w:p>";
  }
  std::string xml = std::move(body.xml);
  if (const std::size_t at = xml.find(kContentsMarker); at != std::string::npos) {
    xml.replace(at, kContentsMarker.size(), contents);
  }
  return xml;
}

// The steps depend on their order: filter the results, write title page and marker, write the
// chapters, and only then fill in the contents. The result lists and the context refer into data,
// so data must stay alive and unchanged throughout the call.
core::Expected<std::string, ReportError> render_report_docx(const ReportData& data, const ReportOptions& options) {
  const core::Model& model = data.model;
  const std::vector<const analysis::CaseResult*> all = all_result_sets(data.static_results);
  const std::vector<const analysis::CaseResult*> current = current_static_results(all, model);
  const std::vector<const analysis::BucklingResult*> buckling = current_buckling_results(data.buckling_results, model);

  std::string title = core::trim_white_space(options.title);
  // The fallback comes after trimming, so a title made only of blanks also becomes "Untitled
  // project". The same text serves the title page, the context and the document properties.
  if (title.empty()) title = "Untitled project";
  const std::string description = core::trim_white_space(options.description.value_or(""));
  const std::string author = core::trim_white_space(options.author.value_or(""));
  const ReportContext context{title, model, data.units, options.theme, options.figures};
  DocumentBody body;
  ReportMedia media;
  media.render_options = drawing::png_render_options();

  styled_paragraph(body, "Title", title);
  styled_paragraph(body, "Subtitle", kSubject);
  // A model without members gets no cover figure even when figures are switched on.
  if (options.figures && !model.members.empty()) {
    drawing::DrawingOptions cover;
    cover.labels = false;
    cover.title_block = false;
    CORVALITH_TRY_VOID(cover_figure(context, body, media, cover));
  }
  if (!description.empty()) styled_paragraph(body, "Normal", description);
  metadata_table(body, model, author, current);
  body.xml += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  // This heading is written as raw markup and not through heading_paragraph, so it gets no entry
  // in the contents it introduces.
  body.xml += "<w:p><w:pPr><w:pStyle w:val=\"TOCHeading\"/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>";
  // Only the place is marked here, because body.contents is filled while the chapters are written.
  body.xml += kContentsMarker;

  CORVALITH_TRY_VOID(
      write_chapters(body, media, context, all, current, buckling, data.buckling_results.size() - buckling.size()));
  const CoreProperties properties{title, std::string(kSubject), author, description};
  // This must follow write_chapters, or the contents would lack the chapter headings. The body is
  // moved from and must not be used afterwards.
  const std::string text = insert_table_of_contents(std::move(body));
  return write_docx_package(text, media.files, properties);
}

}  // namespace corvalith::report

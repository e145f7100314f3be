// The analysis document written as it is made must be the very bytes of the
// tree it stands for, in every detail and through any piece size.

#include <gtest/gtest.h>

#include <string>

#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/documents/results_json.hpp"
#include "corvalith/io/project_loader.hpp"
#include "json_text_internal.hpp"
#include "results_json_internal.hpp"

namespace corvalith::documents {
namespace {

// Holds the streaming writer to the tree serializer: the same content goes once through
// JsonStreamWriter and once through an nlohmann tree, and the two texts must be equal. One test
// does this for solved projects in both details, the other for a small value written call by call.
const std::string kData = CORVALITH_SOURCE_DIR "/documents/tests/data/";

// Joins the pieces handed to the sink into one string. The writer is flushed before the text is
// returned, so that nothing it still holds is lost. The count is added to `pieces`, which the
// caller sets to zero first.
std::string streamed(const core::Model& model, core::AnalysisOrder order, const analysis::AnalysisResults& results,
                     bool summary, std::size_t& pieces) {
  std::string out;
  JsonStreamWriter writer(
      [&](std::string_view piece) {
        out += piece;
        ++pieces;
      },
      2);
  write_analysis_results_document(writer, model, order, results, summary);
  writer.flush();
  return out;
}

TEST(StreamedDocument, IsThePrettyTextOfTheDocumentTree) {
  for (const char* file : {"portal_frame.json", "second_order_beam.json"}) {
    auto project = io::load_project(kData + file);
    ASSERT_TRUE(project) << file;
    const core::Model& model = project->model;
    // Each project is solved in the order it asks for itself.
    const core::AnalysisOrder order = model.analysis.order;
    std::vector<core::Id> cases;
    std::vector<core::Id> combinations;
    for (const auto& [id, c] : model.load_cases) cases.push_back(id);
    for (const auto& [id, c] : model.load_combinations) combinations.push_back(id);
    const auto results = analysis::analyze_static(model, cases, combinations, order);
    ASSERT_TRUE(results) << file;
    for (const bool summary : {false, true}) {
      SCOPED_TRACE(std::string(file) + (summary ? " summary" : " full"));
      std::size_t pieces = 0;
      EXPECT_EQ(streamed(model, order, *results, summary, pieces),
                pretty_json(analysis_results_document(model, order, *results, summary)));
      EXPECT_GE(pieces, 1u);
    }
  }
}

TEST(JsonStreamWriter, WritesByHandWhatTheTreeWouldGive) {
  nlohmann::json tree;
  // Empty containers are included because they are laid out differently from filled ones when
  // indenting.
  tree["b"] = nlohmann::json::array({1, nlohmann::json::object(), nlohmann::json::array(), "x"});
  tree["a\"q"] = -0.0;
  // A negative indent stands for the compact form on one line.
  for (const int indent : {2, -1}) {
    std::string out;
    JsonStreamWriter w([&](std::string_view piece) { out += piece; }, indent);
    w.begin_object();
    // The key with the quote goes first although the tree received "b" first: the tree sorts its
    // keys, so the hand-written calls must follow that order. The quote also has to be escaped the
    // same way in both texts.
    w.key("a\"q");
    w.value(-0.0);
    w.key("b");
    w.begin_array();
    w.value(1);
    w.begin_object();
    w.end_object();
    w.begin_array();
    w.end_array();
    w.value("x");
    w.end_array();
    w.end_object();
    w.flush();
    EXPECT_EQ(out, indent < 0 ? compact_json(tree) : pretty_json(tree));
  }
}

}  // namespace
}  // namespace corvalith::documents

// The whole report: contents, title page, metadata, figures and what a report without results says.

#include "corvalith/report/report.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "corvalith/core/version.hpp"
#include "corvalith/drawing/png_rendering.hpp"
#include "corvalith/testing/address_space.hpp"
#include "figures.hpp"
#include "report_fixtures.hpp"
#include "report_internal.hpp"

namespace corvalith::report {
namespace {

using test_support::analysed;
using test_support::cantilever;
using test_support::report_parts;
using test_support::tables_only;
using ::testing::HasSubstr;
using ::testing::Not;

// The texts of the level-1 headings and of the contents entries, in order.
std::vector<std::string> paragraphs_of_style(const std::string& document, const std::string& style) {
  // Parsing decodes the entities, so callers compare with plain text such as "Hall & <Annex>" and
  // not with its escaped form.
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(document.c_str()));
  std::vector<std::string> texts;
  for (const pugi::xpath_node& p : doc.select_nodes("//w:p")) {
    // Missing children and attributes give empty handles in pugixml, so a paragraph without a
    // style reads as "" and is skipped. "Normal" therefore finds only paragraphs that name that
    // style explicitly.
    const pugi::xml_node style_node = p.node().child("w:pPr").child("w:pStyle");
    if (std::string(style_node.attribute("w:val").value()) != style) continue;
    std::string text;
    // A paragraph may be split over several runs, so their texts are joined. Field instructions
    // sit in w:instrText and stay out, which is why the first contents entry reads "Key results"
    // without its TOC code.
    for (const pugi::xpath_node& t : p.node().select_nodes(".//w:t")) text += t.node().text().get();
    texts.push_back(text);
  }
  return texts;
}

TEST(Report, ContentsListExactlyTheChapterHeadings) {
  core::Model model = cantilever();
  // The combination takes load case 1 with factor 1.35. It gives the report a second result
  // chapter, so the order of cases before combinations can be checked.
  model.load_combinations[1] = core::LoadCombination{1, "ULS", "", {{1, 1.35}}, 0.0};
  const auto parts = report_parts(model, analysed(model), tables_only());
  const std::string& document = parts.at("word/document.xml");
  const std::vector<std::string> chapters = {"Key results",
                                             "Model",
                                             "Loads",
                                             "Analysis",
                                             "Results: Load case 1 \"Dead\"",
                                             "Results: Load combination 1 \"ULS\"",
                                             "Conventions"};
  // Headings and contents entries are compared with the same list, so a chapter that is written
  // but not listed, or listed but not written, fails one of the two checks.
  EXPECT_EQ(paragraphs_of_style(document, "Heading1"), chapters);
  EXPECT_EQ(paragraphs_of_style(document, "TOC1"), chapters);
  // One dirty TOC field from the first entry to the last.
  EXPECT_THAT(document, HasSubstr("<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr><w:r><w:fldChar "
                                  "w:fldCharType=\"begin\" w:dirty=\"true\"/></w:r><w:r><w:instrText "
                                  "xml:space=\"preserve\"> TOC \\o \"1-1\" \\h \\z \\u </w:instrText></w:r><w:r>"
                                  "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\">"
                                  "Key results</w:t></w:r></w:p>"));
  // The field opens in the first entry and closes in the last, so it spans several paragraphs, and
  // refreshing it replaces all the entries together.
  EXPECT_THAT(document, HasSubstr(">Conventions</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
  EXPECT_THAT(document, Not(HasSubstr("<!--toc-->")));
  // The contents title has its own style and not Heading1. The field collects heading level 1
  // only, so the title does not list itself.
  EXPECT_THAT(document, HasSubstr("<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p><w:p><w:pPr><w:pStyle "
                                  "w:val=\"TOCHeading\"/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>"));
  EXPECT_THAT(document, HasSubstr(">Results reported</w:t>"));
  EXPECT_THAT(document, HasSubstr(">1 load cases and 1 load combinations</w:t>"));
}

TEST(Report, TitlePageAndMetadata) {
  const core::Model model = cantilever();
  // Trace: trimming takes the outer spaces and stops at U+FFFF, leaving "Hall & <Annex> " plus
  // that character. Escaping then drops it, and the space before it becomes the last character of
  // the expected title.
  ReportOptions options = tables_only("  Hall & <Annex> \xEF\xBF\xBF ");
  options.author = "  J. O'Neil ";
  options.description = "\tSpan 4 m\n";
  const auto parts = report_parts(model, analysed(model), options);
  const std::string& document = parts.at("word/document.xml");
  // U+FFFF is no white space: it stays through the trimming and is dropped by the escaping.
  const std::string title = "Hall &amp; &lt;Annex&gt; ";
  EXPECT_EQ(paragraphs_of_style(document, "Title"), std::vector<std::string>{"Hall & <Annex> "});
  EXPECT_EQ(paragraphs_of_style(document, "Subtitle"), std::vector<std::string>{"Structural analysis report"});
  // The description is the first paragraph that carries the Normal style explicitly, and it
  // arrives without its tab and line break.
  EXPECT_EQ(paragraphs_of_style(document, "Normal").front(), "Span 4 m");
  // These checks look at the raw XML, so they use the escaped title, while the check of the Title
  // style above uses the decoded one.
  EXPECT_THAT(parts.at("word/footer1.xml"), HasSubstr(">" + title + "</w:t>"));
  EXPECT_THAT(parts.at("docProps/core.xml"),
              HasSubstr("<dc:title>" + title +
                        "</dc:title><dc:subject>Structural analysis report</dc:subject>"
                        "<dc:creator>J. O&apos;Neil</dc:creator><dc:description>Span 4 m</dc:description>"));
  // The row is kept in a named string because the list below holds bare pointers, which have to
  // stay valid for the whole loop.
  const std::string program_row = std::string(">Corvalith ") + CORVALITH_VERSION + "</w:t>";
  for (const char* row :
       {">Author</w:t>", ">J. O&apos;Neil</w:t>", program_row.c_str(), ">First-order linear elastic</w:t>",
        ">2 nodes, 1 members, 1 supports</w:t>", ">1 load cases and 0 load combinations</w:t>"}) {
    EXPECT_THAT(document, HasSubstr(row));
  }
  // Every part is well-formed XML although the title held U+FFFF.
  for (const auto& [name, bytes] : parts) {
    // Relationship parts are XML as well, although their names end in ".rels".
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size())) << name;
  }
}

TEST(Report, BlankTitleNoAuthorNoResults) {
  core::Model model = cantilever();
  model.load_cases.clear();
  // The load goes together with its case, since it would otherwise refer to a load case that no
  // longer exists.
  model.nodal_loads.clear();
  // With neither cases nor combinations, analysed() returns empty results without calling the
  // solver.
  const auto parts = report_parts(model, analysed(model), tables_only(" \t "));
  const std::string& document = parts.at("word/document.xml");
  EXPECT_EQ(paragraphs_of_style(document, "Title"), std::vector<std::string>{"Untitled project"});
  EXPECT_THAT(parts.at("word/footer1.xml"), HasSubstr(">Untitled project</w:t>"));
  EXPECT_THAT(parts.at("docProps/core.xml"),
              HasSubstr("<dc:title>Untitled project</dc:title><dc:subject>Structural analysis report</dc:subject>"
                        "<dc:creator></dc:creator><dc:description></dc:description>"));
  // A missing author drops the whole table row, whereas the core properties keep an empty creator
  // element.
  EXPECT_THAT(document, Not(HasSubstr(">Author</w:t>")));
  // The cell width 4819 is half of the 9638 twentieths of a point between the page margins.
  EXPECT_THAT(document, HasSubstr(">Results reported</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:tcW w:w=\"4819\" "
                                  "w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"TableText\"/><w:jc "
                                  "w:val=\"left\"/></w:pPr><w:r><w:t xml:space=\"preserve\">none</w:t>"));
  // Without results the "Key results" chapter goes too, not just the chapters of the single cases.
  EXPECT_EQ(paragraphs_of_style(document, "Heading1"),
            (std::vector<std::string>{"Model", "Loads", "Analysis", "Conventions"}));
  EXPECT_THAT(paragraphs_of_style(document, "Warning"),
              ::testing::Contains("No current analysis results: the result chapters are omitted. Run the analysis "
                                  "and export the report again."));
  EXPECT_THAT(document, HasSubstr(">The model has no load cases.</w:t>"));
}

TEST(Report, NoActiveCaseClaimsNoEquilibriumCheck) {
  core::Model model = cantilever();
  model.supports.clear();
  // The case stays in the model but is inactive, so analysed() skips it and returns empty results.
  // The missing supports therefore never reach the solver, and no equilibrium was computed that
  // the report could mention.
  model.load_cases[1].active = false;
  const auto parts = report_parts(model, analysed(model), tables_only());
  const std::string& document = parts.at("word/document.xml");
  EXPECT_THAT(document, Not(HasSubstr("equilibrium check")));
  EXPECT_THAT(paragraphs_of_style(document, "Warning"),
              ::testing::Contains("No current analysis results: the result chapters are omitted. Run the analysis "
                                  "and export the report again."));
}

TEST(Report, StaleResultsAreCountedNotReported) {
  core::Model model = cantilever();
  // The analysis has to run before the revision is raised below, or its results would count as
  // current.
  analysis::AnalysisResults results = analysed(model);
  std::vector<analysis::BucklingResult> buckling(1);
  // The buckling result is given the revision the model will have after the edit. If the model
  // starts at r, the static result belongs to r, while model and buckling both end at r + 1.
  buckling[0].model_revision = model.revision + 1;
  model.revision += 1;  // an edit after the analysis
  const auto parts = report_parts(model, results, tables_only(), buckling);
  const std::string& document = parts.at("word/document.xml");
  // Other warnings may appear beside this one, so the check asks only that it is among them.
  EXPECT_THAT(paragraphs_of_style(document, "Warning"),
              ::testing::IsSupersetOf({"1 result(s) belong to an earlier model revision and are not reported."}));
  // The colon and space matter: the title page has a row "Results reported", which a shorter
  // search text would match.
  EXPECT_THAT(document, Not(HasSubstr(">Results: ")));
  // The buckling result is current: its chapter is there; no stale-buckling warning.
  EXPECT_THAT(document, HasSubstr(">Elastic buckling</w:t>"));
  EXPECT_THAT(document, Not(HasSubstr("buckling result(s) belong")));
}

TEST(Report, FiguresAreNumberedAndStoredInPairs) {
  const core::Model model = cantilever();
  ReportOptions options = tables_only();
  options.figures = true;
  const analysis::AnalysisResults results = analysed(model);
  const core::UnitSettings units;
  const std::vector<analysis::BucklingResult> none;
  auto bytes = render_report_docx(ReportData{model, units, results, none}, options);
  ASSERT_TRUE(bytes) << report_error_display(bytes.error());
  // Rendering twice also covers the figures: the drawings and their PNG pixels have to repeat
  // exactly for the two packages to be equal.
  auto again = render_report_docx(ReportData{model, units, results, none}, options);
  ASSERT_TRUE(again);
  EXPECT_EQ(*bytes, *again);

  const auto entries = test_support::read_package(*bytes);
  ASSERT_TRUE(entries);
  // Cover, geometry, the loads of the case, four result drawings: seven figures.
  ASSERT_EQ(entries->size(), 9u + 14u);
  // Nine fixed parts occupy indexes 0 to 8. Figure 1 then has its PNG at 7 + 2 = 9 and its SVG at
  // 10, and figure 7 ends the archive at 21 and 22.
  for (std::size_t n = 1; n <= 7; ++n) {
    EXPECT_EQ((*entries)[7 + 2 * n].name, "word/media/figure" + std::to_string(n) + ".png");
    EXPECT_EQ((*entries)[8 + 2 * n].name, "word/media/figure" + std::to_string(n) + ".svg");
    // The first byte of a PNG signature is 0x89, so the letters start at offset 1.
    EXPECT_EQ((*entries)[7 + 2 * n].bytes.substr(1, 3), "PNG");
    EXPECT_THAT((*entries)[8 + 2 * n].bytes, HasSubstr("<svg"));
  }
  const auto parts = test_support::package_parts(*entries);
  const std::string& document = parts.at("word/document.xml");
  const std::vector<std::string> captions = paragraphs_of_style(document, "Caption");
  // The cover uses up a file number but no caption number, so captions run one behind the files:
  // "Figure 1" in the text shows figure2.png.
  ASSERT_EQ(captions.size(), 6u);  // the cover has none
  EXPECT_EQ(captions[0], "Figure 1. Geometry with node and member labels.");
  EXPECT_EQ(captions[1], "Figure 2. Loads of load case 1 Dead.");
  EXPECT_EQ(captions[2], "Figure 3. Deformed shape and support reactions, Load case 1 \"Dead\".");
  EXPECT_EQ(captions[5], "Figure 6. Bending moment M, Load case 1 \"Dead\".");
  // The first chapter figure uses the files of number 2.
  EXPECT_THAT(document, HasSubstr("<wp:docPr id=\"2\" name=\"Figure 2\"/>"));
  EXPECT_THAT(document, HasSubstr("<a:blip r:embed=\"rIdPng2\">"));
  EXPECT_THAT(parts.at("word/_rels/document.xml.rels"), HasSubstr("Id=\"rIdSvg7\""));
  // Drawing extents are in EMU, 635 to a twentieth of a point. The text width of 9638 gives 9638 *
  // 635 = 6120130, so the figure fills the space between the margins. The height depends on the
  // drawing and is left open.
  EXPECT_THAT(document, HasSubstr("<wp:extent cx=\"6120130\" cy=\""));
}

// Embeds the drawing with 256 MiB of address space beyond what the process holds now, prints the
// report's error and exits with 0 for one.
[[noreturn]] void embed_within_little_memory(const std::string& svg) {
  ReportMedia media;
  // The options are prepared before the limit is set, so that embedding the figure is what has to
  // manage with the little memory left.
  media.render_options = drawing::png_render_options();
  DocumentBody body;
  corvalith::testing::limit_address_space(std::size_t{256} << 20);
  auto embedded = embed_figure(media, body, svg, std::nullopt);
  std::fprintf(stderr, "%s\n", embedded ? "embedded" : report_error_display(embedded.error()).c_str());
  // The exit code is inverted on purpose: a figure that was embedded after all is the failure
  // here.
  std::exit(embedded ? 1 : 0);
}

TEST(ReportFigures, AFigureWhosePixelsMemoryCannotHoldSaysOutOfMemory) {
  if (!corvalith::testing::address_space_can_be_limited())
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
  // At twice its size the drawing takes 16384 × 16384 px, 1 GiB that the child cannot get: the
  // memory ran out, which the report says, not an empty drawing.
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8192" height="8192"></svg>)";
  // The death test runs the function in a child process, so the limit does not touch the other
  // tests. The pixels need 16384 * 16384 * 4 bytes, four times the 256 MiB allowed. The pattern is
  // anchored at both ends, so any further output on stderr fails it.
  EXPECT_EXIT(embed_within_little_memory(svg), ::testing::ExitedWithCode(0),
              "^cannot render a drawing of the report: drawing 1: out of memory\n$");
}

TEST(Report, AModelWithoutMembersHasNoCoverFigure) {
  core::Model model;
  model.nodes[1] = core::Node{1, 0.0, 0.0, std::nullopt, {}};
  ReportOptions options = tables_only();
  options.figures = true;
  const auto parts = report_parts(model, {}, options);
  // Only the geometry figure of the model chapter.
  EXPECT_EQ(parts.count("word/media/figure1.png"), 1u);
  // Since no cover takes number 1, file and caption numbers agree here, unlike in a model with
  // members.
  EXPECT_EQ(parts.count("word/media/figure2.png"), 0u);
  EXPECT_EQ(paragraphs_of_style(parts.at("word/document.xml"), "Caption"),
            std::vector<std::string>{"Figure 1. Geometry with node and member labels."});
}

// A single entry is both first and last, so one paragraph has to hold the opening, the
// instruction, the text and the end of the field. The letters around the marker show that the
// neighbouring XML is left untouched.
TEST(Report, TableOfContentsOfOneEntryOpensAndClosesTheField) {
  DocumentBody body;
  body.xml = "a<!--toc-->b";
  body.contents.push_back({1, "R&D"});
  EXPECT_EQ(insert_table_of_contents(body),
            "a<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/></w:pPr><w:r><w:fldChar w:fldCharType=\"begin\" "
            "w:dirty=\"true\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-1\" \\h \\z \\u "
            "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t "
            "xml:space=\"preserve\">R&amp;D</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>b");
  body.contents.clear();
  // The second call finds the marker again because the first returned a new string and left
  // body.xml as it was. With no entries the marker simply disappears, and no empty field is
  // written.
  EXPECT_EQ(insert_table_of_contents(body), "ab");
}

}  // namespace
}  // namespace corvalith::report

// The title block on narrow pages: the given or shared sizes of its rows wherever those are readable;
// below, no text under 6 px, no number cut, the buckling factor whole, the title's kind and id ahead of
// the rest of the analysis line, and the analysis line whole while the title's name can give it room.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/drawing/buckling_drawing.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "drawing_fixtures.hpp"
#include "drawing_frame.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

struct Written {
  std::string text;
  double size = 0.0;
};

// The texts of the SVG text, with their sizes, in their order.
std::vector<Written> written_texts(const std::string& svg) {
  std::vector<Written> out;
  const std::regex element(R"re(<text [^>]*font-size="([^"]*)"[^>]*>([^<]*)</text>)re");
  for (auto m = std::sregex_iterator(svg.begin(), svg.end(), element); m != std::sregex_iterator(); ++m) {
    out.push_back({(*m)[2], std::stod((*m)[1])});
  }
  return out;
}

// The six texts as written, in the block's order: name, title, units, notes, revision, analysis.
std::vector<Written> title_block(double width, const TitleBlockTexts& texts) {
  SvgWriter writer;
  DrawingTransform transform;
  transform.width = width;
  transform.height = 600;
  write_title_block(writer, transform, palette_for(Theme::Color), texts);
  return written_texts(writer.content);
}

const TitleBlockTexts kBuckling{"Steel portal frame",
                                "Load case 1 Dead",
                                "Units: length m, force kN. Drawing scale 1 m = 14.10 px. 4 parts per member.",
                                "Mode shape normalized (dimensionless), drawn 0.96 m high; perfect structure, "
                                "imperfections not included",
                                "Model revision 27",
                                "Elastic buckling mode 1, α_cr = 415.7"};

const TitleBlockTexts kSecondOrder{"Steel portal frame",
                                   "Load combination 1 ULS both",
                                   "Units: length m, force kN, moment kN·m, distributed load kN/m, displacement mm, "
                                   "rotation mrad. Drawing scale 1 m = 9.73 px.",
                                   "M diagram: largest |M| = 134.56 kN·m drawn 1.20 m high",
                                   "Model revision 27",
                                   "Second-order (P-Δ/P-δ), 4 iterations, 20 parts per member"};

// Whether a cut text, "…" at its end, cuts no number and no unit after one: where the text went on
// within a word, that word holds no digit.
bool cut_between_numbers(const std::string& cut, const std::string& given) {
  const std::string kept = cut.substr(0, cut.size() - std::string("…").size());
  if (!given.starts_with(kept)) return false;
  std::size_t begin = kept.size();
  while (begin > 0 && kept[begin - 1] != ' ') --begin;
  std::size_t end = kept.size();
  while (end < given.size() && given[end] != ' ') ++end;
  const std::string word = given.substr(begin, end - begin);
  return end == kept.size() || word.find_first_of("0123456789") == std::string::npos;
}

TEST(TitleBlock, RowsKeepTheirGivenOrSharedSizesWhereTheseAreReadable) {
  struct Case {
    const char* what;
    double width;
    const TitleBlockTexts& texts;
    std::vector<Written> rows;  // name, title, revision, analysis as written before the smallest size
  };
  const std::vector<Case> cases = {
      {"300 px",
       300,
       kBuckling,
       {{"Steel portal frame", 11.88},
        {"Load case 1 Dead", 7.43},
        {"Model revision 27", 7.92},
        {"Elastic buckling mode 1, α_cr = 415.7", 6.19}}},
      {"320 px",
       320,
       kBuckling,
       {{"Steel portal frame", 13.13},
        {"Load case 1 Dead", 8.21},
        {"Model revision 27", 8.75},
        {"Elastic buckling mode 1, α_cr = 415.7", 6.84}}},
  };
  for (const Case& c : cases) {
    const std::vector<Written> written = title_block(c.width, c.texts);
    ASSERT_EQ(written.size(), 6u);
    const std::vector<Written> rows = {written[0], written[1], written[4], written[5]};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, c.rows[i].text) << c.what;
      EXPECT_EQ(rows[i].size, c.rows[i].size) << c.what << ": " << rows[i].text;
    }
  }
  // A long project name on the default page shrinks with the revision beside it.
  TitleBlockTexts long_name = kBuckling;
  long_name.project_name.clear();
  for (int i = 0; i < 130; ++i) long_name.project_name += i % 6 == 5 ? ' ' : 'x';
  const std::vector<Written> written = title_block(1200, long_name);
  ASSERT_EQ(written.size(), 6u);
  EXPECT_EQ(written[0].size, 13.78);
  EXPECT_EQ(written[4].size, 9.18);
}

TEST(TitleBlock, BelowTheSmallestSizeNoNumberIsCutAndTheAnalysisKeepsItsNumbers) {
  for (const TitleBlockTexts* texts : {&kBuckling, &kSecondOrder}) {
    const std::vector<std::string> given = {texts->project_name, texts->title,         texts->units_line,
                                            texts->notes_line,   texts->revision_line, texts->analysis_line};
    for (double width = 240; width <= 420; width += 4) {
      const std::vector<Written> written = title_block(width, *texts);
      ASSERT_EQ(written.size(), 6u);
      for (std::size_t i = 0; i < written.size(); ++i) {
        const std::string where = std::to_string(static_cast<int>(width)) + " px: " + written[i].text;
        EXPECT_GE(written[i].size, kSmallestFontSize) << where;
        EXPECT_LE(text_width(written[i].text, written[i].size), width - 100.0 + 0.005) << where;
        if (written[i].text != given[i]) {
          ASSERT_TRUE(written[i].text.ends_with("…")) << where;
          EXPECT_TRUE(cut_between_numbers(written[i].text, given[i])) << where;
        }
      }
      // The analysis line loses no number while the title beside it can give room: on the narrowest
      // page the title is "…" and the line keeps its factor or its iteration count.
      const std::string& analysis = written[5].text;
      EXPECT_TRUE(analysis.starts_with("Elastic buckling mode 1, α_cr = 415.7") ||
                  analysis.starts_with("Second-order (P-Δ/P-δ), 4 iterations"))
          << width << " px: " << analysis;
      if (analysis != texts->analysis_line) {
        EXPECT_EQ(written[1].text, "…") << width << " px";
      }
      EXPECT_EQ(written[4].text, "Model revision 27") << width << " px";
    }
  }
}

// The example's combination 2 drawn second-order, its analysis line naming the analysis only.
TitleBlockTexts combination_two() {
  TitleBlockTexts texts = kSecondOrder;
  texts.title = "Load combination 2 ULS wind";
  texts.analysis_line = "Second-order (P-Δ/P-δ), 3 iterations, 4 parts per member";
  texts.analysis_kept = 0;
  return texts;
}

TEST(TitleBlock, BelowTheSmallestSizeTheTitleKeepsItsIdAndTheBucklingFactorStaysWhole) {
  struct Case {
    const char* what;
    double width;
    TitleBlockTexts texts;
    std::string title;
    std::string analysis;
  };
  const std::vector<Case> cases = {
      {"240 px: the id takes the room of the iteration count", 240, combination_two(), "Load combination 2…",
       "Second-order (P…"},
      {"300 px", 300, combination_two(), "Load combination 2…", "Second-order (P-Δ/P-δ), 3 iteration…"},
      {"333 px: the clause gives way to the id", 333, combination_two(), "Load combination 2…",
       "Second-order (P-Δ/P-δ), 3 iterations, 4 parts p…"},
      {"360 px", 360, combination_two(), "Load combination 2…",
       "Second-order (P-Δ/P-δ), 3 iterations, 4 parts per mem…"},
      {"buckling, 240 px: no room for the id beside the factor", 240, kBuckling, "L…",
       "Elastic buckling mode 1, α_cr = 415.7"},
      {"buckling, 276 px: the id beside the factor", 276, kBuckling, "Load case 1…",
       "Elastic buckling mode 1, α_cr = 415.7"},
  };
  for (const Case& c : cases) {
    const std::vector<Written> written = title_block(c.width, c.texts);
    ASSERT_EQ(written.size(), 6u);
    EXPECT_EQ(written[1].text, c.title) << c.what;
    EXPECT_EQ(written[5].text, c.analysis) << c.what;
    EXPECT_EQ(written[1].size, 6.0) << c.what;
    EXPECT_EQ(written[5].size, 6.0) << c.what;
  }
}

// The title and analysis texts of the drawing's title block.
std::pair<Written, Written> title_row(const std::string& svg) {
  const std::vector<Written> written = written_texts(testing::group_text(svg, "title-block"));
  if (written.size() != 6) return {};
  return {written[1], written[5]};
}

TEST(TitleBlock, TheDrawnCaseOrCombinationKeepsItsIdAtEveryWidth) {
  core::Model model = testing::portal_frame();
  model.load_combinations[2] = core::LoadCombination{2, "ULS wind", "", {{1, 1.35}}, 0.0};
  const auto second_order = analysis::analyze_static(model, {}, {2}, core::AnalysisOrder::SecondOrder);
  ASSERT_TRUE(second_order.has_value());
  const analysis::CaseResult& combination = second_order->combination_results.at(2);
  ASSERT_TRUE(combination.second_order.has_value());
  const analysis::CaseResult first_order = testing::static_result(model);
  const core::Model column = testing::compressed_column();
  const auto buckling = analysis::analyze_buckling(column, analysis::ResultSourceKind::LoadCase, 1, 1);
  ASSERT_TRUE(buckling.has_value());
  ASSERT_FALSE(buckling->modes.empty());
  for (double width = 240; width <= 420; width += 1) {
    DrawingOptions options;
    options.project_name = "Steel portal frame";
    options.width = width;
    options.height = 300;
    options.force_diagram = InternalForce::M;
    options.title = "Load combination 2 ULS wind";
    const auto [title, analysis] = title_row(draw_model_svg(model, &combination, {}, options));
    EXPECT_TRUE(title.text.starts_with("Load combination 2")) << width << " px: " << title.text;
    EXPECT_TRUE(analysis.text.starts_with("Second-order")) << width << " px: " << analysis.text;
    options.title = "Load case 1 Dead";
    const auto [case_title, case_analysis] = title_row(draw_model_svg(model, &first_order, {}, options));
    EXPECT_TRUE(case_title.text.starts_with("Load case 1")) << width << " px: " << case_title.text;
    // Beside a buckling factor, which stays whole, the id stands wherever the two fit the row at 6 px.
    const auto [mode_title, factor] = title_row(draw_buckling_mode_svg(column, *buckling, 0, {}, options));
    EXPECT_TRUE(factor.text.starts_with("Elastic buckling mode 1, α_cr = ") && !factor.text.ends_with("…"))
        << width << " px: " << factor.text;
    const bool id_fits = text_width("Load case 1…", 6.0) + 10.0 + text_width(factor.text, 6.0) <= width - 100.0;
    if (id_fits) {
      EXPECT_TRUE(mode_title.text.starts_with("Load case 1")) << width << " px: " << mode_title.text;
    }
  }
}

}  // namespace
}  // namespace corvalith::drawing

// Drawing and rendering a 20-storey, 5-bay frame with its M diagram and loads:
// the SVG text alone, and the PNG at scale 2 (as the report's figures are made);
// and drawing large frames on small pages, where most labels must move.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/drawing/png_rendering.hpp"
#include "generated_frame.hpp"

namespace {

namespace core = corvalith::core;
namespace drawing = corvalith::drawing;

struct LoadedFrame {
  core::Model model;
  corvalith::analysis::CaseResult result;
};

LoadedFrame analysed(core::Model model) {
  auto results = corvalith::analysis::analyze_static(model, {1}, {}, core::AnalysisOrder::FirstOrder);
  if (!results) {
    std::cerr << corvalith::analysis::fmt_analysis_error(results.error()) << '\n';
    std::abort();
  }
  return {std::move(model), results->results.at(1)};
}

LoadedFrame loaded_frame() {
  corvalith::bench::GeneratedFrame frame = corvalith::bench::generated_frame(5, 20, {0.02, 4e-4, 0.015, 3e-4});
  corvalith::bench::add_floor_and_sway_case(frame, 20e3, 15e3);
  frame.model.load_cases[1].name = "Dead and wind";
  return analysed(std::move(frame.model));
}

drawing::DrawingOptions m_diagram() {
  drawing::DrawingOptions options;
  options.load_case = 1;
  options.force_diagram = drawing::InternalForce::M;
  options.project_name = "Benchmark frame";
  options.title = "Load case 1 Dead and wind";
  return options;
}

void draw_repeatedly(benchmark::State& state, const LoadedFrame& frame, const drawing::DrawingOptions& options) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string svg = drawing::draw_model_svg(frame.model, &frame.result, {}, options);
    bytes = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["members"] = static_cast<double>(frame.model.members.size());
  state.counters["svg_bytes"] = static_cast<double>(bytes);
}

void BM_DrawModelSvg(benchmark::State& state) {
  const LoadedFrame frame = loaded_frame();
  const drawing::DrawingOptions options = m_diagram();
  draw_repeatedly(state, frame, options);
}
BENCHMARK(BM_DrawModelSvg)->Unit(benchmark::kMillisecond);

void BM_RenderSvgToPngScale2(benchmark::State& state) {
  const LoadedFrame frame = loaded_frame();
  const std::string svg = drawing::draw_model_svg(frame.model, &frame.result, {}, m_diagram());
  const drawing::PngRenderOptions options = drawing::png_render_options();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto image = drawing::render_svg_to_png(options, svg, 2.0F);
    if (!image) {
      std::cerr << image.error() << '\n';
      std::abort();
    }
    bytes = image->bytes.size();
    benchmark::DoNotOptimize(image->bytes.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderSvgToPngScale2)->Unit(benchmark::kMillisecond);

// A frame of 6 m bays and 3.5 m storeys, 2.5 kN/m on every beam and 8 kN sideways at every storey,
// with its M diagram and reactions on a small page: the page draws it so small that nearly every
// label moves, and each moved label looks for room among the thousands placed before it.
void BM_DrawOnSmallPage(benchmark::State& state, std::size_t bays, std::size_t storeys, double width, double height) {
  corvalith::bench::GeneratedFrame generated =
      corvalith::bench::generated_frame(bays, storeys, {5.38e-3, 3.692e-5, 5.38e-3, 3.692e-5});
  corvalith::bench::add_floor_and_sway_case(generated, 2.5e3, 8e3);
  const LoadedFrame frame = analysed(std::move(generated.model));
  drawing::DrawingOptions options = m_diagram();
  options.reactions = true;
  options.width = width;
  options.height = height;
  draw_repeatedly(state, frame, options);
}
BENCHMARK_CAPTURE(BM_DrawOnSmallPage, bays8000_240x200, 8000, 1, 240.0, 200.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawOnSmallPage, bays4000_240x200, 4000, 1, 240.0, 200.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawOnSmallPage, bays8000_default_page, 8000, 1, 1200.0, 850.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawOnSmallPage, grid40x40_600x400, 40, 40, 600.0, 400.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Writing the whole report, with figures and a buckling chapter, of a
// 10-storey, 4-bay frame: the analyses are done once beforehand, the benchmark
// measures the report writer (chapters, drawings, PNG rendering, zip package).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <vector>

#include "corvalith/analysis/buckling_analysis.hpp"
#include "corvalith/analysis/static_analysis.hpp"
#include "corvalith/report/report.hpp"
#include "generated_frame.hpp"

namespace {

using corvalith::core::Id;

// Everything the report writer takes as input, kept together so that one object owns the model and
// both sets of results while the timed loop runs.
struct AnalysedFrame {
  corvalith::core::Model model;
  corvalith::analysis::AnalysisResults results;
  std::vector<corvalith::analysis::BucklingResult> buckling;
};

// Builds the frame, gives it two load cases and a combination, then runs the static and buckling
// analyses on that same model. It has no benchmark state to report an error through, so a failed
// analysis ends the process.
AnalysedFrame analysed_frame() {
  const corvalith::bench::FrameSections sections{1.125e-2, 2.52e-4, 8.446e-3, 2.313e-4};
  corvalith::bench::GeneratedFrame frame = corvalith::bench::generated_frame(4, 10, sections);
  corvalith::core::Model& model = frame.model;
  corvalith::core::LoadCase gravity;
  gravity.id = 1;
  gravity.name = "Dead";
  model.load_cases[1] = gravity;
  corvalith::core::LoadCase wind;
  wind.id = 2;
  wind.name = "Wind";
  model.load_cases[2] = wind;
  // One counter numbers both kinds of load: the 4 x 10 beams take ids 1 to 40, and the storey
  // loads carry on from 41 to 50.
  Id load = 1;
  for (const Id beam : frame.beams) {
    model.member_loads[load] = corvalith::core::MemberLoad{load, 1, beam, corvalith::core::CoordinateSystem::Global,
                                                           corvalith::core::UniformLoad{0.0, -20e3}};
    ++load;
  }
  for (std::size_t level = 1; level <= frame.storeys; ++level) {
    model.nodal_loads[load] = corvalith::core::NodalLoad{load, 2, frame.node_id(0, level), 10e3, 0.0, 0.0};
    ++load;
  }
  // Factors are paired with case ids: 1.35 x 20 = 27 kN/m down on each beam, with 1.5 x 10 = 15 kN
  // sideways at each storey.
  model.load_combinations[1] = corvalith::core::LoadCombination{1, "ULS", "", {{1, 1.35}, {2, 1.5}}, 0.0};

  AnalysedFrame analysed;
  auto results = corvalith::analysis::analyze_static(model, {1, 2}, {1}, corvalith::core::AnalysisOrder::FirstOrder);
  if (!results) {
    std::cerr << "the benchmark frame cannot be analysed\n";
    std::exit(1);
  }
  analysed.results = std::move(*results);
  // The kind is needed beside the id, because load case 1 and combination 1 share the number.
  // Results are stored in this order.
  for (const auto& [kind, id] : {std::pair{corvalith::analysis::ResultSourceKind::LoadCase, Id{1}},
                                 std::pair{corvalith::analysis::ResultSourceKind::LoadCase, Id{2}},
                                 std::pair{corvalith::analysis::ResultSourceKind::LoadCombination, Id{1}}}) {
    auto buckling = corvalith::analysis::analyze_buckling(model, kind, id, 3);
    if (!buckling) {
      std::cerr << "the benchmark frame's buckling analysis failed\n";
      std::exit(1);
    }
    analysed.buckling.push_back(std::move(*buckling));
  }
  // The model is moved only now, since both analyses above read it through this reference into the
  // frame.
  analysed.model = std::move(model);
  return analysed;
}

void BM_ReportWithFiguresAndBuckling(benchmark::State& state) {
  const AnalysedFrame frame = analysed_frame();
  const corvalith::core::UnitSettings units;
  const corvalith::report::ReportData data{frame.model, units, frame.results, frame.buckling};
  corvalith::report::ReportOptions options;
  options.title = "Ten storeys, four bays";
  options.figures = true;
  // Holds the size of the last package written, and stays 0 if the first attempt fails.
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto package = corvalith::report::render_report_docx(data, options);
    if (!package) {
      state.SkipWithError("the report failed");
      break;
    }
    bytes = package->size();
    // Keeps the compiler from dropping the package as an unused result.
    benchmark::DoNotOptimize(package->data());
  }
  state.counters["package_bytes"] = static_cast<double>(bytes);
  state.counters["members"] = static_cast<double>(frame.model.members.size());
}
BENCHMARK(BM_ReportWithFiguresAndBuckling)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The groups a drawing is made of; each appends one SVG group to the writer.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/units.hpp"
#include "corvalith/drawing/drawing_options.hpp"
#include "drawing_frame.hpp"
#include "page_texts.hpp"
#include "svg_writer.hpp"

namespace corvalith::drawing {

/// The "structure" group: members, releases, supports, springs, nodes and labels (the texts into `texts`).
void write_structure_group(SvgWriter& writer, PageTexts& texts, const core::Model& model,
                           const DrawingTransform& transform, const Palette& palette, bool labels);

/// Five ground strokes from points along `from`–`to`, each 5 px back along `along` and 6 px out along `away`.
void write_support_hatching(const StrokeStyle& style, SvgWriter& writer, Point from, Point to, Point along, Point away);

/// The "loads" group of one load case, its labels into `texts`; may add the note "Self-weight included".
void write_loads_group(SvgWriter& writer, PageTexts& texts, const core::Model& model, core::Id load_case,
                       const DrawingTransform& transform, const core::UnitSettings& units, const Palette& palette,
                       std::vector<std::string>& notes);

/// The force reference Fref (N) and moment reference Mref (N·m) below which a value counts as zero.
struct ReferenceMagnitudes {
  double force = 0.0;
  double moment = 0.0;
};

/// The reference magnitudes of a result.
ReferenceMagnitudes result_reference_magnitudes(const analysis::CaseResult& result);

/// The chosen diagram of a member.
const fem::PiecewisePolynomial& diagram_of(const analysis::MemberDiagrams& diagrams, InternalForce force);

/// The larger of |smallest| and |largest| value of a diagram, NaN ignored.
double member_diagram_magnitude(const fem::PiecewisePolynomial& diagram);

/// The largest finite magnitude of the chosen diagram over every member; 0 when none counts.
double largest_diagram_ordinate(const analysis::CaseResult& result, InternalForce force);

/// The largest finite station displacement over 25 stations per member, or `start` when that is larger.
double largest_station_displacement(const analysis::ResultMap<analysis::MemberResult>& members, double start);

/// The dashed deformed shape of every member, its displacements multiplied by `scale`.
void write_result_layer_group(SvgWriter& writer, std::string_view group_id,
                              const analysis::ResultMap<analysis::MemberResult>& members,
                              const DrawingTransform& transform, const Palette& palette, double scale);

/// The "diagram" group of one internal force, its largest ordinate drawn `height` metres; false when it is zero.
/// Its value labels are placed by their own rule (diagram_labels.hpp), a moved one above `texts.moved_bottom()`,
/// and kept in `texts`, so that no text moved later covers them.
bool write_diagram_group(SvgWriter& writer, PageTexts& texts, const analysis::CaseResult& result, InternalForce force,
                         const DrawingTransform& transform, const core::UnitSettings& units, const Palette& palette,
                         double height, const ReferenceMagnitudes& references);

/// The "reactions" group: arrows and arcs of the reactions above the zero threshold, their values into `texts`.
void write_reactions_group(SvgWriter& writer, PageTexts& texts, const analysis::CaseResult& result,
                           const core::Model& model, const DrawingTransform& transform, const core::UnitSettings& units,
                           const Palette& palette, const ReferenceMagnitudes& references);

}  // namespace corvalith::drawing

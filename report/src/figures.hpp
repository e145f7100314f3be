// The pictures of the report: a drawing sized for the page,
// rendered to PNG at twice its size, stored as PNG and SVG, placed inline and
// captioned "Figure {k}. {caption}".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvalith/analysis/results.hpp"
#include "corvalith/core/expected.hpp"
#include "corvalith/drawing/drawing_options.hpp"
#include "corvalith/report/report_error.hpp"
#include "docx/body.hpp"
#include "report_context.hpp"

namespace corvalith::report {

/// The base options with the report's width, height, theme and project name.
drawing::DrawingOptions report_drawing_options(const ReportContext& context, const drawing::DrawingOptions& base);

/// The page height of a report figure (px) for the model's extent: 320 ..= 640.
double report_figure_height(const core::Model& model, bool title_block);

/// With figures on, draws the model with the result (or none) and embeds it with the caption.
core::Expected<void, ReportError> result_figure(const ReportContext& context, DocumentBody& body, ReportMedia& media,
                                                const analysis::CaseResult* result, const drawing::DrawingOptions& base,
                                                std::string_view caption);

/// With figures on, draws the bare model and embeds it without a caption.
core::Expected<void, ReportError> cover_figure(const ReportContext& context, DocumentBody& body, ReportMedia& media,
                                               const drawing::DrawingOptions& base);

/// Renders, stores and places one drawing; a render failure is "drawing {n}: {text}".
core::Expected<void, ReportError> embed_figure(ReportMedia& media, DocumentBody& body, std::string_view svg,
                                               std::optional<std::string_view> caption);

/// Writes the inline picture paragraph and, with a caption text, the caption paragraph.
void figure_paragraph(DocumentBody& body, std::string_view png_id, std::string_view svg_id,
                      std::optional<std::string_view> caption, float aspect_ratio);

}  // namespace corvalith::report

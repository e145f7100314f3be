// Report figures: sizing, rendering, storing and placing one drawing.
#include "figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "corvalith/core/model_geometry.hpp"
#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/drawing/png_rendering.hpp"

namespace corvalith::report {
namespace {

// Turns a model into a picture in the report body. The figure functions size the options, draw an
// SVG and pass it to embed_figure, which renders a PNG, stores both files in the media list and
// has figure_paragraph write the markup that refers to them by id. The media list and the counters
// in media and body carry the numbering from one figure to the next, so figures must be embedded
// in reading order.
constexpr double kFigureWidthPx = 900.0;
// The text width 9638 dxa in EMU (635 per dxa): 17 cm.
constexpr std::int64_t kPictureWidthEmu = 6120130;
// 0.7 × the width, for a picture whose aspect ratio is unusable.
constexpr std::int64_t kFallbackHeightEmu = 4284091;
// Affects the PNG's pixel density only: the placed width is fixed and the height comes from a
// ratio, so the scale cancels out.
constexpr float kRenderScale = 2.0F;

}  // namespace

double report_figure_height(const core::Model& model, bool title_block) {
  const std::optional<core::BoundingBox> box = core::model_bounding_box(model);
  // A model without a bounding box gets the tallest figure.
  if (!box) return 640.0;
  const double w = box->max_x - box->min_x;
  const double h = box->max_y - box->min_y;
  // The floor keeps the divisor below above zero when all nodes coincide.
  const double l = std::max(std::fmax(w, h), 1e-6);  // fmax ignores a NaN side
  // Each side counts as at least 5% of the longer one, plus a 30% margin, so a straight beam still
  // gets some height. For w = 20 and h = 2: (2 + 6) × 820 / (20 + 6) + 80 ≈ 332, or about 426 with
  // the title block.
  double height = (std::max(h, 0.05 * l) + 0.3 * l) * 820.0 / (std::max(w, 0.05 * l) + 0.3 * l) + 80.0;
  if (title_block) height += 94.0;
  // Must come before the clamp, which would let a NaN through.
  if (!std::isfinite(height)) return 640.0;
  return std::clamp(height, 320.0, 640.0);
}

// Overrides five settings at most by plain assignment and keeps the rest of the base, including
// title_block, which feeds into the height.
drawing::DrawingOptions report_drawing_options(const ReportContext& context, const drawing::DrawingOptions& base) {
  drawing::DrawingOptions options = base;
  options.width = kFigureWidthPx;
  options.theme = context.theme;
  options.project_name = context.title;
  options.height = report_figure_height(context.model, base.title_block);
  return options;
}

core::Expected<void, ReportError> result_figure(const ReportContext& context, DocumentBody& body, ReportMedia& media,
                                                const analysis::CaseResult* result, const drawing::DrawingOptions& base,
                                                std::string_view caption) {
  // Switched-off figures count as success and leave body, media and numbering untouched.
  if (!context.figures) return {};
  const std::string svg =
      drawing::draw_model_svg(context.model, result, context.units, report_drawing_options(context, base));
  return embed_figure(media, body, svg, caption);
}

core::Expected<void, ReportError> cover_figure(const ReportContext& context, DocumentBody& body, ReportMedia& media,
                                               const drawing::DrawingOptions& base) {
  if (!context.figures) return {};
  const std::string svg =
      drawing::draw_model_svg(context.model, nullptr, context.units, report_drawing_options(context, base));
  return embed_figure(media, body, svg, std::nullopt);
}

core::Expected<void, ReportError> embed_figure(ReportMedia& media, DocumentBody& body, std::string_view svg,
                                               std::optional<std::string_view> caption) {
  // Every figure stores two files, so four files make this drawing 3. This holds only while files
  // are added in pairs.
  const std::size_t n = media.files.size() / 2 + 1;
  // Rendering comes before any change to media or body, so a failure leaves both as they were.
  auto image = drawing::render_svg_to_png(media.render_options, svg, kRenderScale);
  if (!image) {
    return core::unexpected(
        ReportError{ReportError::Drawing{"drawing " + std::to_string(n) + ": " + std::move(image).error()}});
  }
  // A zero width gives an infinite or NaN ratio here, which figure_paragraph replaces with the
  // fallback height.
  const float aspect = image->size.height / image->size.width;
  const std::string number = std::to_string(n);
  media.files.push_back(
      MediaFile{"figure" + number + ".png", "rIdPng" + number, std::string(image->bytes.begin(), image->bytes.end())});
  media.files.push_back(MediaFile{"figure" + number + ".svg", "rIdSvg" + number, std::string(svg)});
  std::optional<std::string> caption_text;
  // Captions have their own counter because the cover has none: after a cover, drawing 2 is
  // captioned "Figure 1".
  if (caption) {
    ++media.captioned_figures;
    caption_text = "Figure " + std::to_string(media.captioned_figures) + ". " + std::string(*caption);
  }
  figure_paragraph(body, "rIdPng" + number, "rIdSvg" + number, caption_text, aspect);
  return {};
}

void figure_paragraph(DocumentBody& body, std::string_view png_id, std::string_view svg_id,
                      std::optional<std::string_view> caption, float aspect_ratio) {
  // Incremented before use, so ids start at 1 and stay unique within the body.
  const std::string d = std::to_string(++body.drawing_count);
  // A ratio of 0.5 gives 3060065 EMU. NaN fails the first comparison and takes the fallback.
  const std::int64_t cy = aspect_ratio > 0.0F && std::isfinite(aspect_ratio)
                              ? std::llround(static_cast<double>(aspect_ratio) * static_cast<double>(kPictureWidthEmu))
                              : kFallbackHeightEmu;
  const std::string cx = std::to_string(kPictureWidthEmu);
  const std::string cy_text = std::to_string(cy);
  std::string& x = body.xml;
  x += "<w:p><w:pPr><w:pStyle w:val=\"Figure\"/></w:pPr><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" "
       "distL=\"0\" distR=\"0\"><wp:extent cx=\"";
  x += cx + "\" cy=\"" + cy_text + "\"/><wp:docPr id=\"" + d + "\" name=\"Figure " + d + "\"/>";
  x += "<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic>"
       "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
       "<pic:cNvPr id=\"";
  x += d + "\" name=\"figure" + d + ".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"";
  x += png_id;
  // Readers that know this extension show the SVG; others ignore it and show the PNG embedded
  // above.
  x += "\"><a:extLst><a:ext uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\"><asvg:svgBlip "
       "xmlns:asvg=\"http://schemas.microsoft.com/office/drawing/2016/SVG/main\" r:embed=\"";
  x += svg_id;
  x += "\"/></a:ext></a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
       "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"";
  // The shape repeats the size of the inline extent, and the two must agree.
  x += cx + "\" cy=\"" + cy_text + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>";
  x += "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  if (caption) styled_paragraph(body, "Caption", *caption);
}

}  // namespace corvalith::report

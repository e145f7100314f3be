// Reading the drawings' SVG subset: svg, g, rect, line, polyline, polygon,
// circle and text with paint attributes, without transforms or styles.
#include "svg_scene.hpp"

#include <pugixml.hpp>

#include <fmt/format.h>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvalith::drawing {
namespace {

using Failure = core::Unexpected<std::string>;

// Must name the same attributes as the branches of read_paint, which reports success without
// storing anything for a name it does not know.
constexpr std::string_view kPaintAttributes[] = {"fill",           "stroke",          "stroke-width",
                                                 "stroke-linecap", "stroke-linejoin", "stroke-dasharray"};

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Shared by the readers, so that a refused value is reported with its attribute's name.
Failure invalid_value(const pugi::xml_attribute& attribute) {
  return core::unexpected(fmt::format("invalid value `{}` of attribute `{}`", attribute.value(), attribute.name()));
}

// A list of numbers separated by white space and/or commas.
std::optional<std::vector<double>> number_list(std::string_view text) {
  // Empty or blank text gives an empty list, not a failure; callers that need numbers check the
  // size themselves.
  std::vector<double> numbers;
  const char* p = text.data();
  const char* end = p + text.size();
  while (true) {
    while (p < end && (is_space(*p) || *p == ',')) ++p;
    if (p == end) break;
    double value = 0.0;
    const auto [next, ec] = std::from_chars(p, end, value);
    // from_chars accepts "inf" and "nan", so finiteness is tested separately. It ignores the
    // locale, so the decimal sign is a point on every system.
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    numbers.push_back(value);
    p = next;
    // A number must be followed by a separator or the end: "1 2,3" gives three numbers, while
    // "1-2" and "10px" are refused.
    if (p < end && !is_space(*p) && *p != ',') return std::nullopt;
  }
  return numbers;
}

// Reads exactly one number and fails on anything left over.
std::optional<double> number(std::string_view text, bool px_allowed) {
  text = trimmed(text);
  // The suffix must touch the number: "12px" gives 12, but "12 px" leaves a trailing blank, which
  // the end check refuses.
  if (px_allowed && text.ends_with("px")) text.remove_suffix(2);
  double value = 0.0;
  const auto [next, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || next != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "none", "#rgb" or "#rrggbb".
std::optional<std::optional<SceneColour>> colour(std::string_view text) {
  text = trimmed(text);
  // The outer optional says whether the text was understood and the inner one whether there is a
  // colour, so "none" is a success holding an empty value.
  if (text == "none") return std::optional<SceneColour>{};
  // Also bounds the digits at three or six, which is what the array below holds.
  if (text.size() != 4 && text.size() != 7) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  int digits[6];
  const std::size_t count = text.size() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    digits[i] = hex_digit(text[i + 1]);
    if (digits[i] < 0) return std::nullopt;
  }
  const auto channel = [&](std::size_t i) {
    // One digit stands for itself doubled, as 8 * 17 = 136 = 0x88. "#f80" thus gives 255, 136 and
    // 0, or 1, 0.533 and 0 after the division.
    const int value = count == 3 ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
    return value / 255.0;
  };
  return std::optional<SceneColour>{SceneColour{channel(0), channel(1), channel(2)}};
}

// Overwrites the one field the attribute names, so absent attributes keep the defaults of
// ScenePaint.
core::Expected<void, std::string> read_paint(const pugi::xml_attribute& a, ScenePaint& paint) {
  const std::string_view name = a.name();
  const std::string_view value = a.value();
  if (name == "fill" || name == "stroke") {
    const auto c = colour(value);
    if (!c) return invalid_value(a);
    (name == "fill" ? paint.fill : paint.stroke) = *c;
  } else if (name == "stroke-width") {
    const auto w = number(value, true);
    if (!w || *w < 0.0) return invalid_value(a);
    paint.stroke_width = *w;
  } else if (name == "stroke-linecap") {
    const std::string_view v = trimmed(value);
    if (v == "butt")
      paint.cap = LineCap::Butt;
    else if (v == "round")
      paint.cap = LineCap::Round;
    else if (v == "square")
      paint.cap = LineCap::Square;
    else
      return invalid_value(a);
  } else if (name == "stroke-linejoin") {
    const std::string_view v = trimmed(value);
    if (v == "miter")
      paint.join = LineJoin::Miter;
    else if (v == "round")
      paint.join = LineJoin::Round;
    else if (v == "bevel")
      paint.join = LineJoin::Bevel;
    else
      return invalid_value(a);
  } else if (name == "stroke-dasharray") {
    // Tested before the list, as number_list would refuse the word.
    if (trimmed(value) == "none") {
      paint.dashes.clear();
    } else {
      const auto dashes = number_list(value);
      if (!dashes || dashes->empty() || std::any_of(dashes->begin(), dashes->end(), [](double d) { return d < 0.0; })) {
        return invalid_value(a);
      }
      // Copied rather than moved, because `dashes` is read again for the repetition: "4 2 1"
      // becomes 4 2 1 4 2 1.
      paint.dashes = *dashes;
      // An odd list repeats to an even one, as SVG says.
      if (paint.dashes.size() % 2 == 1) paint.dashes.insert(paint.dashes.end(), dashes->begin(), dashes->end());
    }
  }
  return {};
}

bool is_paint_attribute(std::string_view name) {
  return std::find(std::begin(kPaintAttributes), std::end(kPaintAttributes), name) != std::end(kPaintAttributes);
}

// White space as SVG renders it by default: line feeds removed, tabs as blanks, runs collapsed, ends trimmed.
std::string rendered_text(std::string_view raw) {
  std::string text;
  for (const char c : raw) {
    // A line break leaves no blank behind: "a", break, "b" becomes "ab", whereas blanks around the
    // break collapse to one.
    if (c == '\n' || c == '\r') continue;
    const char d = c == '\t' ? ' ' : c;
    // Skipping blanks while the text is empty trims the front, and at most one blank can be left
    // at the end for the step after the loop.
    if (d == ' ' && (text.empty() || text.back() == ' ')) continue;
    text += d;
  }
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What read_shape accepts for one element. With `paint` false, as for text, the general paint
// attributes are refused and the element's own cases in read_shape apply.
struct ElementRule {
  std::string_view name;
  ShapeKind kind;
  std::vector<std::string_view> geometry;  // the attributes that give its coordinates, in order
  bool paint;
};

// The order of the geometry names fixes the order of SceneShape::coordinates, so changing it here
// changes what a reader of the shapes sees.
const std::vector<ElementRule>& shape_rules() {
  static const std::vector<ElementRule> rules = {
      {"line", ShapeKind::Line, {"x1", "y1", "x2", "y2"}, true},
      {"polyline", ShapeKind::Polyline, {"points"}, true},
      {"polygon", ShapeKind::Polygon, {"points"}, true},
      {"rect", ShapeKind::Rect, {"x", "y", "width", "height"}, true},
      {"circle", ShapeKind::Circle, {"cx", "cy", "r"}, true},
      {"text", ShapeKind::Text, {"x", "y"}, false},
  };
  return rules;
}

Failure unsupported_attribute(const pugi::xml_attribute& a, std::string_view element) {
  return core::unexpected(fmt::format("unsupported attribute `{}` on `{}`", a.name(), element));
}

// Sorts each attribute into geometry, paint or text properties and fails on the first that fits
// none, so an unknown attribute cannot be dropped unnoticed.
core::Expected<SceneShape, std::string> read_shape(const pugi::xml_node& node, const ElementRule& rule) {
  SceneShape shape;
  shape.kind = rule.kind;
  // A single geometry name means a "points" list of any length, which replaces the vector.
  // Otherwise there is one slot per name, preset to zero, so a missing attribute reads as 0: a
  // line without x1 starts at x = 0.
  std::vector<double> geometry(rule.geometry.size() == 1 ? 0 : rule.geometry.size(), 0.0);
  for (const pugi::xml_attribute& a : node.attributes()) {
    const std::string_view name = a.name();
    const auto slot = std::find(rule.geometry.begin(), rule.geometry.end(), name);
    if (slot != rule.geometry.end()) {
      if (name == "points") {
        auto points = number_list(a.value());
        // The list holds x y pairs, so an odd count is refused. An empty list passes and gives a
        // shape without points.
        if (!points || points->size() % 2 != 0) return invalid_value(a);
        geometry = std::move(*points);
      } else {
        const auto value = number(a.value(), true);
        if (!value) return invalid_value(a);
        // The position of the name in the rule is the index of its coordinate, whatever order the
        // attributes have in the file.
        geometry[static_cast<std::size_t>(slot - rule.geometry.begin())] = *value;
      }
    } else if (rule.paint && is_paint_attribute(name)) {
      CORVALITH_TRY_VOID(read_paint(a, shape.paint));
    } else if (rule.kind == ShapeKind::Text && name == "fill") {
      CORVALITH_TRY_VOID(read_paint(a, shape.paint));
    } else if (rule.kind == ShapeKind::Text && name == "font-size") {
      const auto size = number(a.value(), true);
      if (!size || *size <= 0.0) return invalid_value(a);
      shape.font_size = *size;
    } else if (rule.kind == ShapeKind::Text && name == "text-anchor") {
      const std::string_view v = trimmed(a.value());
      if (v == "start")
        shape.anchor = SceneAnchor::Start;
      else if (v == "middle")
        shape.anchor = SceneAnchor::Middle;
      else if (v == "end")
        shape.anchor = SceneAnchor::End;
      else
        return invalid_value(a);
    } else {
      return unsupported_attribute(a, rule.name);
    }
  }
  if (rule.kind == ShapeKind::Text) {
    // The text may be split over several nodes, for example by a CDATA section. The pieces are
    // joined first, so that white space collapses across their borders too.
    std::string raw;
    for (const pugi::xml_node& child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        raw += child.value();
      } else if (child.type() == pugi::node_element) {
        return core::unexpected(fmt::format("unsupported element `{}` inside `text`", child.name()));
      }
    }
    shape.text = rendered_text(raw);
  } else if (node.first_child().type() == pugi::node_element) {
    return core::unexpected(fmt::format("unsupported element `{}` inside `{}`", node.first_child().name(), rule.name));
  }
  shape.coordinates = std::move(geometry);
  return shape;
}

// Appends shapes in document order, depth first, which is the order of painting. On failure the
// scene may already hold some shapes; parse_svg_scene then returns the error instead of the scene.
core::Expected<void, std::string> read_children(const pugi::xml_node& parent, SvgScene& scene) {
  for (const pugi::xml_node& node : parent.children()) {
    // Passes over character data between elements, which SVG does not render there.
    if (node.type() != pugi::node_element) continue;
    const std::string_view name = node.name();
    if (name == "g") {
      for (const pugi::xml_attribute& a : node.attributes()) {
        // Groups may carry nothing but an id. Their children therefore inherit no paint or
        // transform, and the nesting can be flattened without loss.
        if (std::string_view(a.name()) != "id") return unsupported_attribute(a, "g");
      }
      if (auto read = read_children(node, scene); !read) return read;
      continue;
    }
    const auto& rules = shape_rules();
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const ElementRule& r) { return r.name == name; });
    if (rule == rules.end()) return core::unexpected(fmt::format("unsupported element `{}`", name));
    CORVALITH_TRY(shape, read_shape(node, *rule));
    scene.shapes.push_back(std::move(shape));
  }
  return {};
}

}  // namespace

// Checks the root element first, then settles the page size and view box, and last reads the
// shapes through read_children and read_shape. The first failure ends the parse, so a caller gets
// either a complete scene or a message. The shapes keep copies of their texts and numbers and do
// not depend on the XML document, which ends with this call.
core::Expected<SvgScene, std::string> parse_svg_scene(std::string_view svg) {
  pugi::xml_document document;
  // The encoding is fixed to UTF-8 rather than detected from the bytes.
  const pugi::xml_parse_result parsed =
      document.load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    return core::unexpected(fmt::format("SVG parse error: {} at byte {}", parsed.description(), parsed.offset));
  }
  const pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != "svg") {
    return core::unexpected(fmt::format("the document element is `{}`, not `svg`", root.name()));
  }
  SvgScene scene;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::vector<double>> view_box;
  for (const pugi::xml_attribute& a : root.attributes()) {
    const std::string_view name = a.name();
    if (name == "width" || name == "height") {
      const auto value = number(a.value(), true);
      if (!value || *value <= 0.0) return invalid_value(a);
      (name == "width" ? width : height) = *value;
    } else if (name == "viewBox") {
      // Left, top, width and height. Both sizes must be positive, as they are divisors below.
      view_box = number_list(a.value());
      if (!view_box || view_box->size() != 4 || (*view_box)[2] <= 0.0 || (*view_box)[3] <= 0.0) {
        return invalid_value(a);
      }
    } else if (name != "xmlns" && name != "font-family") {
      return unsupported_attribute(a, "svg");
    }
  }
  // A missing width or height is taken from the view box, so either a view box or both sizes must
  // be given.
  if (!width) width = view_box ? std::optional<double>((*view_box)[2]) : std::nullopt;
  if (!height) height = view_box ? std::optional<double>((*view_box)[3]) : std::nullopt;
  if (!width || !height) return core::unexpected(std::string("the `svg` element declares no size"));
  scene.width = *width;
  scene.height = *height;
  if (view_box) {
    // The view box fills the page uniformly, centred (the SVG default "xMidYMid meet").
    const std::vector<double>& vb = *view_box;
    // A point maps to x * view_scale + view_dx. For a 200 by 100 page and the view box "10 0 50
    // 50" the scale is min(4, 2) = 2 and view_dx is (200 - 100) / 2 - 20 = 30, so x = 10 lands at
    // 50, the left edge of the centred square. Without a view box the defaults, scale 1 and no
    // offset, stay.
    scene.view_scale = std::min(scene.width / vb[2], scene.height / vb[3]);
    scene.view_dx = (scene.width - vb[2] * scene.view_scale) / 2.0 - vb[0] * scene.view_scale;
    scene.view_dy = (scene.height - vb[3] * scene.view_scale) / 2.0 - vb[1] * scene.view_scale;
  }
  CORVALITH_TRY_VOID(read_children(root, scene));
  return scene;
}

}  // namespace corvalith::drawing

// Placing the value labels of a diagram: largest magnitude first, a few fixed
// places to move to when the first one is taken, then drop.
#include "diagram_labels.hpp"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

#include "box_index.hpp"
#include "corvalith/core/utf8.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

// The label's text, as wide as the renderer sets it, and its box lie on the page.
bool on_page(Point at, std::string_view text, double width, double height, TextWidths& widths) {
  const TextBox box = label_box(at, text);
  if (!(box.left >= 0.0 && box.right <= width && box.top >= 0.0 && box.bottom <= height)) return false;
  // Most labels lie far from the edges: shaping is needed only near one.
  const auto within = [&](double half) { return at.x - half >= 0.0 && at.x + half <= width; };
  return within(text_width_bound(text, 10.0) / 2.0) || within(widths.text_width(text, 10.0) / 2.0);
}

// Where a label may go when its own place is taken, in the order tried: moved by
// its own width along the member (forward, then back), so that it stays beside
// the diagram point it names; then just beyond the axis on the side the diagram
// does not cover. A fixed short list keeps the drawing the same on every run.
std::array<std::optional<Point>, 3> alternatives(const DiagramLabel& label) {
  const double width = 6.0 * static_cast<double>(core::code_point_count(label.text));
  std::array<std::optional<Point>, 3> places;
  if (label.along != Point{0.0, 0.0}) {
    places[0] = label.at + width * label.along;
    places[1] = label.at - width * label.along;
  }
  if (label.ordinate != Point{0.0, 0.0}) {
    const Point away = -1.0 * label.ordinate;
    const Point p = label.axis + 10.0 * away;
    places[2] = Point{p.x, p.y + (away.y > 0.3 ? 6.0 : 0.0)};
  }
  return places;
}

}  // namespace

TextBox label_box(Point at, std::string_view text) {
  const double half = 3.0 * static_cast<double>(core::code_point_count(text));
  return {at.x - half, at.x + half, at.y - 10.0, at.y + 3.0};
}

// The labels contest their places by magnitude, not by member order: the
// governing value of a diagram must not lose its label to a smaller one drawn
// earlier. Equal magnitudes keep the member order. A label whose place is free
// keeps it exactly, so a drawing without contested places is drawn as proposed;
// a place off the page counts as taken, since a cut-off number reads as another.
// A beaten label whose text is already shown there (placed over its place, or
// proposed for the same place, as both members at a joint propose its moment) is
// dropped: that number is readable right there. Any other beaten label tries the
// fixed alternatives, each of which must be free, on the page and clear of the
// title block below the drawing. A label whose own place is free but in the title
// block keeps that place in the contest and is then moved out of the block as any
// text is, so that a value once shown there stays shown and no other label loses
// the place it had.
std::vector<std::optional<DiagramLabelPlace>> place_diagram_labels(const std::vector<DiagramLabel>& labels,
                                                                   PageTexts& texts, double page_width,
                                                                   double page_height) {
  std::vector<std::size_t> order(labels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return labels[a].magnitude > labels[b].magnitude; });

  std::vector<std::optional<DiagramLabelPlace>> placed(labels.size());
  BoxIndex taken(page_width, page_height);
  std::unordered_map<std::string_view, std::vector<std::size_t>> shown;  // labels placed, by text
  // Only a label whose box reaches below the top of the title block can lie in it.
  const auto clear_of_title_block = [&](Point at, std::string_view text) {
    return label_box(at, text).bottom <= texts.moved_bottom() ||
           texts.on_page(text_box_of_width(at, TextAnchor::Middle, texts.widths().set_width(text, 10.0), 10.0));
  };
  for (const std::size_t i : order) {
    const DiagramLabel& label = labels[i];
    const TextBox box = label_box(label.at, label.text);
    std::optional<DiagramLabelPlace> place;
    if (!taken.overlaps(box) && on_page(label.at, label.text, page_width, page_height, texts.widths())) {
      // A free place in the title block is held in the contest, so that every other label keeps the
      // place it had; the label itself then moves out of the block as any text does.
      place = DiagramLabelPlace{label.at, !clear_of_title_block(label.at, label.text)};
    } else {
      const auto same = shown.find(label.text);
      const bool repeated =
          same != shown.end() && std::any_of(same->second.begin(), same->second.end(), [&](std::size_t j) {
            return label_box(placed[j]->at, label.text).overlaps(box) ||
                   label_box(labels[j].at, label.text).overlaps(box);
          });
      // An alternative ends above the title block, and so clear of it.
      for (const std::optional<Point>& alternative : alternatives(label)) {
        if (repeated || !alternative) continue;
        if (on_page(*alternative, label.text, page_width, std::min(page_height, texts.moved_bottom()),
                    texts.widths()) &&
            !taken.overlaps(label_box(*alternative, label.text))) {
          place = DiagramLabelPlace{*alternative};
          break;
        }
      }
    }
    if (!place) continue;
    taken.insert(label_box(place->at, label.text));
    shown[label.text].push_back(i);
    placed[i] = place;
  }
  return placed;
}

}  // namespace corvalith::drawing

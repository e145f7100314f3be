// Placing the texts of a drawing: each at its own place while that lies on the page, else moved
// inward, and beside the texts in its way where it would cover one.
#include "page_texts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "box_index.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

// How far a moved text keeps from a text it makes way for.
constexpr double kClearance = 1.0;
// How much wider than the exact range a search region is, so that rounding never hides a box in it.
constexpr double kSearchMargin = 0.5;

TextBox shifted(const TextBox& box, double dx, double dy) {
  return {box.left + dx, box.right + dx, box.top + dy, box.bottom + dy};
}

// The shift that brings [low, high] within [least, most], or to `least` when it is longer than that.
double reach(double low, double high, double least, double most) {
  return std::max(std::min(low, most - (high - low)), least) - low;
}

// A moved text sliding along one axis from where it reached the page: the lane it slides in (its
// column or its row across the page) and the open range of shifts at which a box in that lane lies
// within kClearance of it.
struct Slide {
  TextBox from;
  bool vertical;
  TextBox lane;

  std::pair<double, double> blocked(const TextBox& o) const {
    if (vertical) return {o.top - kClearance - from.bottom, o.bottom + kClearance - from.top};
    return {o.left - kClearance - from.right, o.right + kClearance - from.left};
  }

  // Where a box must lie to block the shift.
  TextBox region(double shift) const {
    const double reach = kClearance + kSearchMargin;
    if (vertical) return {from.left, from.right, from.top + shift - reach, from.bottom + shift + reach};
    return {from.left + shift - reach, from.right + shift + reach, from.top, from.bottom};
  }
};

// From shift 0 toward lower shifts (`back`) or higher ones, past every range of shifts that a box in
// the lane blocks, to the first shift that none blocks; none when that lies beyond `bound`. Each step
// passes the boxes that block the shift reached, so the walk meets only the boxes in its way.
std::optional<double> free_shift(const Slide& slide, const BoxIndex& placed, const std::optional<TextBox>& own,
                                 bool back, double bound) {
  double shift = 0.0;
  while (true) {
    bool blocked = false;
    double next = shift;
    const auto consider = [&](const TextBox& o) {
      if (!o.overlaps(slide.lane)) return;
      const auto [begin, end] = slide.blocked(o);
      if (!(begin < shift && shift < end)) return;
      blocked = true;
      next = back ? std::min(next, begin) : std::max(next, end);
    };
    placed.visit_overlapping(slide.region(shift), consider);
    if (own) consider(*own);
    if (!blocked) return shift;
    shift = next;
    if (back ? shift < bound : shift > bound) return std::nullopt;
  }
}

// Of the free shifts either way along the slide's axis, the nearer one, the one back when both are as
// near; none when neither way is free within [least, most].
std::optional<double> nearest_free_shift(const Slide& slide, const BoxIndex& placed, const std::optional<TextBox>& own,
                                         double least, double most) {
  const std::optional<double> back = free_shift(slide, placed, own, true, least);
  const std::optional<double> on = free_shift(slide, placed, own, false, most);
  if (back && (!on || -*back <= *on)) return back;
  return on;
}

// The coordinate as the drawing writes it, to 0.01 px.
double written(double value) {
  const std::string text = format_svg_coordinate(value);
  double parsed = value;
  std::from_chars(text.data(), text.data() + text.size(), parsed);
  return parsed;
}

}  // namespace

PageTexts::PageTexts(const DrawingTransform& transform, bool title_block)
    : width_(transform.width), height_(transform.height), moved_bottom_(transform.height) {
  if (!title_block) return;
  const TitleBlockFrame frame = title_block_frame(transform);
  title_block_ = TextBox{frame.origin.x, frame.origin.x + frame.width, frame.origin.y, frame.origin.y + frame.height};
  moved_bottom_ = std::min(height_, frame.origin.y);
}

void PageTexts::add(const SvgWriter& writer, Point at, std::string_view fill, TextAnchor anchor, std::string_view text,
                    double font_size) {
  add(writer, {.at = at, .fill = fill, .anchor = anchor, .text = text, .font_size = font_size});
}

void PageTexts::add(const SvgWriter& writer, const TextProposal& proposal) {
  entries_.push_back({.at = proposal.at,
                      .anchor = proposal.anchor,
                      .text = std::string(proposal.text),
                      .font_size = proposal.font_size,
                      .offset = writer.content.size(),
                      .fill = std::string(proposal.fill),
                      .adjusted = proposal.adjusted,
                      .clear_of = proposal.clear_of});
}

void PageTexts::keep(Point at, TextAnchor anchor, std::string_view text, double font_size) {
  entries_.push_back({.at = at,
                      .anchor = anchor,
                      .text = std::string(text),
                      .font_size = font_size,
                      .settled = text_drawable(at, font_size)});
}

const TextBox& PageTexts::box_of(Entry& entry) {
  if (!entry.box) {
    entry.box =
        text_box_of_width(entry.at, entry.anchor, widths_.set_width(entry.text, entry.font_size), entry.font_size);
  }
  return *entry.box;
}

bool PageTexts::on_page(const TextBox& b) const {
  return b.left >= 0.0 && b.right <= width_ && b.top >= 0.0 && b.bottom <= height_ &&
         !(title_block_ && b.overlaps(*title_block_));
}

// Most texts lie far from the page's edges and the title block: shaping is needed only near them.
bool PageTexts::own_place_on_page(Entry& entry) {
  const TextBox outline =
      text_box_of_width(entry.at, entry.anchor, text_width_bound(entry.text, entry.font_size), entry.font_size);
  return on_page(outline) || on_page(box_of(entry));
}

void PageTexts::move(Entry& entry, BoxIndex& placed) {
  const auto settle = [&](const TextBox& box) {
    keep_written_on_page(entry, box);
    entry.box = box;
    entry.settled = true;
    placed.insert(box);
  };
  // A text its layer placed stays there while it covers no other text; only a text that moves on from
  // there keeps clear of its own shapes too.
  if (entry.adjusted && on_page(box_of(entry)) && !placed.overlaps(box_of(entry))) return settle(box_of(entry));
  const auto free = [&](const TextBox& box) {
    return !placed.overlaps(box) && !(entry.clear_of && entry.clear_of->overlaps(box));
  };

  if (widths_.set_width(entry.text, entry.font_size) > width_) {
    FittedText fitted = fitted_text(entry.text, entry.font_size, width_, set_width);
    entry.text = std::move(fitted.text);
    entry.font_size = fitted.font_size;
    entry.box.reset();
  }
  const TextBox own = box_of(entry);
  const double width = own.right - own.left;
  // Room for a viewer's wider font, on the side or sides its anchor lets the text grow, where the page
  // has it; else the text as it is set lies wholly on the page.
  const TextBox wide = text_box_of_width(entry.at, entry.anchor, viewer_width(width), entry.font_size);
  const double dx = wide.right - wide.left <= width_ ? reach(wide.left, wide.right, 0.0, width_)
                                                     : reach(own.left, own.right, 0.0, width_);
  const TextBox reached = shifted(own, dx, reach(own.top, own.bottom, 0.0, moved_bottom_));

  TextBox place = reached;
  if (!free(reached)) {
    const Slide column{reached, true, {reached.left, reached.right, 0.0, height_}};
    const Slide row{reached, false, {0.0, width_, reached.top, reached.bottom}};
    const std::optional<double> dy =
        nearest_free_shift(column, placed, entry.clear_of, -reached.top, moved_bottom_ - reached.bottom);
    const std::optional<double> dx_free =
        width <= width_ ? nearest_free_shift(row, placed, entry.clear_of, -reached.left, width_ - reached.right)
                        : std::nullopt;
    if (dy && (!dx_free || std::fabs(*dy) <= std::fabs(*dx_free))) {
      place = shifted(reached, 0.0, *dy);
    } else if (dx_free) {
      place = shifted(reached, *dx_free, 0.0);
    }
  }
  // From the box back to the anchor point: a text moved along one axis keeps its other coordinate to the bit.
  entry.at = {place.left == own.left ? entry.at.x : place.left + anchor_offset(entry.anchor, width),
              place.top == own.top ? entry.at.y : place.top + kTextAscent * entry.font_size};
  settle(place);
}

// A text brought to an edge of the page or the title block lies on it exactly; written to 0.01 px, it
// could cross it by a rounding, so it is written the least step inward instead.
void PageTexts::keep_written_on_page(Entry& entry, const TextBox& box) const {
  if (!on_page(box)) return;
  constexpr double kStep = 0.01;
  const double size = written(entry.font_size);
  const double width = (box.right - box.left) * size / entry.font_size;
  const Point at{written(entry.at.x), written(entry.at.y)};
  for (const auto& [sx, sy] : {std::pair{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
    const Point step{written(at.x + sx * kStep), written(at.y + sy * kStep)};
    if (!on_page(text_box_of_width(step, entry.anchor, width, size))) continue;
    if (sx != 0 || sy != 0) entry.at = step;
    return;
  }
}

void PageTexts::write_texts(SvgWriter& writer) {
  bool any_moved = false;
  for (Entry& entry : entries_) {
    if (!entry.offset || !text_drawable(entry.at, entry.font_size)) continue;
    if (!entry.adjusted && own_place_on_page(entry)) {
      entry.settled = true;
    } else {
      any_moved = true;
    }
  }
  // A drawing whose texts all keep their places needs no index, and no text measured exactly.
  if (any_moved) {
    BoxIndex placed(width_, height_);
    for (Entry& entry : entries_) {
      if (entry.settled) placed.insert(box_of(entry));
    }
    for (Entry& entry : entries_) {
      if (entry.offset && !entry.settled && text_drawable(entry.at, entry.font_size)) move(entry, placed);
    }
  }

  // The elements are set apart first, then the content is widened once and its pieces moved back to
  // their places from the end, so a large drawing is not copied into a second buffer.
  SvgWriter elements;
  elements.skipped = writer.skipped;
  std::vector<std::size_t> ends;
  for (const Entry& entry : entries_) {
    if (!entry.offset) continue;
    svg_text(elements, entry.at, entry.fill, entry.anchor, entry.text, entry.font_size);
    ends.push_back(elements.content.size());
  }
  std::string& content = writer.content;
  std::size_t read = content.size();
  content.resize(read + elements.content.size());
  std::size_t write = content.size();
  std::size_t element = ends.size();
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (!entry->offset) continue;
    const std::size_t after = read - *entry->offset;
    write -= after;
    std::char_traits<char>::move(content.data() + write, content.data() + *entry->offset, after);
    --element;
    const std::size_t begin = element == 0 ? 0 : ends[element - 1];
    write -= ends[element] - begin;
    std::char_traits<char>::copy(content.data() + write, elements.content.data() + begin, ends[element] - begin);
    read = *entry->offset;
  }
  writer.skipped = elements.skipped;
  entries_.clear();
}

}  // namespace corvalith::drawing

// Placing the texts of a drawing: each at its own place while that lies on the page, else moved
// inward, and beside the texts in its way where it would cover one.
#include "page_texts.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

// How far a moved text keeps from a text it makes way for.
constexpr double kClearance = 1.0;

TextBox shifted(const TextBox& box, double dx, double dy) {
  return {box.left + dx, box.right + dx, box.top + dy, box.bottom + dy};
}

// Of the shifts in [least, most] (a range that holds 0) that lie in none of the open ranges `blocked`,
// the one nearest to 0, the negative one when two are as near; none when every such shift is blocked.
std::optional<double> nearest_free_shift(std::vector<std::pair<double, double>> blocked, double least, double most) {
  std::sort(blocked.begin(), blocked.end());
  // The ranges joined where they overlap, up to the joined range that holds 0.
  double from = 0.0;
  double to = 0.0;
  bool joining = false;
  for (const auto& [begin, end] : blocked) {
    if (joining && begin < to) {
      to = std::max(to, end);
      continue;
    }
    if (joining && from < 0.0 && to > 0.0) break;
    from = begin;
    to = end;
    joining = true;
  }
  if (!(from < 0.0 && to > 0.0)) return 0.0;
  const bool back = from >= least;
  const bool on = to <= most;
  if (back && (!on || -from <= to)) return from;
  if (on) return to;
  return std::nullopt;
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
  entries_.push_back({.at = at,
                      .anchor = anchor,
                      .text = std::string(text),
                      .font_size = font_size,
                      .offset = writer.content.size(),
                      .fill = std::string(fill)});
}

void PageTexts::keep(Point at, TextAnchor anchor, std::string_view text, double font_size) {
  entries_.push_back({.at = at,
                      .anchor = anchor,
                      .text = std::string(text),
                      .font_size = font_size,
                      .settled = text_drawable(at, font_size)});
}

const TextBox& PageTexts::box_of(Entry& entry) {
  if (!entry.box) entry.box = text_box(entry.at, entry.anchor, entry.text, entry.font_size);
  return *entry.box;
}

// Most texts lie far from the page's edges and from each other: shaping is needed only near one.
const TextBox& PageTexts::outline_of(Entry& entry) {
  if (!entry.outline) {
    entry.outline =
        text_box_of_width(entry.at, entry.anchor, text_width_bound(entry.text, entry.font_size), entry.font_size);
  }
  return *entry.outline;
}

bool PageTexts::on_page(Entry& entry) {
  const auto inside = [this](const TextBox& b) {
    return b.left >= 0.0 && b.right <= width_ && b.top >= 0.0 && b.bottom <= height_ &&
           !(title_block_ && b.overlaps(*title_block_));
  };
  return inside(outline_of(entry)) || inside(box_of(entry));
}

bool PageTexts::covers(Entry& entry, const TextBox& box) {
  return outline_of(entry).overlaps(box) && box_of(entry).overlaps(box);
}

bool PageTexts::free(const TextBox& box, std::size_t self) {
  for (std::size_t j = 0; j < entries_.size(); ++j) {
    if (j != self && entries_[j].settled && covers(entries_[j], box)) return false;
  }
  return true;
}

// The box moved just far enough to lie on the page above the title block; a box wider or higher than
// that room starts at its left or top edge.
TextBox PageTexts::within_reach(TextBox box) const {
  const double left = std::max(std::min(box.left, width_ - (box.right - box.left)), 0.0);
  const double top = std::max(std::min(box.top, moved_bottom_ - (box.bottom - box.top)), 0.0);
  return shifted(box, left - box.left, top - box.top);
}

// Slid from where it reached the page, up or down, or left or right, just past the texts in its way,
// whichever is the shorter way; where neither way is free, it stays where it reached the page.
TextBox PageTexts::moved_box(std::size_t index) {
  const TextBox reached = within_reach(box_of(entries_[index]));
  if (free(reached, index)) return reached;
  std::vector<std::pair<double, double>> up_or_down;
  std::vector<std::pair<double, double>> left_or_right;
  const TextBox column{reached.left, reached.right, 0.0, height_};
  const TextBox row{0.0, width_, reached.top, reached.bottom};
  for (std::size_t j = 0; j < entries_.size(); ++j) {
    if (j == index || !entries_[j].settled) continue;
    if (covers(entries_[j], column)) {
      const TextBox& o = box_of(entries_[j]);
      up_or_down.emplace_back(o.top - kClearance - reached.bottom, o.bottom + kClearance - reached.top);
    }
    if (covers(entries_[j], row)) {
      const TextBox& o = box_of(entries_[j]);
      left_or_right.emplace_back(o.left - kClearance - reached.right, o.right + kClearance - reached.left);
    }
  }
  const std::optional<double> dy =
      nearest_free_shift(std::move(up_or_down), -reached.top, moved_bottom_ - reached.bottom);
  const std::optional<double> dx =
      reached.right - reached.left <= width_
          ? nearest_free_shift(std::move(left_or_right), -reached.left, width_ - reached.right)
          : std::nullopt;
  if (dy && (!dx || std::fabs(*dy) <= std::fabs(*dx))) return shifted(reached, 0.0, *dy);
  if (dx) return shifted(reached, *dx, 0.0);
  return reached;
}

void PageTexts::write_texts(SvgWriter& writer) {
  for (Entry& entry : entries_) {
    if (entry.offset && text_drawable(entry.at, entry.font_size) && on_page(entry)) entry.settled = true;
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!entry.offset || entry.settled || !text_drawable(entry.at, entry.font_size)) continue;
    const TextBox own = box_of(entry);
    const TextBox place = moved_box(i);
    // From the box back to the anchor point, as the text's own width gives it: a text moved along one
    // axis keeps its other coordinate to the bit.
    const double before = anchor_offset(entry.anchor, text_width(entry.text, entry.font_size));
    entry.at = {place.left == own.left ? entry.at.x : place.left + before,
                place.top == own.top ? entry.at.y : place.top + kTextAscent * entry.font_size};
    entry.box = place;
    entry.outline = place;
    entry.settled = true;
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

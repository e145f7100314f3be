// Placing the texts of a drawing: each at its own place while that lies on the page, else moved
// inward, and to the free place nearest its own where it would cover a text or a symbol.
#include "page_texts.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "box_index.hpp"
#include "text_extent.hpp"

namespace corvalith::drawing {
namespace {

// How far a moved text keeps from a text it makes way for.
constexpr double kClearance = 1.0;
// How much farther from its own place a moved text goes to keep clear of other labels' symbols too:
// about a line of text.
constexpr double kSymbolDetour = 12.0;
// How far a moved text looks where nothing within kMoveReach is free: a value on another text cannot be
// read, one a little farther from its symbol still can.
constexpr double kFartherReach = 2.0 * kMoveReach;
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
// How much wider than the exact range a search region is, so that rounding never hides a box in it.
constexpr double kSearchMargin = 0.5;

TextBox shifted(const TextBox& box, double dx, double dy) {
  return {box.left + dx, box.right + dx, box.top + dy, box.bottom + dy};
}

// The shift that brings [low, high] within [least, most], or to `least` when it is longer than that.
double reach(double low, double high, double least, double most) {
  return std::max(std::min(low, most - (high - low)), least) - low;
}

// What a moved text must keep clear of: the texts placed so far, its own symbol and, where given, the
// symbols of every label.
struct Obstacles {
  const BoxIndex& texts;
  const BoxIndex* symbols;
  std::span<const TextBox> own;

  template <class Visit>
  void visit_overlapping(const TextBox& region, Visit&& visit) const {
    texts.visit_overlapping(region, visit);
    if (symbols) symbols->visit_overlapping(region, visit);
    for (const TextBox& box : own) {
      if (box.overlaps(region)) visit(box);
    }
  }

  bool overlaps(const TextBox& box) const {
    return texts.overlaps(box) || (symbols && symbols->overlaps(box)) ||
           std::any_of(own.begin(), own.end(), [&](const TextBox& o) { return o.overlaps(box); });
  }
};

// A moved text sliding along its row of the page from `from`: a box blocks it where it comes within
// kClearance of the text, above, below or at either end. The open range of shifts that a box blocks
// leaves the text exactly kClearance from it at either end of the range.
struct Row {
  TextBox from;

  std::pair<double, double> blocked(const TextBox& o) const {
    return {o.left - kClearance - from.right, o.right + kClearance - from.left};
  }

  // A box that a row was made to clear by kClearance lies at that distance but for a rounding.
  bool in_lane(const TextBox& o) const {
    constexpr double kRounding = 1e-9;
    return o.top < from.bottom + kClearance - kRounding && o.bottom > from.top - kClearance + kRounding;
  }

  // Where a box must lie to block the shift.
  TextBox region(double shift) const {
    const double reach = kClearance + kSearchMargin;
    return {from.left + shift - reach, from.right + shift + reach, from.top - reach, from.bottom + reach};
  }
};

// The lowest start and the highest end of the ranges of shifts that boxes in the lane block at `shift`:
// where a walk back and one on go past them; `shift` itself where none does.
std::pair<double, double> past_blockers(const Row& row, const Obstacles& placed, double shift) {
  std::pair<double, double> past{shift, shift};
  placed.visit_overlapping(row.region(shift), [&](const TextBox& o) {
    if (!row.in_lane(o)) return;
    const auto [begin, end] = row.blocked(o);
    if (!(begin < shift && shift < end)) return;
    past = {std::min(past.first, begin), std::max(past.second, end)};
  });
  return past;
}

// From shift 0 toward lower shifts (`back`) or higher ones, past every range of shifts that a box in
// the lane blocks, to the first shift that none blocks; none when that lies beyond `bound`. Each step
// passes the boxes that block the shift reached, so the walk meets only the boxes in its way. `first`
// is the step from 0, which the walks either way share.
std::optional<double> free_shift(const Row& row, const Obstacles& placed, bool back, double first, double bound) {
  double shift = first;
  while (true) {
    if (back ? shift < bound : shift > bound) return std::nullopt;
    const auto [lowest, highest] = past_blockers(row, placed, shift);
    const double next = back ? lowest : highest;
    if (next == shift) return shift;
    shift = next;
  }
}

// The free place for the box `reached` nearest the text's own place `own`, within `reach` of `reached`,
// at most `farthest` from `own` and within the page's [0, width] × [0, bottom]; none when no such place
// is free.
//
// The nearest free place lies in the row of `reached` or in a row where the box just clears the top or
// bottom edge of a box in reach; in each such row the two one-axis slides from `reached` find the free
// places nearest it either way. Rows are tried by how near to `own` they could at best bring the text,
// so the search ends as soon as no row left can beat the place found. Of places as near, the first
// found wins: a row above one below, a place back before one on, a place straight above or below
// before one aside.
std::optional<TextBox> nearest_free_place(const TextBox& own, const TextBox& reached, const Obstacles& placed,
                                          double width, double bottom, double farthest, double reach) {
  const double ox = reached.left - own.left;
  const double oy = reached.top - own.top;
  const double least = -reached.top;
  const double most = bottom - reached.bottom;
  const auto in_reach = [&](double dy) { return dy >= least && dy <= most && std::fabs(dy) <= reach; };
  // Kept from one search to the next: a crowded drawing searches for thousands of texts.
  thread_local std::vector<double> rows;
  rows.assign(1, 0.0);
  const double region = reach + kClearance + kSearchMargin;
  placed.visit_overlapping(
      {reached.left - region, reached.right + region, reached.top - region, reached.bottom + region},
      [&](const TextBox& o) {
        const double up = o.top - kClearance - reached.bottom;
        const double down = o.bottom + kClearance - reached.top;
        if (in_reach(up)) rows.push_back(up);
        if (in_reach(down)) rows.push_back(down);
      });
  const auto by_nearness = [oy](double a, double b) {
    return std::fabs(oy + a) != std::fabs(oy + b) ? std::fabs(oy + a) < std::fabs(oy + b) : a < b;
  };
  // The texts of one row share their edges, so most rows come many times: the repeats go first.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::sort(rows.begin(), rows.end(), by_nearness);

  std::optional<TextBox> best;
  double best_distance = 0.0;
  bool best_aside = false;
  for (const double dy : rows) {
    if (std::fabs(oy + dy) > (best ? best_distance : farthest)) break;
    const double room = std::sqrt(reach * reach - dy * dy);
    const Row row{shifted(reached, 0.0, dy)};
    // The boxes that block shift 0, which both ways must pass first.
    const auto [first_back, first_on] = past_blockers(row, placed, 0.0);
    const bool free_at_0 = first_on == 0.0;
    for (const bool back : {true, false}) {
      if (free_at_0 && !back) break;
      const double bound = back ? std::max(-reached.left, -room) : std::min(width - reached.right, room);
      const std::optional<double> dx =
          free_at_0 ? 0.0 : free_shift(row, placed, back, back ? first_back : first_on, bound);
      if (!dx) continue;
      const double distance = std::hypot(ox + *dx, oy + dy);
      if (distance > farthest) continue;
      const bool aside = *dx != 0.0;
      if (!best || distance < best_distance || (distance == best_distance && best_aside && !aside)) {
        best = shifted(reached, *dx, dy);
        best_distance = distance;
        best_aside = aside;
      }
    }
  }
  return best;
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
                      .symbol_begin = symbol_boxes_.size()});
  for (const TextBox& box : proposal.symbol) {
    if (std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) && std::isfinite(box.bottom)) {
      symbol_boxes_.push_back(box);
    }
  }
  entries_.back().symbol_end = symbol_boxes_.size();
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

void PageTexts::move(Entry& entry, BoxIndex& placed, const BoxIndex& symbols) {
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

  // Clear of every label's symbol where such a place is within reach and at most kSymbolDetour farther
  // from the text's own place than the nearest place clear of the texts and its own symbol; else that
  // place: a text on a neighbour's arrow can still be read, one on another text cannot, and one far from
  // its own symbol may be read as another's. Where no place is clear of the texts, none is clear of the
  // symbols too, so that is asked first, and farther only where nothing within reach is free, which
  // keeps the search small for most texts.
  TextBox place = reached;
  const std::span<const TextBox> own_symbol(symbol_boxes_.data() + entry.symbol_begin,
                                            symbol_boxes_.data() + entry.symbol_end);
  const Obstacles clear_of_texts{placed, nullptr, own_symbol};
  const Obstacles clear_of_symbols{placed, &symbols, own_symbol};
  if (clear_of_symbols.overlaps(reached)) {
    std::optional<TextBox> free = reached;
    if (clear_of_texts.overlaps(reached)) {
      free = nearest_free_place(own, reached, clear_of_texts, width_, moved_bottom_, kNoLimit, kMoveReach);
      if (!free) {
        free = nearest_free_place(own, reached, clear_of_texts, width_, moved_bottom_, kNoLimit, kFartherReach);
      }
    }
    if (free) {
      place = *free;
      const double farthest = std::hypot(free->left - own.left, free->top - own.top) + kSymbolDetour;
      if (const auto clear =
              nearest_free_place(own, reached, clear_of_symbols, width_, moved_bottom_, farthest, kMoveReach)) {
        place = *clear;
      }
    }
  }
  // From the box back to the anchor point: a text moved along one axis keeps its other coordinate to the bit.
  entry.at = {place.left == own.left ? entry.at.x : place.left + anchor_offset(entry.anchor, width),
              place.top == own.top ? entry.at.y : place.top + kTextAscent * entry.font_size};
  keep_written_on_page(entry, place);
  entry.box = place;
  entry.settled = true;
  placed.insert(place);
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
    if (own_place_on_page(entry)) {
      entry.settled = true;
    } else {
      any_moved = true;
    }
  }
  // A drawing whose texts all keep their places needs no index, and no text measured exactly.
  if (any_moved) {
    BoxIndex placed(width_, height_);
    BoxIndex symbols(width_, height_);
    for (Entry& entry : entries_) {
      if (entry.settled) placed.insert(box_of(entry));
    }
    for (const TextBox& box : symbol_boxes_) symbols.insert(box);
    for (Entry& entry : entries_) {
      if (entry.offset && !entry.settled && text_drawable(entry.at, entry.font_size)) move(entry, placed, symbols);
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
  symbol_boxes_.clear();
}

}  // namespace corvalith::drawing

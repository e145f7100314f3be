// The named choices of a request (diagram, theme, theory): their names in
// enumeration order, as the command line and the tools accept them, and their readers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "corvalith/core/enum_names.hpp"
#include "corvalith/core/model.hpp"
#include "corvalith/core/unicode_text.hpp"
#include "corvalith/drawing/drawing_options.hpp"

namespace corvalith::documents {

using drawing::DiagramKind;
using drawing::Theme;

// Each switch names every enumerator: one without its name, or with a `default:`
// in its stead, fails the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#pragma GCC diagnostic error "-Wswitch-enum"

inline constexpr auto kDiagramNames =
    core::enum_name_list<DiagramKind>([](DiagramKind diagram) -> std::optional<std::string_view> {
      switch (diagram) {
        case DiagramKind::None:
          return "none";
        case DiagramKind::Deformed:
          return "deformed";
        case DiagramKind::N:
          return "n";
        case DiagramKind::V:
          return "v";
        case DiagramKind::M:
          return "m";
        case DiagramKind::Buckling:
          return "buckling";
      }
      return std::nullopt;
    });
inline constexpr auto kThemeNames = core::enum_name_list<Theme>([](Theme theme) -> std::optional<std::string_view> {
  switch (theme) {
    case Theme::Color:
      return "color";
    case Theme::Print:
      return "print";
  }
  return std::nullopt;
});

#pragma GCC diagnostic pop

/// The theory is the analysis order, by the names of its one table.
inline constexpr const auto& kTheoryNames = core::kAnalysisOrderNames.names;

/// The position of the text among the names; `ignore_case` folds ASCII letters only.
template <std::size_t N>
std::optional<std::size_t> name_index(const std::array<std::string_view, N>& names, std::string_view text,
                                      bool ignore_case) {
  for (std::size_t i = 0; i < N; ++i) {
    if (ignore_case ? core::ascii_equal_ignoring_case(names[i], text) : names[i] == text) return i;
  }
  return std::nullopt;
}

/// Reads a diagram kind by name; `ignore_case` folds ASCII letters only.
std::optional<DiagramKind> diagram_from_str(std::string_view text, bool ignore_case);
/// Reads a theme by name; `ignore_case` folds ASCII letters only.
std::optional<Theme> theme_from_str(std::string_view text, bool ignore_case);
/// Reads "first-order" or "second-order"; `ignore_case` folds ASCII letters only.
std::optional<core::AnalysisOrder> analysis_order_from_str(std::string_view text, bool ignore_case);

/// The names the readers above accept, in enumeration order.
std::span<const std::string_view> diagram_choices();
std::span<const std::string_view> theme_choices();
std::span<const std::string_view> theory_choices();

}  // namespace corvalith::documents

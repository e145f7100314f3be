// The named choices of a request read by name, and the names each accepts.

#include "corvalith/documents/choices.hpp"

namespace corvalith::documents {

// Reads a choice by looking up its position in a name table and casting that position to the enum.
// The order of each table must therefore match the enumerator values. A text without a match gives
// nullopt. The *_choices functions return the same tables, so the listed names and the accepted
// ones cannot drift apart.
std::optional<DiagramKind> diagram_from_str(std::string_view text, bool ignore_case) {
  auto i = name_index(kDiagramNames, text, ignore_case);
  if (!i) return std::nullopt;
  return static_cast<DiagramKind>(*i);
}

std::optional<Theme> theme_from_str(std::string_view text, bool ignore_case) {
  auto i = name_index(kThemeNames, text, ignore_case);
  if (!i) return std::nullopt;
  return static_cast<Theme>(*i);
}

std::optional<core::AnalysisOrder> analysis_order_from_str(std::string_view text, bool ignore_case) {
  auto i = name_index(kTheoryNames, text, ignore_case);
  if (!i) return std::nullopt;
  return static_cast<core::AnalysisOrder>(*i);
}

std::span<const std::string_view> diagram_choices() {
  return kDiagramNames;
}
std::span<const std::string_view> theme_choices() {
  return kThemeNames;
}
std::span<const std::string_view> theory_choices() {
  return kTheoryNames;
}

}  // namespace corvalith::documents

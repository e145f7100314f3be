// The names of the model's enumerations, one table each, so that the project file, the edit
// operations, the overviews and the messages that list the choices all spell a value alike.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "corvalith/core/model.hpp"

namespace corvalith::core {

/// The name of each value of `E`, at the value's position in the declaration.
template <class E, std::size_t N>
struct EnumNames {
  std::array<std::string_view, N> names;

  [[nodiscard]] constexpr std::string_view name(E value) const { return names[static_cast<std::size_t>(value)]; }

  /// The value of exactly this name, compared byte for byte.
  [[nodiscard]] constexpr std::optional<E> find(std::string_view text) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
  }

  [[nodiscard]] constexpr std::span<const std::string_view> all() const { return names; }
};

namespace enum_names_detail {

// The underlying values searched for names: far more than any of the program's enumerations has.
inline constexpr std::size_t kSearchedValues = 256;

template <class E, class NameOf>
consteval std::size_t leading_names(NameOf name_of) {
  std::size_t count = 0;
  while (count < kSearchedValues && name_of(static_cast<E>(count)).has_value()) ++count;
  return count;
}

template <class E, class NameOf>
consteval bool no_name_from(NameOf name_of, std::size_t first) {
  for (std::size_t value = first; value < kSearchedValues; ++value) {
    if (name_of(static_cast<E>(value)).has_value()) return false;
  }
  return true;
}

template <class E, std::size_t N, class NameOf>
consteval std::array<std::string_view, N> names_below(NameOf name_of) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = *name_of(static_cast<E>(i));
  return names;
}

template <std::size_t N>
consteval bool distinct(const std::array<std::string_view, N>& names) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (names[i] == names[j]) return false;
    }
  }
  return true;
}

}  // namespace enum_names_detail

/// The name of each value of the scoped enumeration `E`, in a plain list at the value's position.
///
/// `name_of` is a lambda without captures whose `switch` has a case for every enumerator and no
/// `default`, written between `#pragma GCC diagnostic push`, `#pragma GCC diagnostic error "-Wswitch"`,
/// `#pragma GCC diagnostic error "-Wswitch-enum"` and `#pragma GCC diagnostic pop`: then an enumerator
/// without its name fails the build under any -W and -Werror options, with g++ and clang alike, even
/// where a `default` would cover it. It answers std::nullopt for a value that is no enumerator.
/// The build also fails unless the enumerators count from 0 without a gap and no two share a name. So a
/// name is written once, beside its enumerator, and the list holds neither one too few nor one too many.
template <class E, class NameOf>
consteval auto enum_name_list(NameOf /*name_of*/) {
  static_assert(std::is_enum_v<E>);
  constexpr NameOf name_of{};
  constexpr std::size_t count = enum_names_detail::leading_names<E>(name_of);
  static_assert(
      count > 0 && count < enum_names_detail::kSearchedValues && enum_names_detail::no_name_from<E>(name_of, count),
      "the enumerators must count from 0 without a gap, each with its name");
  constexpr auto names = enum_names_detail::names_below<E, count>(name_of);
  static_assert(enum_names_detail::distinct(names), "two enumerators share a name");
  return names;
}

/// The table of the names `name_of` gives the values of `E`, as `enum_name_list` makes them.
template <class E, class NameOf>
consteval auto enum_names(NameOf /*name_of*/) {
  constexpr auto names = enum_name_list<E>(NameOf{});
  return EnumNames<E, names.size()>{names};
}

// Each switch names every enumerator: one without its name, or with a `default:`
// in its stead, fails the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#pragma GCC diagnostic error "-Wswitch-enum"

inline constexpr auto kMemberKindNames = enum_names<MemberKind>([](MemberKind kind) -> std::optional<std::string_view> {
  switch (kind) {
    case MemberKind::Frame2d:
      return "frame2d";
    case MemberKind::Truss2d:
      return "truss2d";
  }
  return std::nullopt;
});

inline constexpr auto kBeamTheoryNames =
    enum_names<BeamTheory>([](BeamTheory theory) -> std::optional<std::string_view> {
      switch (theory) {
        case BeamTheory::EulerBernoulli:
          return "euler_bernoulli";
        case BeamTheory::Timoshenko:
          return "timoshenko";
      }
      return std::nullopt;
    });

inline constexpr auto kLoadCategoryNames =
    enum_names<LoadCategory>([](LoadCategory category) -> std::optional<std::string_view> {
      switch (category) {
        case LoadCategory::Dead:
          return "dead";
        case LoadCategory::Live:
          return "live";
        case LoadCategory::Snow:
          return "snow";
        case LoadCategory::Wind:
          return "wind";
        case LoadCategory::Custom:
          return "custom";
      }
      return std::nullopt;
    });

inline constexpr auto kCoordinateSystemNames =
    enum_names<CoordinateSystem>([](CoordinateSystem system) -> std::optional<std::string_view> {
      switch (system) {
        case CoordinateSystem::Local:
          return "local";
        case CoordinateSystem::Global:
          return "global";
        case CoordinateSystem::GlobalProjected:
          return "global_projected";
      }
      return std::nullopt;
    });

// The analysis order is spelled two ways: the project file keeps the snake case of every other
// name it holds, while the command line, the tools and their overviews use the words of `--theory`.
inline constexpr auto kAnalysisOrderNames =
    enum_names<AnalysisOrder>([](AnalysisOrder order) -> std::optional<std::string_view> {
      switch (order) {
        case AnalysisOrder::FirstOrder:
          return "first-order";
        case AnalysisOrder::SecondOrder:
          return "second-order";
      }
      return std::nullopt;
    });
inline constexpr auto kAnalysisOrderFileNames =
    enum_names<AnalysisOrder>([](AnalysisOrder order) -> std::optional<std::string_view> {
      switch (order) {
        case AnalysisOrder::FirstOrder:
          return "first_order";
        case AnalysisOrder::SecondOrder:
          return "second_order";
      }
      return std::nullopt;
    });

#pragma GCC diagnostic pop

}  // namespace corvalith::core

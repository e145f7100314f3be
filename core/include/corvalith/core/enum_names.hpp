// The names of the model's enumerations, one table each, so that the project file, the edit
// operations, the overviews and the messages that list the choices all spell a value alike.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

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

inline constexpr EnumNames<MemberKind, 2> kMemberKindNames{{"frame2d", "truss2d"}};
inline constexpr EnumNames<BeamTheory, 2> kBeamTheoryNames{{"euler_bernoulli", "timoshenko"}};
inline constexpr EnumNames<LoadCategory, 5> kLoadCategoryNames{{"dead", "live", "snow", "wind", "custom"}};
inline constexpr EnumNames<CoordinateSystem, 3> kCoordinateSystemNames{{"local", "global", "global_projected"}};

// The analysis order is spelled two ways: the project file keeps the snake case of every other
// name it holds, while the command line, the tools and their overviews use the words of `--theory`.
inline constexpr EnumNames<AnalysisOrder, 2> kAnalysisOrderNames{{"first-order", "second-order"}};
inline constexpr EnumNames<AnalysisOrder, 2> kAnalysisOrderFileNames{{"first_order", "second_order"}};

}  // namespace corvalith::core

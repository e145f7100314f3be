// The names of the temporary files a writer puts beside its target, made and
// recognised by one grammar, so that a name is taken for a temporary only when
// the program itself could have made it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalith::io {

/// The numbers a temporary name carries.
struct TemporaryNameNumbers {
  std::uint64_t pid = 0;
  std::uint64_t number = 0;  ///< the attempt or counter
};

/// A temporary file name: prefix, process id, separator, attempt or counter, suffix,
/// the two numbers in decimal.
struct TemporaryName {
  std::string prefix;
  std::string separator;
  std::string suffix;
  /// The writer's numbers stay below this one, when it has such a bound (its attempts).
  std::optional<std::uint64_t> numbers_below = std::nullopt;

  std::string format(std::uint64_t pid, std::uint64_t number) const;
  /// The numbers of a name that `format` makes exactly: digits only, no sign, no leading zero,
  /// each within 64 bits, the number below `numbers_below`; none for any other name.
  std::optional<TemporaryNameNumbers> parse(std::string_view name) const;
};

}  // namespace corvalith::io

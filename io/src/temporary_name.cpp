// Making and reading back temporary file names.

#include "corvalith/io/temporary_name.hpp"

#include <charconv>
#include <system_error>

namespace corvalith::io {
namespace {

// The number at the front of `text` as the program writes one, and the text after it.
std::optional<std::uint64_t> take_decimal(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Only the form that std::to_string writes is accepted, so one number has one spelling: `0`
  // passes, while `007` and an empty run of digits are refused.
  if (digits == 0 || (digits > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + digits, value);
  // The run holds digits only, so the one failure left is a number above 2^64 - 1, such as
  // 18446744073709551616.
  if (error != std::errc()) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

bool take_literal(std::string_view& text, std::string_view literal) {
  if (!text.starts_with(literal)) return false;
  text.remove_prefix(literal.size());
  return true;
}

}  // namespace

std::string TemporaryName::format(std::uint64_t pid, std::uint64_t number) const {
  return prefix + std::to_string(pid) + separator + std::to_string(number) + suffix;
}

std::optional<TemporaryNameNumbers> TemporaryName::parse(std::string_view name) const {
  if (!take_literal(name, prefix)) return std::nullopt;
  const auto pid = take_decimal(name);
  if (!pid || !take_literal(name, separator)) return std::nullopt;
  const auto number = take_decimal(name);
  // What remains must equal the suffix exactly, so text after it is refused; the bound is
  // exclusive, so 32 admits 31 but not 32.
  if (!number || name != suffix || (numbers_below && *number >= *numbers_below)) return std::nullopt;
  return TemporaryNameNumbers{*pid, *number};
}

}  // namespace corvalith::io

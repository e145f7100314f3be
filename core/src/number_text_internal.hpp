// The number texts that only core's own messages and unit texts are built from.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvalith::core {

/// fixed_number without the sign of a value that rounds to zero: (-0.0001, 3) -> "0.000"; "NaN", "inf", "-inf".
std::string display_number(double x, std::uint16_t decimals);

/// One value of a number list: shortest with at least one decimal ("0.0", "1.5"), in exponent form when |x| >= 1e16 or
/// 0 < |x| < 1e-4.
std::string list_item_number(double x);

/// "[NaN, 0.0, 1e-5]": the values in list_item_number form between brackets, separated by ", ".
std::string number_list(std::span<const double> values);

/// The text without its leading "-" when all other characters are "0" or ".": "-0.00" -> "0.00"; "-0.001" stays.
std::string fix_negative_zero(std::string_view text);

}  // namespace corvalith::core

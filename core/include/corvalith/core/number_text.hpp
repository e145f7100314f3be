// Every exact text form of a number that messages, drawings, reports and files
// print. All forms are built on the shortest round-trip digits (or on correctly
// rounded fixed digits) of the 64-bit value; none goes through printf.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvalith::core {

/// Shortest round-trip text, never with an exponent, no trailing ".0": "300", "0.5", "0.000000001", "-0", "NaN", "inf",
/// "-inf".
std::string plain_number(double x);

/// Fixed-point text with no decimals, correctly rounded with ties to even: 345.6 -> "346", 300.5 -> "300".
std::string whole_number(double x);

/// Fixed-point text with exactly `decimals` decimals, correctly rounded with ties to even; a negative zero keeps its
/// sign.
std::string fixed_number(double x, std::uint16_t decimals);

/// Appends the text of fixed_number(x, decimals) to `out`, without a temporary string for short texts.
void append_fixed_number(std::string& out, double x, std::uint16_t decimals);

/// Shortest round-trip text of a 32-bit value in the form of plain_number: 0.1F -> "0.1", not "0.10000000149011612".
std::string plain_number_f32(float x);

/// Shortest mantissa, "e", the exponent without plus sign or leading zeros: "1e-9", "5e-7", "1.5e0".
std::string exponent_number(double x);

/// Mantissa with exactly `decimals` decimals, "e", the exponent as in exponent_number: "1.230e-3", "1e-8", "3.20e-13".
std::string scientific_number(double x, std::uint16_t decimals);

/// JSON text: positional with at least one decimal when 1e-5 <= |x| < 1e16 or x is zero ("0.00001", "-0.0"), else
/// "2.5e-7", "1e+16"; "null" when not finite.
std::string json_number(double x);

/// `digits` significant digits (at most 15 decimals), trailing fraction zeros removed, any zero as "0": (2, 123.4) ->
/// "123".
std::string format_significant(std::uint32_t digits, double x);

/// For a text with a decimal point: trailing "0" characters removed, then a trailing ".": "12.500" -> "12.5", "3.000"
/// -> "3".
std::string trim_fraction_zeros(std::string_view text);

}  // namespace corvalith::core

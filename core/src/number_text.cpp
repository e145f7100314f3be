// The number forms, built from std::to_chars: shortest round-trip digits or correctly rounded fixed ones.

#include "corvalith/core/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include "number_text_internal.hpp"

namespace corvalith::core {
namespace {

// The shortest decimal digits that read back as |x|: |x| = d0.d1d2... × 10^exponent.
struct ShortestDigits {
  // Taken from the sign bit, so it is also true for -0.0.
  bool negative = false;
  std::string digits;  // no leading or trailing zeros, except "0" for zero
  // The power of ten of the first digit: 1234.5 is "12345" with 3, and 0.00123 is "123" with -3.
  int exponent = 0;
};

// Splits the scientific text at its "e": 0.00123 is written as "1.23e-03" and gives the digits
// "123" and the exponent -3. `x` must be finite, as "inf" and "nan" have no exponent to find.
ShortestDigits shortest_digits(double x) {
  ShortestDigits result;
  result.negative = std::signbit(x);
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
  (void)ec;  // 64 bytes always hold the shortest scientific form of a double
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  for (std::size_t i = 0; i < e; ++i) {
    if (text[i] != '.') result.digits.push_back(text[i]);
  }
  const char* exponent_begin = text.data() + e + 1;
  // from_chars accepts a minus but not a plus, so the plus has to be skipped by hand.
  if (*exponent_begin == '+') ++exponent_begin;
  std::from_chars(exponent_begin, text.data() + text.size(), result.exponent);
  return result;
}

// For values already known not to be finite: anything that is not NaN is taken as an infinity.
std::string non_finite_text(double x) {
  if (std::isnan(x)) return "NaN";
  return x < 0 ? "-inf" : "inf";
}

// Positional digits of a finite value, with ".0" appended to a whole number when asked.
std::string positional(const ShortestDigits& d, bool force_fraction) {
  std::string text = d.negative ? "-" : "";
  const int count = static_cast<int>(d.digits.size());
  if (d.exponent < 0) {
    text += "0.";
    // An exponent of -3 needs two zeros between the point and the first digit, as in 0.00123.
    text.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    text += d.digits;
    return text;
  }
  // The number of digits before the point. With exponent 3 it is 4, so "12" is padded to "1200"
  // and "12345" is cut into "1234.5".
  const int whole = d.exponent + 1;
  if (count <= whole) {
    text += d.digits;
    text.append(static_cast<std::size_t>(whole - count), '0');
    if (force_fraction) text += ".0";
    return text;
  }
  text.append(d.digits, 0, static_cast<std::size_t>(whole));
  text += '.';
  text.append(d.digits, static_cast<std::size_t>(whole));
  return text;
}

// Mantissa "d" or "d.ddd", "e", the exponent; `plus` writes a "+" before a non-negative exponent.
std::string exponential(const ShortestDigits& d, bool plus) {
  std::string text = d.negative ? "-" : "";
  text += d.digits[0];
  if (d.digits.size() > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  text += 'e';
  if (plus && d.exponent >= 0) text += '+';
  text += std::to_string(d.exponent);
  return text;
}

// std::to_chars with a precision; the buffer is sized for the longest fixed text of a double.
std::string to_chars_with_precision(double x, std::chars_format format, std::uint16_t decimals) {
  // The largest double has 309 digits before the point, so 400 leaves room for the sign and the
  // point besides the decimals.
  std::string buffer(std::size_t{400} + decimals, '\0');
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format, decimals);
  (void)ec;
  buffer.resize(static_cast<std::size_t>(end - buffer.data()));
  return buffer;
}

}  // namespace

// Never uses an exponent, so large values are written out in full: 1e20 has 21 digits.
std::string plain_number(double x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  return positional(shortest_digits(x), false);
}

std::string whole_number(double x) {
  return fixed_number(x, 0);
}

// Keeps the sign of a negative value that rounds to zero, so -0.001 with two decimals is "-0.00";
// display_number removes it.
std::string fixed_number(double x, std::uint16_t decimals) {
  if (!std::isfinite(x)) return non_finite_text(x);
  return to_chars_with_precision(x, std::chars_format::fixed, decimals);
}

std::string display_number(double x, std::uint16_t decimals) {
  return fix_negative_zero(fixed_number(x, decimals));
}

// Appends the same text as fixed_number, but for finite values with up to 32 decimals it does so
// without a temporary string.
void append_fixed_number(std::string& out, double x, std::uint16_t decimals) {
  // Short enough for any double with a few decimals; longer requests take the general road.
  constexpr std::uint16_t kStackDecimals = 32;
  if (!std::isfinite(x) || decimals > kStackDecimals) {
    out += fixed_number(x, decimals);
    return;
  }
  char buffer[400 + kStackDecimals];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  (void)ec;
  out.append(buffer, end);
}

// Works on the float itself, because the shortest digits depend on the type: 0.1f gives "0.1",
// while the same value widened to double would need many more digits.
std::string plain_number_f32(float x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific);
  (void)ec;
  // The same digits-and-exponent split as for doubles, then the positional form.
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  ShortestDigits d;
  d.negative = std::signbit(x);
  const std::size_t e = text.find('e');
  // Unlike shortest_digits, the text here keeps its minus sign, which must not land among the
  // digits.
  for (std::size_t i = d.negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') d.digits.push_back(text[i]);
  }
  const char* exponent_begin = text.data() + e + 1;
  if (*exponent_begin == '+') ++exponent_begin;
  std::from_chars(exponent_begin, text.data() + text.size(), d.exponent);
  return positional(d, false);
}

// The exponent has neither a plus nor padding: 1500 becomes "1.5e3".
std::string exponent_number(double x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  return exponential(shortest_digits(x), false);
}

std::string scientific_number(double x, std::uint16_t decimals) {
  if (!std::isfinite(x)) return non_finite_text(x);
  std::string text = to_chars_with_precision(x, std::chars_format::scientific, decimals);
  // to_chars writes "1.230e-03"; the exponent goes without "+" and leading zeros.
  const std::size_t e = text.find('e');
  std::size_t pos = e + 1;
  std::string exponent;
  if (text[pos] == '-') {
    exponent = "-";
    ++pos;
  } else if (text[pos] == '+') {
    ++pos;
  }
  while (pos + 1 < text.size() && text[pos] == '0') ++pos;
  // The zeros are skipped only up to the last character, so "e+00" still leaves one digit and
  // becomes "e0".
  exponent.append(text, pos);
  text.resize(e + 1);
  text += exponent;
  return text;
}

// Whole numbers get ".0", so 5 is "5.0". From 1e16 upwards and below 1e-4 the exponent form is
// used, with 0.0001 itself still positional. Zero is excluded from the lower test and gives "0.0".
std::string list_item_number(double x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  const double magnitude = std::fabs(x);
  const ShortestDigits d = shortest_digits(x);
  if (magnitude >= 1e16 || (magnitude > 0.0 && magnitude < 1e-4)) return exponential(d, false);
  return positional(d, true);
}

// An empty span gives "[]", and the values 1 and 2.5 give "[1.0, 2.5]".
std::string number_list(std::span<const double> values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ", ";
    text += list_item_number(values[i]);
  }
  text += ']';
  return text;
}

std::string json_number(double x) {
  // JSON has no notation for NaN or the infinities.
  if (!std::isfinite(x)) return "null";
  const ShortestDigits d = shortest_digits(x);
  // Judged by the decimal exponent: 0.00001 (exponent -5) stays positional, while 1e-6 and 1e16
  // become "1e-6" and "1e+16".
  if (x == 0.0 || (d.exponent >= -5 && d.exponent <= 15)) return positional(d, true);
  return exponential(d, true);
}

// `digits` limits the decimals only; digits before the point are never rounded away. With 3
// digits, 0.012345 gives "0.0123" and 1234.6 gives "1235".
std::string format_significant(std::uint32_t digits, double x) {
  if (!std::isfinite(x)) return non_finite_text(x);
  // Must come before the logarithm, which is minus infinity at zero.
  if (x == 0.0) return "0";
  const double e_real = std::floor(std::log10(std::fabs(x)));
  // Saturating conversion; the clamp below makes a wide intermediate safe.
  std::int64_t e = 0;
  if (e_real >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    e = std::numeric_limits<std::int32_t>::max();
  } else if (e_real <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    e = std::numeric_limits<std::int32_t>::min();
  } else if (!std::isnan(e_real)) {
    e = static_cast<std::int64_t>(e_real);
  }
  // The decimals needed after a leading digit at power e: for 3 digits and e = -2 that is 3 - 1 +
  // 2 = 4. The limit of 15 means that 1e-20 is shown as "0".
  const std::int64_t p = std::clamp<std::int64_t>(static_cast<std::int64_t>(digits) - 1 - e, 0, 15);
  return fix_negative_zero(trim_fraction_zeros(fixed_number(x, static_cast<std::uint16_t>(p))));
}

std::string fix_negative_zero(std::string_view text) {
  // Matches a minus followed by nothing but zeros and points, so "-0.00" becomes "0.00" while
  // "-0.01" keeps its sign.
  if (!text.empty() && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos) {
    return std::string(text.substr(1));
  }
  return std::string(text);
}

// "12.500" becomes "12.5" and "3.00" becomes "3". Text without a point is returned as it is, or
// "100" would shrink to "1". The text must not hold an exponent, since "1.5e10" would lose its
// last zero.
std::string trim_fraction_zeros(std::string_view text) {
  if (text.find('.') == std::string_view::npos) return std::string(text);
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '0') --end;
  if (end > 0 && text[end - 1] == '.') --end;
  return std::string(text.substr(0, end));
}

}  // namespace corvalith::core

// Lower-casing by ICU's root locale, grapheme clusters by ICU's break rules, the properties of a
// character that texts are cut and trimmed by, and comparison of ASCII letters without case.

#include "corvalith/core/unicode_text.hpp"

#include <unicode/locid.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <cstdint>
#include <memory>

#include "corvalith/core/utf8.hpp"

namespace corvalith::core {

std::string unicode_lower_case(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::vector<std::size_t> grapheme_ends(std::string_view text) {
  std::vector<std::size_t> ends;
  // ICU reads malformed UTF-8 as U+FFFD of its own lengths: only valid text goes to it, and other
  // text is walked by the program's own steps, one cluster per step.
  const auto by_steps = [&] {
    ends.clear();
    for (std::size_t at = 0; at < text.size();) {
      at += utf8_step(text, at).length;
      ends.push_back(at);
    }
    return ends;
  };
  if (!is_valid_utf8(text)) return by_steps();
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UText, decltype(&utext_close)> utext(
      utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
  const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
      ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status), &ubrk_close);
  if (U_FAILURE(status)) return by_steps();
  ubrk_setUText(breaks.get(), utext.get(), &status);
  if (U_FAILURE(status)) return by_steps();
  ubrk_first(breaks.get());
  for (int32_t end = ubrk_next(breaks.get()); end != UBRK_DONE; end = ubrk_next(breaks.get())) {
    ends.push_back(static_cast<std::size_t>(end));
  }
  return ends;
}

bool is_white_space(char32_t code_point) {
  return u_isUWhiteSpace(static_cast<UChar32>(code_point));
}

bool is_decimal_digit(char32_t code_point) {
  return u_charType(static_cast<UChar32>(code_point)) == U_DECIMAL_DIGIT_NUMBER;
}

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace corvalith::core

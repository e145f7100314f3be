// Query terms and profile-name keys: Unicode white space and full lower-case
// mappings come from ICU so that every script is treated alike.

#include "catalog/catalog_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "corvalith/core/catalog.hpp"
#include "corvalith/core/unicode_text.hpp"

namespace corvalith::core {

namespace {

// Calls `on_char(c, bytes)` for every code point; a malformed sequence arrives
// as a negative c with its raw bytes.
template <class F>
void for_each_code_point(std::string_view text, F&& on_char) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    const int32_t start = offset;
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    on_char(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
  }
}

bool is_white_space(UChar32 c) {
  return c >= 0 && u_isUWhiteSpace(c);
}

std::vector<std::string> split_at_white_space(std::string_view query) {
  std::vector<std::string> terms;
  std::string current;
  for_each_code_point(query, [&](UChar32 c, std::string_view bytes) {
    if (is_white_space(c)) {
      if (!current.empty()) terms.push_back(std::move(current));
      current.clear();
    } else {
      current.append(bytes);
    }
  });
  if (!current.empty()) terms.push_back(std::move(current));
  return terms;
}

}  // namespace

std::vector<std::string> material_query_terms(std::string_view query) {
  std::vector<std::string> terms = split_at_white_space(query);
  for (std::string& term : terms) term = unicode_lower_case(term);
  return terms;
}

std::string normalize_profile_name(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for_each_code_point(text, [&](UChar32 c, std::string_view bytes) {
    if (is_white_space(c)) return;
    if (c == 'x' || c == 'X') {
      key.append("\u00D7");
    } else if (c >= 0 && c < 0x80) {
      key.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    } else {
      // One character at a time, so that no neighbour changes its mapping.
      key.append(unicode_lower_case(bytes));
    }
  });
  return key;
}

std::vector<std::string> profile_query_terms(std::string_view query) {
  std::vector<std::string> terms = split_at_white_space(query);
  for (std::string& term : terms) term = normalize_profile_name(term);
  return terms;
}

}  // namespace corvalith::core

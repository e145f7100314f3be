// XML character data: entities, controls, non-characters and bytes that are not UTF-8.

#include "corvalith/core/xml_text.hpp"

#include "corvalith/core/utf8.hpp"
#include "utf8_internal.hpp"

namespace corvalith::core {
namespace {

bool is_xml_line_break(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\r';
}

bool is_delete_or_c1(char32_t c) {
  return c >= 0x7F && c <= 0x9F;
}

}  // namespace

void append_xml_text(std::string& out, std::string_view text, XmlTextPolicy policy) {
  std::size_t i = 0;
  while (i < text.size()) {
    const Utf8Step step = utf8_step(text, i);
    i += step.length;
    if (!step.valid) {
      // A byte that starts no character would make the document unreadable. Every byte of
      // the step gets its own replacement: the rest are continuation bytes, which start none.
      for (std::size_t k = 0; k < step.length; ++k) out += kReplacementCharacter;
      continue;
    }
    const char32_t c = step.code_point;
    switch (c) {
      case U'"':
        out += "&quot;";
        continue;
      case U'&':
        out += "&amp;";
        continue;
      case U'\'':
        out += "&apos;";
        continue;
      case U'<':
        out += "&lt;";
        continue;
      case U'>':
        out += "&gt;";
        continue;
      default:
        break;
    }
    if (is_xml_line_break(c)) {
      if (policy.line_breaks_as_blanks)
        out += ' ';
      else
        out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF || (policy.drop_delete_and_c1 && is_delete_or_c1(c))) {
      // Dropped: XML cannot carry them, or the document has no use for them.
    } else {
      out.append(text.substr(i - step.length, step.length));
    }
  }
}

}  // namespace corvalith::core

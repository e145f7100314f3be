// Character data of the XML documents the program writes: the five entities, and what
// each kind of document does with the characters that XML 1.0 cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace corvalith::core {

/// What a kind of document does with the characters it treats apart. In every kind the
/// other C0 controls, U+FFFE and U+FFFF are dropped (a reader refuses a document that holds
/// them), and each byte of a sequence that is not UTF-8 becomes one U+FFFD.
struct XmlTextPolicy {
  bool line_breaks_as_blanks = false;  ///< tab, line feed and carriage return: a blank each, or kept
  bool drop_delete_and_c1 = false;     ///< DEL and U+0080 to U+009F: dropped, or kept
};

/// Appends `text` as XML character data, with `"`, `&`, `'`, `<` and `>` as entities.
void append_xml_text(std::string& out, std::string_view text, XmlTextPolicy policy);

}  // namespace corvalith::core

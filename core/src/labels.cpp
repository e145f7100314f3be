// Display labels of nodes and members, trimmed of Unicode white space, and default profile names.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <fmt/format.h>
#include <cstdint>

#include "corvalith/core/model_edit.hpp"

namespace corvalith::core {
namespace {

// Byte length of the white-space character that starts at `pos`, or 0 when there is none.
// Malformed UTF-8 counts as a visible character, so it is never trimmed away.
std::int32_t white_space_at(std::string_view text, std::int32_t pos) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t next = pos;
  UChar32 c = 0;
  U8_NEXT(bytes, next, length, c);
  return (c >= 0 && u_isUWhiteSpace(c)) ? next - pos : 0;
}

// Byte length of the white-space character that ends just before `end`, or 0.
std::int32_t white_space_before(std::string_view text, std::int32_t end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::int32_t start = end;
  UChar32 c = 0;
  U8_PREV(bytes, 0, start, c);
  return (c >= 0 && u_isUWhiteSpace(c)) ? end - start : 0;
}

std::string label_or(const std::optional<std::string>& label, char prefix, Id id) {
  if (label) {
    std::string trimmed = trim_white_space(*label);
    if (!trimmed.empty()) return trimmed;
  }
  return fmt::format("{}{}", prefix, id);
}

}  // namespace

std::string trim_white_space(std::string_view text) {
  // ICU indexes with 32-bit offsets; labels are far shorter, but stay safe on huge input.
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::string(text);
  std::int32_t begin = 0;
  auto end = static_cast<std::int32_t>(text.size());
  while (begin < end) {
    const std::int32_t n = white_space_at(text.substr(0, static_cast<std::size_t>(end)), begin);
    if (n == 0) break;
    begin += n;
  }
  while (end > begin) {
    const std::int32_t n = white_space_before(text, end);
    if (n == 0 || end - n < begin) break;
    end -= n;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::string node_display_label(const Node& node) {
  return label_or(node.label, 'N', node.id);
}

std::string member_display_label(const Member& member) {
  return label_or(member.label, 'M', member.id);
}

std::string node_label(const Model& model, Id node_id) {
  const auto it = model.nodes.find(node_id);
  return it == model.nodes.end() ? fmt::format("N{}", node_id) : node_display_label(it->second);
}

std::string member_label(const Model& model, Id member_id) {
  const auto it = model.members.find(member_id);
  return it == model.members.end() ? fmt::format("M{}", member_id) : member_display_label(it->second);
}

std::string default_profile_name(std::string_view section_name, std::string_view material_name) {
  std::string section = trim_white_space(section_name);
  std::string material = trim_white_space(material_name);
  if (!section.empty() && !material.empty()) return fmt::format("{} · {}", section, material);
  if (!section.empty()) return section;
  if (!material.empty()) return material;
  return "Profile";
}

}  // namespace corvalith::core

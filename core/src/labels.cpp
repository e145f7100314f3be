// Display labels of nodes and members, trimmed of Unicode white space, and default profile names.

#include "corvalith/core/labels.hpp"

#include <fmt/format.h>

#include "corvalith/core/white_space.hpp"

namespace corvalith::core {
namespace {

// Chooses the text shown for a node or member: the trimmed label, or a letter and the id when the
// label is absent or blank, so node 7 with the label "  " shows as "N7". The lookups by id end in
// the same helper.
std::string label_or(const std::optional<std::string>& label, char prefix, Id id) {
  if (label) {
    std::string trimmed = trim_white_space(*label);
    if (!trimmed.empty()) return trimmed;
  }
  return fmt::format("{}{}", prefix, id);
}

}  // namespace

std::string node_display_label(const Node& node) {
  return label_or(node.label, 'N', node.id);
}

std::string member_display_label(const Member& member) {
  return label_or(member.label, 'M', member.id);
}

std::string node_label(const Model& model, Id node_id) {
  const auto it = model.nodes.find(node_id);
  // An id the model lacks still gets a text, the same one an unlabelled node would have.
  return it == model.nodes.end() ? fmt::format("N{}", node_id) : node_display_label(it->second);
}

std::string member_label(const Model& model, Id member_id) {
  const auto it = model.members.find(member_id);
  return it == model.members.end() ? fmt::format("M{}", member_id) : member_display_label(it->second);
}

std::string default_profile_name(std::string_view section_name, std::string_view material_name) {
  std::string section = trim_white_space(section_name);
  std::string material = trim_white_space(material_name);
  // Both names trimmed give "IPE 200 · S235"; with one blank the other stands alone, without the
  // dot.
  if (!section.empty() && !material.empty()) return fmt::format("{} · {}", section, material);
  if (!section.empty()) return section;
  if (!material.empty()) return material;
  return "Profile";
}

}  // namespace corvalith::core

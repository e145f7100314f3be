// The item schemas that the argument tables of the tools refer to.

#include "tool_argument_tables.hpp"

namespace corvalith::mcp {

nlohmann::json number_items() {
  return nlohmann::json{{"type", "number"}};
}

nlohmann::json edit_operation_items() {
  return object_schema(kEditOperationFields);
}

}  // namespace corvalith::mcp

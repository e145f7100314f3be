// Where a command's document goes: standard output, or atomically into the output file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "corvalith/documents/command_output.hpp"
#include "corvalith/documents/json_text.hpp"

namespace corvalith::cli {

/// Prints the messages to standard error, then the pretty document to standard
/// output or atomically into the output file; returns the status (2 when the file cannot be written).
/// A document that the command line writes nowhere is neither printed nor written.
int emit_json_output(const documents::CommandOutput& output, const std::optional<std::string>& output_path);

/// Writes one whole document into the writer it is given.
using DocumentWriter = std::function<void(documents::JsonStreamWriter&)>;

/// emit_json_output for a document written piece by piece, never held whole:
/// standard output or the output file (atomically) get the same bytes.
int emit_streamed_json(const DocumentWriter& write_document, std::uint8_t status,
                       const std::optional<std::string>& output_path);

}  // namespace corvalith::cli

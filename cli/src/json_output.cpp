// Printing a command's messages and writing its document where it was asked for.

#include "json_output.hpp"

#include "corvalith/core/utf8.hpp"
#include "corvalith/documents/atomic_writer.hpp"
#include "corvalith/documents/command_output.hpp"
#include "corvalith/documents/exit_status.hpp"
#include "corvalith/documents/json_text.hpp"
#include "corvalith/io/io_error.hpp"
#include "standard_streams.hpp"

namespace corvalith::cli {

using documents::CommandOutput;
using documents::exit_code;
using documents::ExitStatus;
using documents::JsonStreamWriter;
using documents::write_atomically;

namespace {

// The document with its final line feed, handed to `write` piece by piece; the
// first failed write is kept and everything after it left unwritten.
core::Expected<void, io::IoError> write_document_to(const DocumentWriter& write_document, const io::ByteWriter& write) {
  core::Expected<void, io::IoError> outcome;
  JsonStreamWriter writer(
      [&](std::string_view piece) {
        if (outcome) outcome = write(piece);
      },
      2);
  write_document(writer);
  writer.text("\n");
  writer.flush();
  return outcome;
}

}  // namespace

int emit_json_output(const CommandOutput& output, const std::optional<std::string>& output_path) {
  for (const std::string& line : output.messages) print_message_line(line);
  if (output.command_line_writes_no_document) return output.status;
  return emit_streamed_json([&](JsonStreamWriter& writer) { writer.value(output.document); }, output.status,
                            output_path);
}

int emit_streamed_json(const DocumentWriter& write_document, std::uint8_t status,
                       const std::optional<std::string>& output_path) {
  if (!output_path) {
    auto written = write_document_to(write_document, write_standard_output);
    return written ? status : standard_output_failure(written.error());
  }
  auto written = write_atomically(
      *output_path, [&](const io::ByteWriter& write) { return write_document_to(write_document, write); });
  if (!written) {
    print_message_line("error: cannot write " + core::lossy_utf8(*output_path) + ": " +
                       io::io_error_text(written.error()));
    return exit_code(ExitStatus::Unusable);
  }
  return status;
}

}  // namespace corvalith::cli

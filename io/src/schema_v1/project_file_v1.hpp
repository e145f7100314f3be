// The top level of a project file: project information, units, the lists,
// analysis settings and pinned results; and the version probe read before it.
#pragma once

#include <optional>
#include <string_view>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/json_error.hpp"
#include "schema_v1/json_reader.hpp"
#include "schema_v1/json_writer.hpp"
#include "schema_v1/records.hpp"

namespace corvalith::io::schema_v1 {

Read<ProjectFileV1> read_project_file_v1(JsonReader& reader);
void write_project_file_v1(PrettyWriter& writer, const ProjectFileV1& file);

Read<ProjectV1> read_project_v1(JsonReader& reader);
void write_project_v1(PrettyWriter& writer, const ProjectV1& project);
Read<UnitsV1> read_units_v1(JsonReader& reader);
void write_units_v1(PrettyWriter& writer, const UnitsV1& units);
Read<AnalysisV1> read_analysis_v1(JsonReader& reader);
void write_analysis_v1(PrettyWriter& writer, const AnalysisV1& analysis);
Read<SecondOrderV1> read_second_order_v1(JsonReader& reader);
void write_second_order_v1(PrettyWriter& writer, const SecondOrderV1& settings);
Read<core::AnalysisOrder> read_analysis_order_v1(JsonReader& reader);
void write_analysis_order_v1(PrettyWriter& writer, core::AnalysisOrder order);
Read<PinnedResult> read_pinned_result_v1(JsonReader& reader);
void write_pinned_result_v1(PrettyWriter& writer, PinnedResult kind);

/// The whole text as one ProjectFileV1 followed by nothing but white space.
core::Expected<ProjectFileV1, JsonError> parse_project_file_v1(std::string_view text);

/// True when the first value of the text opens an object.
bool opens_with_object(std::string_view text);

/// What the probe found under `format_version`: no value, or the value as read.
struct VersionProbe {
  std::optional<BufferedValue> format_version;
};

/// Reads the whole text, keeping only `format_version` (any value; null is none).
core::Expected<VersionProbe, JsonError> parse_version_probe(std::string_view text);

}  // namespace corvalith::io::schema_v1

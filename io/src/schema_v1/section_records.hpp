// Sections, their shapes and the parts of built-up shapes in the project file.
#pragma once

#include <vector>

#include "schema_v1/json_reader.hpp"
#include "schema_v1/json_writer.hpp"
#include "schema_v1/records.hpp"

namespace corvalith::io::schema_v1 {

Read<SectionV1> read_section_v1(JsonReader& reader);
Read<std::vector<SectionV1>> read_section_v1_list(JsonReader& reader);
void write_section_v1(PrettyWriter& writer, const SectionV1& section);

/// The shape of a section: the tag is judged in place, the kind's keys after the whole value.
Read<ShapeV1> read_shape_v1(JsonReader& reader);
/// The shape of a built-up part, already in memory; its tag may also be a kind index.
Read<ShapeV1> read_buffered_shape_v1(const BufferedValue& value);
void write_shape_v1(PrettyWriter& writer, const ShapeV1& shape);

Read<SectionPartV1> read_section_part_v1(const BufferedValue& value);
Read<std::vector<SectionPartV1>> read_section_part_v1_list(const BufferedValue& value);
void write_section_part_v1(PrettyWriter& writer, const SectionPartV1& part);

}  // namespace corvalith::io::schema_v1

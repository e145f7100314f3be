// The conversion between the file's records and the in-memory Project.
#pragma once

#include <map>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/io/project.hpp"
#include "corvalith/io/project_file_error.hpp"
#include "schema_v1/records.hpp"

namespace corvalith::io::schema_v1 {

/// Builds the Project through the model's edit operations, in the fixed entity order.
core::Expected<Project, ProjectFileError> project_file_from_v1(ProjectFileV1 file);

/// The in-memory shape of a section; parts that nest or are generic are refused.
core::Expected<core::SectionShape, ProjectFileError> shape_from_v1(core::Id section, ShapeV1 shape);
core::Expected<std::vector<core::SectionPart>, ProjectFileError> section_parts_from_v1(
    core::Id section, std::vector<SectionPartV1> parts);
core::EndReleases release_flags_from_v1(const std::optional<EndReleasesV1>& releases);
core::Expected<std::map<core::Id, core::SupportDisplacement>, ProjectFileError> support_displacements_from_v1(
    core::Id load_case, const std::vector<SupportDisplacementV1>& displacements);

/// The records of a project; refuses numbers that JSON cannot hold.
core::Expected<ProjectFileV1, ProjectFileError> project_file_to_v1(const Project& project);

}  // namespace corvalith::io::schema_v1

// The DOCX package: the report's parts and pictures written into a zip archive
// in memory, every entry dated 1980-01-01 00:00:00 so that the same report
// always gives the same bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvalith/core/expected.hpp"
#include "corvalith/report/report_error.hpp"
#include "docx/parts.hpp"

namespace corvalith::report {

/// One entry to write: its name inside the archive and its bytes.
struct PackageEntry {
  std::string name;
  std::string_view bytes;
};

/// True for an entry stored without compression (a name ending in ".png").
bool stored_uncompressed(std::string_view entry_name);

/// The zip archive of the entries in order: deflated (PNG stored), mode 0644, DOS time 1980-01-01 00:00:00.
core::Expected<std::string, ReportError> write_zip_archive(const std::vector<PackageEntry>& entries);

/// The whole package: the nine parts in their fixed order, then the media files in list order.
core::Expected<std::string, ReportError> write_docx_package(std::string_view body, const std::vector<MediaFile>& media,
                                                            const CoreProperties& properties);

}  // namespace corvalith::report

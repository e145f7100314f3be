// The package writer on libzip: the archive is built on a memory source and
// read back from it after closing, so no file of our own is ever written.
#include "docx/package.hpp"
#include "docx/styles.hpp"

#include <zip.h>

#include <cstdio>
#include <memory>

namespace corvalith::report {
namespace {

// The earliest DOS date, 1980-01-01 (years since 1980 << 9 | month << 5 | day), at 00:00:00.
constexpr zip_uint16_t kDosDate = (0u << 9) | (1u << 5) | 1u;
constexpr zip_uint16_t kDosTime = 0;
// A regular file with rw-r--r--, in the high half of the external attributes.
constexpr zip_uint32_t kUnixMode = 0100644u;

ReportError write_error(std::string message) {
  return ReportError{ReportError::Write{std::move(message)}};
}

ReportError zip_error_text(zip_error_t* error) {
  return write_error(zip_error_strerror(error));
}

ReportError archive_error(zip_t* archive) {
  return zip_error_text(zip_get_error(archive));
}

struct SourceRelease {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourceHandle = std::unique_ptr<zip_source_t, SourceRelease>;

struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, ArchiveDiscard>;

// Adds one entry; its bytes are only referenced and must stay alive until the archive is closed.
core::Expected<void, ReportError> add_package_part(zip_t* archive, const PackageEntry& entry) {
  zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
  if (source == nullptr) return core::unexpected(archive_error(archive));
  const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);  // not taken over by a failed add
    return core::unexpected(archive_error(archive));
  }
  const auto at = static_cast<zip_uint64_t>(index);
  const zip_int32_t method = stored_uncompressed(entry.name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (zip_set_file_compression(archive, at, method, 0) != 0 ||
      zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, kUnixMode << 16) != 0) {
    return core::unexpected(archive_error(archive));
  }
  return {};
}

// The whole content of a closed archive's memory source.
core::Expected<std::string, ReportError> read_source(zip_source_t* source) {
  if (zip_source_open(source) != 0) return core::unexpected(zip_error_text(zip_source_error(source)));
  std::string bytes;
  char buffer[65536];
  while (true) {
    const zip_int64_t n = zip_source_read(source, buffer, sizeof buffer);
    if (n < 0) {
      ReportError error = zip_error_text(zip_source_error(source));
      zip_source_close(source);
      return core::unexpected(std::move(error));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  zip_source_close(source);
  return bytes;
}

}  // namespace

bool stored_uncompressed(std::string_view entry_name) {
  return entry_name.size() >= 4 && entry_name.substr(entry_name.size() - 4) == ".png";
}

core::Expected<std::string, ReportError> write_zip_archive(const std::vector<PackageEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  SourceHandle source(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!source) {
    ReportError failure = zip_error_text(&error);
    zip_error_fini(&error);
    return core::unexpected(std::move(failure));
  }
  ArchiveHandle archive(zip_open_from_source(source.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    ReportError failure = zip_error_text(&error);
    zip_error_fini(&error);
    return core::unexpected(std::move(failure));
  }
  zip_error_fini(&error);
  // The archive now holds the source; keep our own reference to read it after closing.
  zip_source_keep(source.get());

  for (const PackageEntry& entry : entries) {
    CORVALITH_TRY_VOID(add_package_part(archive.get(), entry));
  }
  if (zip_close(archive.get()) != 0) return core::unexpected(archive_error(archive.get()));
  (void)archive.release();  // closed: zip_close freed it
  return read_source(source.get());
}

core::Expected<std::string, ReportError> write_docx_package(std::string_view body, const std::vector<MediaFile>& media,
                                                            const CoreProperties& properties) {
  // Every generated text lives here until the archive is closed.
  const std::string core = core_xml(properties);
  const std::string document = document_xml(body);
  const std::string footer = footer_xml(properties.title);
  const std::string rels = document_rels_xml(media);

  std::vector<PackageEntry> entries = {
      {"[Content_Types].xml", content_types_xml()},
      {"_rels/.rels", package_rels_xml()},
      {"docProps/core.xml", core},
      {"docProps/app.xml", app_xml()},
      {"word/document.xml", document},
      {"word/styles.xml", styles_xml()},
      {"word/settings.xml", settings_xml()},
      {"word/footer1.xml", footer},
      {"word/_rels/document.xml.rels", rels},
  };
  for (const MediaFile& file : media) entries.push_back({"word/media/" + file.name, file.bytes});
  return write_zip_archive(entries);
}

}  // namespace corvalith::report

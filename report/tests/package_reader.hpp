// Reads a zip package back in tests: libzip for the entries and their bytes,
// the central directory itself for the raw DOS date and time of each entry.
#pragma once

#include <zip.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvalith::report::test_support {

struct ReadEntry {
  std::string name;
  std::string bytes;
  std::int32_t method = -1;
  std::uint8_t opsys = 0;
  std::uint32_t attributes = 0;
  std::uint16_t dos_time = 0xFFFF;
  std::uint16_t dos_date = 0xFFFF;
  bool encrypted = false;
};

inline std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

inline std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

/// Every entry in archive order, or none when libzip cannot open the bytes.
inline std::optional<std::vector<ReadEntry>> read_package(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) return std::nullopt;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(source);
    return std::nullopt;
  }
  std::vector<ReadEntry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto at = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(archive, at, 0, &stat);
    ReadEntry entry;
    entry.name = stat.name;
    entry.method = stat.comp_method;
    entry.encrypted = stat.encryption_method != ZIP_EM_NONE;
    zip_file_get_external_attributes(archive, at, 0, &entry.opsys, &entry.attributes);
    zip_file_t* file = zip_fopen_index(archive, at, 0);
    if (file != nullptr) {
      entry.bytes.resize(stat.size);
      const zip_int64_t n = zip_fread(file, entry.bytes.data(), stat.size);
      entry.bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
      zip_fclose(file);
    }
    entries.push_back(std::move(entry));
  }
  zip_close(archive);

  // The DOS time and date of each central directory record, walked from the end-of-directory record.
  if (bytes.size() < 22) return std::nullopt;
  std::size_t end = bytes.size() - 22;
  while (end > 0 && le32(bytes, end) != 0x06054b50u) --end;
  std::size_t at = le32(bytes, end + 16);
  for (ReadEntry& entry : entries) {
    if (at + 46 > bytes.size() || le32(bytes, at) != 0x02014b50u) return std::nullopt;
    entry.dos_time = le16(bytes, at + 12);
    entry.dos_date = le16(bytes, at + 14);
    at += 46u + le16(bytes, at + 28) + le16(bytes, at + 30) + le16(bytes, at + 32);
  }
  return entries;
}

/// The entries by name.
inline std::map<std::string, std::string> package_parts(const std::vector<ReadEntry>& entries) {
  std::map<std::string, std::string> parts;
  for (const ReadEntry& e : entries) parts[e.name] = e.bytes;
  return parts;
}

}  // namespace corvalith::report::test_support

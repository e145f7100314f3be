// The bounds and defaults that files, settings and requests are held to, each written once so that
// the check, the help text, the message and the tool schema that name it can never disagree.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvalith::core {

/// Whole numbers from `min` to `max`, both included.
struct CountRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;

  [[nodiscard]] constexpr bool contains(std::uint64_t value) const { return value >= min && value <= max; }
};

/// The largest project file read, 1 GiB: a larger file or an endless stream is refused once that
/// many bytes have come, so that no input can exhaust memory before the parser sees it.
inline constexpr std::uint64_t kProjectFileSizeLimit = std::uint64_t{1} << 30;
/// The same bound in the unit its message names.
inline constexpr std::uint64_t kProjectFileSizeLimitGiB = kProjectFileSizeLimit >> 30;

/// The parts each member is divided into for second-order analysis and buckling.
inline constexpr CountRange kMemberSubdivisions{1, 100};
/// The second-order iteration limit: the validator refuses less, an edit sets no more.
inline constexpr CountRange kSecondOrderIterations{1, 10000};

/// The buckling modes one analysis is asked for (`buckling --modes`); drawing mode m asks for m.
inline constexpr CountRange kBucklingModes{1, 100};
inline constexpr std::uint32_t kDefaultBucklingModes = 1;
/// The buckling modes the report shows per load case and combination; 0 leaves the chapter out.
inline constexpr CountRange kReportBucklingModes{0, 20};
inline constexpr std::uint32_t kDefaultReportBucklingModes = 0;

/// The most stations one member query answers, given as positions or as evenly spaced samples.
inline constexpr std::size_t kMaxMemberStations = 1000;
/// The evenly spaced stations a member query may ask for, both ends included.
inline constexpr CountRange kMemberSamples{2, 200};
inline constexpr std::uint32_t kDefaultMemberSamples = 11;

/// The catalogue entries listed per kind by one search.
inline constexpr CountRange kCatalogEntries{1, 500};
inline constexpr std::uint32_t kDefaultCatalogEntries = 50;

}  // namespace corvalith::core

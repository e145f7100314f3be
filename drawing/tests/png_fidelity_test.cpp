// Our picture against an independent SVG renderer set in the same font: where
// either picture carries ink, the two must agree, allowing a one-pixel shift.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/drawing/png_rendering.hpp"
#include "drawing_fixtures.hpp"

namespace corvalith::drawing {
namespace {

namespace fs = std::filesystem;

// Renders the example drawing with the library and with rsvg-convert, decodes both PNG files
// through cairo and measures in each direction how much of one picture's ink the other matches.
// The SVG and both PNG files lie in one temporary directory, and the decoded pictures must have
// the same size before they are compared. The background colour is read from the corner of our
// picture and used for both. Without rsvg-convert on the path the test is skipped.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  // Rows lie one after another without padding. Nothing checks the range here, so callers must
  // keep x and y inside the picture.
  std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// A file that cannot be read gives a picture of 0 × 0 with no pixels; the caller's size checks
// catch it.
Pixels decode(const std::string& path) {
  Pixels p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < p.height; ++y) {
      // The stride counts bytes and may exceed four per pixel, so rows are stepped in bytes and
      // only `width` pixels of each are copied.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
      p.argb.insert(p.argb.end(), row, row + p.width);
    }
  }
  cairo_surface_destroy(s);
  return p;
}

// Takes the largest difference over the four bytes, not their sum: 0xFFFAFAF8 against 0xFF000000
// gives 250.
int channel_distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 32; shift += 8)
    d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return d;
}

// The share of ink pixels of `a` that have a pixel of `b` within the tolerance in their 3 × 3 neighbourhood.
double matched_share(const Pixels& a, const Pixels& b, std::uint32_t background, int tolerance) {
  std::size_t ink = 0;
  std::size_t matched = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.at(x, y);
      // Near-background pixels are not ink: 0xFFF2F2F0 on 0xFFFAFAF8 differs by 8 and is passed
      // over, 0xFFF1F1EF differs by 9 and counts.
      if (channel_distance(p, background) <= 8) continue;
      ++ink;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy) {
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int bx = x + dx;
          const int by = y + dy;
          // At the border part of the neighbourhood lies outside `b`, where `at` would read past
          // the pixels.
          if (bx < 0 || by < 0 || bx >= b.width || by >= b.height) continue;
          found = channel_distance(p, b.at(bx, by)) <= tolerance;
        }
      }
      matched += found ? 1 : 0;
    }
  }
  // A picture without ink scores 0, so a blank rendering fails the threshold instead of passing
  // with nothing to compare.
  return ink == 0 ? 0.0 : static_cast<double>(matched) / static_cast<double>(ink);
}

TEST(PngFidelity, AgreesWithAnIndependentRendererWhereThereIsInk) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
  const fs::path dir = corvalith::testing::make_test_directory("corvalith-fidelity-");
  fs::create_directories(dir / "cache");

  const std::string svg = testing::example_drawing();
  corvalith::testing::write_file(dir / "drawing.svg", svg);

  auto ours = render_svg_to_png(png_render_options(), svg, 1.0F);
  ASSERT_TRUE(ours.has_value()) << ours.error();
  std::ofstream(dir / "ours.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(ours->bytes.data()), static_cast<std::streamsize>(ours->bytes.size()));

  // The other renderer finds fonts through fontconfig: give it only the embedded font's file.
  const fs::path font_dir = fs::path(CORVALITH_FONT_FILE).parent_path();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // command below reads it.
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << font_dir.string()
                                    << "</dir><cachedir>" << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  const std::string command = "FONTCONFIG_FILE='" + (dir / "fonts.conf").string() + "' rsvg-convert '" +
                              (dir / "drawing.svg").string() + "' -o '" + (dir / "theirs.png").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const Pixels a = decode((dir / "ours.png").string());
  const Pixels b = decode((dir / "theirs.png").string());
  // These stop the test before `a.at(0, 0)` could read from a picture that failed to decode.
  ASSERT_EQ(a.width, 1200);
  ASSERT_EQ(a.height, 850);
  ASSERT_EQ(b.width, a.width);
  ASSERT_EQ(b.height, a.height);
  const std::uint32_t background = a.at(0, 0);
  EXPECT_EQ(background, 0xFFFAFAF8u);
  // Both directions are needed: this one misses what only the other renderer drew, the next one
  // what only ours drew.
  const double ours_in_theirs = matched_share(a, b, background, 48);
  const double theirs_in_ours = matched_share(b, a, background, 48);
  EXPECT_GE(ours_in_theirs, 0.90);
  EXPECT_GE(theirs_in_ours, 0.90);
  std::cout << "ink agreement: ours in theirs " << ours_in_theirs << ", theirs in ours " << theirs_in_ours << "\n";
  if (std::getenv("CORVALITH_KEEP_FIDELITY") == nullptr)
    fs::remove_all(dir);
  else
    std::cout << "pictures kept in " << dir << "\n";
}

}  // namespace
}  // namespace corvalith::drawing

// Rendering drawings to PNG: sizes, scale and size errors, the renderer's subset, and independence of the machine.
#include "corvalith/drawing/png_rendering.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "corvalith/drawing/model_drawing.hpp"
#include "corvalith/testing/address_space.hpp"
#include "drawing_fixtures.hpp"

// Feeds the example drawing and small hand-written SVGs to render_svg_to_png and checks the
// picture's size and bytes or the error message it returns. Two checks need a process of their
// own. The out-of-memory case runs in a gtest death-test child with a limited address space. The
// environment case starts this same test binary again, filtered to one test, which writes its PNG
// to the path in CORVALITH_PNG_TARGET for the parent to compare with its own rendering.
extern char** environ;

namespace corvalith::drawing {
namespace {

using testing::example_drawing;

// `size` is pasted in as raw attribute text, so a case can also pass none at all or an unsupported
// attribute in its place.
std::string minimal_svg(const std::string& size, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>";
}

TEST(PngRendering, DefaultDrawingAtScaleTwo) {
  const PngRenderOptions options = png_render_options();
  EXPECT_FALSE(options.default_family.empty());
  auto image = render_svg_to_png(options, example_drawing(), 2.0F);
  ASSERT_TRUE(image.has_value()) << image.error();
  EXPECT_EQ(image->width, 2400u);
  EXPECT_EQ(image->height, 1700u);
  // `size` stays in the drawing's own units, while width and height are multiplied by the scale:
  // 1200 × 2 = 2400.
  EXPECT_EQ(image->size, (DrawingSize{1200.0F, 850.0F}));
  // Guards the next line, which reads the eight bytes of the PNG signature.
  ASSERT_GT(image->bytes.size(), 8u);
  EXPECT_EQ(std::string(image->bytes.begin(), image->bytes.begin() + 8), "\x89PNG\r\n\x1a\n");
  // The same drawing renders to the same bytes every time.
  EXPECT_EQ(render_svg_to_png(options, example_drawing(), 2.0F)->bytes, image->bytes);
}

TEST(PngRendering, ScaleAndSizeErrors) {
  const PngRenderOptions options = png_render_options();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<float, std::string>> scales = {
      {0.0F, "invalid scale 0"},
      {-1.0F, "invalid scale -1"},
      {std::numeric_limits<float>::quiet_NaN(), "invalid scale NaN"},
      {inf, "invalid scale inf"}};
  for (const auto& [scale, message] : scales) {
    auto image = render_svg_to_png(options, example_drawing(), scale);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error(), message);
  }
  // One side over the limit is enough: 10000 × 2 = 20000 exceeds 16384, while 850 × 2 = 1700 does
  // not.
  auto wide = render_svg_to_png(options, example_drawing(10000, 850), 2.0F);
  ASSERT_FALSE(wide.has_value());
  EXPECT_EQ(wide.error(), "a 20000×1700 px picture is empty or larger than 16384 px");
  // A fraction of a pixel still gives a whole one: 0.3 becomes 1, where rounding to the nearest
  // would leave an empty picture.
  auto tiny = render_svg_to_png(options, minimal_svg(R"(width="0.3" height="0.3")", ""), 1.0F);
  ASSERT_TRUE(tiny.has_value()) << tiny.error();
  EXPECT_EQ(tiny->width, 1u);
  EXPECT_EQ(tiny->height, 1u);
}

// Renders at scale 2 with 256 MiB of address space beyond what the process holds now, prints what
// the rendering returned and exits with 0 for an error.
[[noreturn]] void render_within_little_memory(const PngRenderOptions& options, const std::string& svg) {
  // The limit holds for the rest of the process, so this function may run only in a child that
  // ends with it.
  corvalith::testing::limit_address_space(std::size_t{256} << 20);
  auto image = render_svg_to_png(options, svg, 2.0F);
  std::fprintf(stderr, "%s\n", image ? "rendered" : image.error().c_str());
  // The exit code is inverted: the error is the expected outcome, and a picture that renders after
  // all fails the test.
  std::exit(image ? 1 : 0);
}

TEST(PngRendering, APictureThatCannotBeMadeIsAnError) {
  if (!corvalith::testing::address_space_can_be_limited())
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
  // 16384 × 16384 px, the largest picture allowed, takes 1 GiB of pixels that the child cannot get:
  // the memory ran out, not the picture, which the limit on its sides (ScaleAndSizeErrors) refuses.
  const std::string svg = example_drawing(8192, 8192);
  // Built in the parent, before the limit applies, so that only the rendering has to manage with
  // little memory.
  const PngRenderOptions options = png_render_options();
  // The pattern is anchored at both ends, so additional output on stderr, such as an abort
  // message, fails the test too.
  EXPECT_EXIT(render_within_little_memory(options, svg), ::testing::ExitedWithCode(0), "^out of memory\n$");
}

TEST(PngRendering, AnythingOutsideTheSubsetIsAnError) {
  const PngRenderOptions options = png_render_options();
  const std::string size = R"(width="100" height="100")";
  // Each message names the offending element, attribute or value, so a case refused for another
  // reason fails. The `transform` case needs the delimiter `x` because its text contains `)"`,
  // which would end a plain raw string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {minimal_svg(size, R"(<path d="M0 0L1 1"/>)"), "unsupported element `path`"},
      {minimal_svg(size, R"x(<rect x="0" y="0" width="1" height="1" transform="scale(4)"/>)x"),
       "unsupported attribute `transform` on `rect`"},
      {minimal_svg(size, R"(<g fill="#000000"><circle cx="1" cy="1" r="1"/></g>)"),
       "unsupported attribute `fill` on `g`"},
      {minimal_svg(size, R"(<text x="1" y="1">a<tspan>b</tspan></text>)"), "unsupported element `tspan` inside `text`"},
      {minimal_svg(size, R"(<line x1="0" y1="0" x2="1" y2="1" stroke="red"/>)"),
       "invalid value `red` of attribute `stroke`"},
      {minimal_svg(size, R"(<polyline points="0,0 1"/>)"), "invalid value `0,0 1` of attribute `points`"},
      {minimal_svg(R"(style="x")", ""), "unsupported attribute `style` on `svg`"},
      {minimal_svg("", ""), "the `svg` element declares no size"},
      {"<html/>", "the document element is `html`, not `svg`"},
  };
  for (const auto& [svg, message] : cases) {
    auto image = render_svg_to_png(options, svg, 1.0F);
    ASSERT_FALSE(image.has_value()) << svg;
    EXPECT_EQ(image.error(), message) << svg;
  }
  auto broken = render_svg_to_png(options, "<svg", 1.0F);
  ASSERT_FALSE(broken.has_value());
  // Only the prefix is compared; the rest of the message is left open.
  EXPECT_TRUE(broken.error().starts_with("SVG parse error: ")) << broken.error();
}

// Run by the test below in a fresh process with a hostile environment; writes the PNG to the named file.
TEST(PngRendering, WriteForEnvironmentCheck) {
  // The variable is the switch: in an ordinary run of the whole suite it is unset and this test
  // skips itself.
  const char* target = std::getenv("CORVALITH_PNG_TARGET");
  if (target == nullptr) GTEST_SKIP() << "run only as the child of SameBytesWithoutFontConfiguration";
  auto image = render_svg_to_png(png_render_options(), example_drawing(), 2.0F);
  // A failure here makes the child exit with a non-zero status, which the parent checks after
  // waiting.
  ASSERT_TRUE(image.has_value());
  std::ofstream(target, std::ios::binary)
      .write(reinterpret_cast<const char*>(image->bytes.data()), static_cast<std::streamsize>(image->bytes.size()));
}

TEST(PngRendering, SameBytesWithoutFontConfiguration) {
  const std::filesystem::path dir = corvalith::testing::make_test_directory("corvalith-png-env-");
  const std::string empty_config = (dir / "fonts.conf").string();
  const std::string target = (dir / "child.png").string();
  // Opening the stream creates the file, which stays empty: the child's fontconfig variable then
  // names a configuration without content.
  std::ofstream(empty_config).flush();

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Drops the variables that could lead to a user's font settings. The old FONTCONFIG_FILE must
    // go as well, or the entry appended below would be a second one of the same name.
    if (entry.starts_with("HOME=") || entry.starts_with("FONTCONFIG_FILE=") || entry.starts_with("XDG_")) continue;
    env.push_back(entry);
  }
  env.push_back("FONTCONFIG_FILE=" + empty_config);
  env.push_back("CORVALITH_PNG_TARGET=" + target);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  // The pointers refer to the strings in `env`, so `env` must not change or go away before the
  // spawn. The list has to end with a null pointer.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The link names the running executable, so the child is this same binary wherever it was
  // started from.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=PngRendering.WriteForEnvironmentCheck";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so 0 means the child was started.
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  // The child's file may be read only after it has ended. A child killed by a signal has no exit
  // status and fails the check below.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The parent renders in its own unchanged environment; equal bytes show that the removed and
  // replaced variables had no influence on the picture.
  auto here = render_svg_to_png(png_render_options(), example_drawing(), 2.0F);
  ASSERT_TRUE(here.has_value());
  const std::string child = testing::read_file(target);
  EXPECT_EQ(child, std::string(here->bytes.begin(), here->bytes.end()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvalith::drawing

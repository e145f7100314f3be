// The DOCX package: its fixed parts byte for byte, the media entries, their order and a real unzip.

#include "docx/package.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corvalith/core/version.hpp"
#include "corvalith/report/report_error.hpp"
#include "corvalith/testing/files.hpp"
#include "docx/parts.hpp"
#include "docx/styles.hpp"
#include "package_reader.hpp"

// The expected parts are long XML texts split over adjacent literals on purpose.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
namespace corvalith::report {
namespace {

using test_support::read_package;
using test_support::ReadEntry;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The line break is part of the constant, so every comparison built on it also demands that the
// root element starts on the second line.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// CoreProperties is filled by position: title, subject, creator, description. The last two stay
// empty, and a test varies only the title, which comes back in the footer as well as in the core
// properties.
CoreProperties properties(std::string title) {
  return CoreProperties{std::move(title), "Structural analysis report", "", ""};
}

// Each figure gives its PNG first and its SVG second, and the tests below expect relationships and
// archive entries in this same order. The PNG bytes are the eight-byte signature plus four
// characters, hence the length 12. They are no real images, so the package has to carry media
// through as plain bytes.
std::vector<MediaFile> two_figures() {
  return {
      {"figure1.png", "rIdPng1", std::string("\x89PNG\r\n\x1a\n one", 12)},
      {"figure1.svg", "rIdSvg1", "<svg>one</svg>"},
      {"figure2.png", "rIdPng2", std::string("\x89PNG\r\n\x1a\n two", 12)},
      {"figure2.svg", "rIdSvg2", "<svg>two</svg>"},
  };
}

// An exact size notices a changed byte that the substring checks further down would let pass. A
// wanted change to one of these parts therefore needs its new size here too.
TEST(DocxPackage, FixedPartsHaveTheirExactSizes) {
  EXPECT_EQ(content_types_xml().size(), 1170u);
  EXPECT_EQ(package_rels_xml().size(), 594u);
  // This part contains the text of CORVALITH_VERSION, so a version string of another length
  // changes the size: going from five characters to six would make it 207.
  EXPECT_EQ(app_xml().size(), 206u);
  EXPECT_EQ(settings_xml().size(), 340u);
  // The styles join the loop for the declaration and the final line break, although their size is
  // not pinned above.
  for (std::string_view part : {content_types_xml(), package_rels_xml(), app_xml(), settings_xml(), styles_xml()}) {
    EXPECT_THAT(std::string(part), StartsWith(std::string(kDeclaration)));
    EXPECT_EQ(part.back(), '\n');
  }
}

TEST(DocxPackage, FixedPartsSpellTheirContent) {
  const std::string types(content_types_xml());
  // Defaults and overrides, in their order, each on its own line.
  const std::vector<std::string> lines = {
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">",
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>",
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
      "<Default Extension=\"png\" ContentType=\"image/png\"/>",
      "<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>",
      "<Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>",
      "<Override PartName=\"/word/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>",
      "<Override PartName=\"/word/settings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>",
      "<Override PartName=\"/word/footer1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>",
      "<Override PartName=\"/docProps/core.xml\" "
      "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>",
      "<Override PartName=\"/docProps/app.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>",
      "</Types>",
  };
  // The whole part is rebuilt and compared for equality, so an extra entry, a changed order or a
  // missing line break fails as surely as a wrong content type. The declaration brings its own
  // line break, which is why the loop adds one only after the elements.
  std::string expected(kDeclaration);
  for (const std::string& line : lines) expected += line + "\n";
  EXPECT_EQ(types, expected);

  EXPECT_THAT(
      std::string(package_rels_xml()),
      HasSubstr("<Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
                "Target=\"docProps/core.xml\"/>\n"));
  // CORVALITH_VERSION is joined to its neighbours as a string literal, so it has to stay a macro
  // that expands to one. The leading ">" closes the root tag and so pins Application as its first
  // child.
  EXPECT_THAT(std::string(app_xml()),
              HasSubstr("><Application>Corvalith " CORVALITH_VERSION "</Application></Properties>\n"));
  // updateFields asks the word processor to refresh fields when it opens the document. Page counts
  // and the contents are written as fields with provisional text, so they depend on it.
  EXPECT_THAT(std::string(settings_xml()),
              HasSubstr("<w:updateFields w:val=\"true\"/><w:defaultTabStop w:val=\"709\"/>"));
}

// Titles are user text and reach two separate parts, so the escaping is checked in both: an
// unescaped "&" or "<" would make either part malformed XML.
TEST(DocxPackage, FooterAndCorePropertiesEscapeTheTitle) {
  const std::string footer = footer_xml("Hall & <Annex>");
  EXPECT_THAT(footer, HasSubstr("<w:t xml:space=\"preserve\">Hall &amp; &lt;Annex&gt;</w:t></w:r><w:r><w:tab/></w:r>"));
  // A field is a run sequence: begin, instruction, separate, the text shown until the field is
  // refreshed (here "1"), end. Dropping or reordering a run breaks the field. The spaces around
  // "of" survive only because of xml:space="preserve".
  EXPECT_THAT(footer, HasSubstr("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                                "xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar "
                                "w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar "
                                "w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\"> of </w:t></w:r>"));
  EXPECT_THAT(footer, HasSubstr("> NUMPAGES </w:instrText>"));
  EXPECT_THAT(footer, ::testing::EndsWith("</w:p></w:ftr>\n"));

  const std::string core = core_xml(CoreProperties{"A & B", "Structural analysis report", "", ""});
  // An empty creator and description still produce their elements, so the part has the same shape
  // with or without them.
  EXPECT_THAT(core, HasSubstr("<dc:title>A &amp; B</dc:title><dc:subject>Structural analysis report</dc:subject>"
                              "<dc:creator></dc:creator><dc:description></dc:description></cp:coreProperties>\n"));
}

TEST(DocxPackage, DocumentWrapsTheBodyWithTheA4Section) {
  // The body arrives as finished XML and goes in unescaped, so escaping is the duty of whoever
  // builds it.
  const std::string document = document_xml("<w:p/>");
  EXPECT_THAT(document, StartsWith(std::string(kDeclaration) + "<w:document xmlns:w="));
  // The section properties have to be the last child of the body. Sizes are in twentieths of a
  // point, 1440 to the inch: 11906 by 16838 is 210 by 297 mm, and a margin of 1134 is 20 mm. The
  // text width is 11906 - 2 * 1134 = 9638, or 170 mm.
  EXPECT_THAT(document, HasSubstr("<w:body><w:p/><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
                                  "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
                                  "w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/>"
                                  "</w:sectPr></w:body></w:document>\n"));
  // The five prefixes in their order.
  const std::size_t w = document.find("xmlns:w="), r = document.find("xmlns:r="), wp = document.find("xmlns:wp="),
                    a = document.find("xmlns:a="), pic = document.find("xmlns:pic=");
  // The "=" in each search text matters: without it "xmlns:w" would also match "xmlns:wp".
  EXPECT_LT(w, r);
  EXPECT_LT(r, wp);
  EXPECT_LT(wp, a);
  EXPECT_LT(a, pic);
}

TEST(DocxPackage, DocumentRelationshipsListTheMediaAfterTheThreeFixedOnes) {
  const std::string none = document_rels_xml({});
  // Without media the footer is the last relationship and the closing tag follows it directly.
  // With media the same spot continues with the first figure.
  EXPECT_THAT(none, HasSubstr("Target=\"footer1.xml\"/></Relationships>\n"));
  const std::string two = document_rels_xml(two_figures());
  // Targets are relative to the folder of the document part, so "media/figure1.png" means the
  // entry "word/media/figure1.png". The ids are those given in the MediaFile, and the document
  // body has to refer to the same ones.
  EXPECT_THAT(two, HasSubstr("Target=\"footer1.xml\"/><Relationship Id=\"rIdPng1\" "
                             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                             "Target=\"media/figure1.png\"/><Relationship Id=\"rIdSvg1\""));
  EXPECT_THAT(two, HasSubstr("Target=\"media/figure2.svg\"/></Relationships>\n"));
}

TEST(DocxPackage, StylesDefineEveryStyleInOrder) {
  const std::string styles(styles_xml());
  const std::vector<std::string> ids = {"Normal",   "Title",       "Subtitle",   "Heading1",  "Heading2",
                                        "Heading3", "TOCHeading",  "TOC1",       "TOC2",      "Note",
                                        "Warning",  "Figure",      "Caption",    "TableText", "TableHeader",
                                        "TableGap", "TableNormal", "ReportTable"};
  // Zero works as the start because the XML declaration comes before the first style, so even the
  // first match lies above it.
  std::size_t previous = 0;
  for (const std::string& id : ids) {
    // The quotes on both sides make the match exact: "Normal" does not find "TableNormal".
    const std::size_t at = styles.find("w:styleId=\"" + id + "\"");
    // This check has to stop the test: npos is the largest value and would pass the order check
    // below.
    ASSERT_NE(at, std::string::npos) << id;
    EXPECT_GT(at, previous) << id;
    // Both searches run backwards from the id. They meet at the same position only if the last
    // line break before the id is directly followed by the opening style tag.
    EXPECT_EQ(styles.rfind("\n<w:style ", at), styles.rfind('\n', at)) << id << " starts a line";
    previous = at;
  }
  const std::vector<std::string> fragments = {
      "<w:rFonts w:ascii=\"Calibri\" w:hAnsi=\"Calibri\" w:eastAsia=\"Calibri\" w:cs=\"Calibri\"/><w:sz w:val=\"20\"/>"
      "<w:szCs w:val=\"20\"/><w:lang w:val=\"en-GB\"/>",
      "<w:spacing w:after=\"80\" w:line=\"259\" w:lineRule=\"auto\"/>",
      "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>",
      "w:styleId=\"Title\"><w:name w:val=\"Title\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Subtitle\"/>"
      "<w:qFormat/><w:pPr><w:spacing w:before=\"2400\" w:after=\"200\"/></w:pPr><w:rPr><w:b/>"
      "<w:color w:val=\"1F3864\"/><w:sz w:val=\"52\"/><w:szCs w:val=\"52\"/>",
      "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr>"
      "<w:keepNext/><w:pageBreakBefore/><w:pBdr><w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"2\" "
      "w:color=\"1F3864\"/></w:pBdr><w:spacing w:before=\"240\" w:after=\"160\"/><w:outlineLvl w:val=\"0\"/>",
      "<w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:color w:val=\"1F3864\"/><w:sz w:val=\"26\"/>",
      "<w:outlineLvl w:val=\"2\"/></w:pPr><w:rPr><w:b/><w:color w:val=\"2F5496\"/><w:sz w:val=\"22\"/>",
      "<w:name w:val=\"TOC Heading\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr>",
      "<w:name w:val=\"toc 2\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr><w:spacing "
      "w:after=\"40\"/><w:ind w:left=\"220\"/>",
      "<w:name w:val=\"Note\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:i/><w:color w:val=\"595959\"/>",
      "<w:name w:val=\"Warning\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:b/><w:color w:val=\"C00000\"/>",
      "<w:keepNext/><w:spacing w:before=\"120\" w:after=\"40\"/><w:jc w:val=\"center\"/>",
      "<w:name w:val=\"caption\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>",
      "<w:name w:val=\"Table Header\"/><w:basedOn w:val=\"TableText\"/><w:pPr><w:keepNext/></w:pPr><w:rPr><w:b/>"
      "<w:color w:val=\"FFFFFF\"/>",
      "<w:spacing w:after=\"120\" w:line=\"120\" w:lineRule=\"exact\"/></w:pPr><w:rPr><w:sz w:val=\"8\"/>",
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
      "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
      "<w:left w:w=\"108\" w:type=\"dxa\"/>",
      "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"8EA9DB\"/>",
      "<w:tblStylePr w:type=\"firstRow\"><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"1F3864\"/>",
      "<w:tblStylePr w:type=\"band1Horz\"><w:tcPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF2FA\"/>",
  };
  for (const std::string& fragment : fragments) EXPECT_THAT(styles, HasSubstr(fragment));
  // Quick styles: exactly Normal, Title, Subtitle, the three headings and the caption.
  std::size_t quick = 0;
  // Continuing at + 1 steps past the match just counted, and npos ends the loop.
  for (std::size_t at = styles.find("<w:qFormat/>"); at != std::string::npos;
       at = styles.find("<w:qFormat/>", at + 1)) {
    ++quick;
  }
  // The fragments above show the marker on some styles. Only the total shows that the others, such
  // as the contents heading, do not carry it.
  EXPECT_EQ(quick, 7u);
}

TEST(DocxPackage, EntriesComeInOrderWithTheirMethodsDatesAndModes) {
  const auto package = write_docx_package("<w:p/>", two_figures(), properties("Frame"));
  ASSERT_TRUE(package);
  const auto entries = read_package(*package);
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const ReadEntry& e : *entries) names.push_back(e.name);
  // The nine fixed parts come first, then the media in the order they were passed in. The list is
  // exact, so folder entries or additional parts would fail it.
  EXPECT_THAT(names,
              ::testing::ElementsAre("[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
                                     "word/document.xml", "word/styles.xml", "word/settings.xml", "word/footer1.xml",
                                     "word/_rels/document.xml.rels", "word/media/figure1.png", "word/media/figure1.svg",
                                     "word/media/figure2.png", "word/media/figure2.svg"));
  for (const ReadEntry& e : *entries) {
    const bool png = e.name.ends_with(".png");
    // PNG data is already compressed, so deflating it again would gain next to nothing, while SVG
    // is text and shrinks well.
    EXPECT_EQ(e.method, png ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << e.name;
    // A DOS date is (year - 1980) << 9 | month << 5 | day, so 0x21 is 0 | 1 << 5 | 1. ReadEntry
    // starts both fields at 0xFFFF, so the values seen here were really read from the directory.
    EXPECT_EQ(e.dos_date, 0x21) << e.name;  // 1980-01-01
    EXPECT_EQ(e.dos_time, 0) << e.name;     // 00:00:00
    EXPECT_EQ(e.opsys, ZIP_OPSYS_UNIX) << e.name;
    // For a Unix entry the upper 16 bits of the attributes hold the file mode. The mask drops the
    // file type: 0100644 becomes 0644, readable by all and writable by the owner.
    EXPECT_EQ((e.attributes >> 16) & 0777, 0644u) << e.name;
    EXPECT_FALSE(e.encrypted) << e.name;
  }
  const auto parts = test_support::package_parts(*entries);
  EXPECT_EQ(parts.at("[Content_Types].xml"), content_types_xml());
  EXPECT_EQ(parts.at("word/styles.xml"), styles_xml());
  // Index 2 is the PNG of the second figure. Its signature holds both CR LF and a lone LF, so a
  // line-break conversion on the way would show here.
  EXPECT_EQ(parts.at("word/media/figure2.png"), two_figures()[2].bytes);
  EXPECT_EQ(parts.at("word/media/figure1.svg"), "<svg>one</svg>");
  EXPECT_THAT(parts.at("word/footer1.xml"), HasSubstr(">Frame</w:t>"));
}

TEST(DocxPackage, WithoutMediaThereAreNineEntries) {
  const auto package = write_docx_package("", {}, properties("Frame"));
  ASSERT_TRUE(package);
  const auto entries = read_package(*package);
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->size(), 9u);
  // An empty media list still writes the relationships part, because the fixed relationships live
  // there too.
  EXPECT_EQ(test_support::package_parts(*entries).at("word/_rels/document.xml.rels"), document_rels_xml({}));
}

// Two calls this close could read the same clock time, so equal bytes alone do not prove a fixed
// date. The entry test checks the date itself.
TEST(DocxPackage, TheSameInputGivesTheSameBytes) {
  const auto first = write_docx_package("<w:p/>", two_figures(), properties("Frame"));
  const auto second = write_docx_package("<w:p/>", two_figures(), properties("Frame"));
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
}

TEST(DocxPackage, UnzipTestsThePackageWithoutError) {
  const auto package = write_docx_package("<w:p/>", two_figures(), properties("Frame"));
  ASSERT_TRUE(package);
  const std::filesystem::path dir = corvalith::testing::make_test_directory("corvalith-package-test-");
  const std::filesystem::path path = dir / "package.docx";
  corvalith::testing::write_file(path, *package);
  // The -t option makes unzip extract every entry in memory and check its CRC. The test needs an
  // unzip program on the path: without one the shell returns a nonzero status and the check below
  // fails.
  const std::string command = "unzip -tq '" + path.string() + "' > /dev/null 2>&1";
  // EXPECT rather than ASSERT lets the test go on after a failure, so the directory is still
  // removed.
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::filesystem::remove_all(dir);
}

// The rule is case-sensitive, looks at the end of the name only and includes the dot, which is why
// a bare "png" does not count.
TEST(DocxPackage, OnlyAnExactPngSuffixIsStored) {
  EXPECT_TRUE(stored_uncompressed("word/media/figure1.png"));
  EXPECT_FALSE(stored_uncompressed("word/media/figure1.PNG"));
  EXPECT_FALSE(stored_uncompressed("word/media/figure1.png.svg"));
  EXPECT_FALSE(stored_uncompressed("png"));
}

TEST(DocxPackage, AnArchiveErrorIsAWriteError) {
  // A repeated entry name is refused by the archive writer.
  const std::string bytes = "x";
  const auto package = write_zip_archive({{"a.xml", bytes}, {"a.xml", bytes}});
  ASSERT_FALSE(package);
  // Only the fixed beginning of the message is pinned; the detail after it is left open.
  EXPECT_THAT(report_error_display(package.error()), StartsWith("cannot write the report document: "));
}

}  // namespace
}  // namespace corvalith::report
// NOLINTEND(bugprone-suspicious-missing-comma)

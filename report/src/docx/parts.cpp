// The XML parts of the package. The fixed parts are written out whole so that
// their bytes are visible here and never depend on a serializer.
#include "docx/parts.hpp"

#include "corvalith/core/version.hpp"
#include "docx/body.hpp"

namespace corvalith::report {
namespace {

// Builds the XML of the package parts as plain strings. Fixed parts are compile-time literals
// returned as views; the others are assembled at each call from the caller's texts, with titles
// and properties escaped on the way in and body markup copied untouched. The parts refer to each
// other by relationship id and path, so an id or file name changed in one must change in the
// others and in the package writer.
#define CORVALITH_XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"

constexpr std::string_view kWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kImageRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The declaration is a macro, not a constant, because only adjacent literals join at compile time.
// The rels, png and svg defaults cover the relationship parts and pictures by extension, while
// each other part needs its own Override, or a reader sees it as plain application/xml.
constexpr std::string_view kContentTypes = CORVALITH_XML_DECLARATION
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>\n"
    "<Default Extension=\"svg\" ContentType=\"image/svg+xml\"/>\n"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
    "<Override PartName=\"/word/settings.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>\n"
    "<Override PartName=\"/word/footer1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>\n"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
    "<Override PartName=\"/docProps/app.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>\n"
    "</Types>\n";

// These targets resolve from the package root and must equal the entry names the package writer
// uses. Targets in the document's own relationships resolve from word/ instead.
constexpr std::string_view kPackageRels = CORVALITH_XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>\n"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
    "Target=\"docProps/core.xml\"/>\n"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" "
    "Target=\"docProps/app.xml\"/>\n"
    "</Relationships>\n";

// The version is joined in by literal concatenation, so the macro must expand to a string literal,
// and it reaches the XML unescaped.
constexpr std::string_view kApp = CORVALITH_XML_DECLARATION
    "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
    "<Application>Corvalith " CORVALITH_VERSION "</Application></Properties>\n";

// updateFields asks the word processor to refresh fields on opening, which replaces the
// placeholder results written by simple_field.
constexpr std::string_view kSettings = CORVALITH_XML_DECLARATION
    "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:updateFields w:val=\"true\"/><w:defaultTabStop w:val=\"709\"/><w:compat>"
    "<w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/>"
    "</w:compat></w:settings>\n";

// A field of five runs whose shown result is "1" until the reader updates it.
std::string simple_field(std::string_view name) {
  // The runs must stay in this order: begin, instruction, separate, shown result, end. The name
  // goes in unescaped, so it has to be a plain field code such as PAGE.
  std::string out = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> ";
  out += name;
  out +=
      " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  return out;
}

// The declaration and the unclosed start tag of a root with the prefixes w and r declared.
std::string word_root_start(std::string_view element) {
  // The start tag stays open so that document_xml can add more namespaces to it; every caller must
  // write the closing '>' itself.
  std::string out = CORVALITH_XML_DECLARATION "<";
  out += element;
  out += " xmlns:w=\"";
  out += kWordNamespace;
  out += "\" xmlns:r=\"";
  out += kRelationshipsNamespace;
  out += '"';
  return out;
}

// Only the text is escaped; the name is copied as is into both tags and needs a prefix that the
// enclosing root declares. An empty text still gives an element, with nothing between its tags.
void append_element(std::string& out, std::string_view name, std::string_view text) {
  out += '<';
  out += name;
  out += '>';
  out += xml_escape(text);
  out += "</";
  out += name;
  out += '>';
}

}  // namespace

// The views of the fixed parts point at static storage and never expire, so the package writer can
// list them directly, while it must keep the built strings in locals until the archive is closed.
std::string_view content_types_xml() {
  return kContentTypes;
}
std::string_view package_rels_xml() {
  return kPackageRels;
}
std::string_view app_xml() {
  return kApp;
}
std::string_view settings_xml() {
  return kSettings;
}

std::string core_xml(const CoreProperties& properties) {
  std::string out = CORVALITH_XML_DECLARATION
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
  append_element(out, "dc:title", properties.title);
  append_element(out, "dc:subject", properties.subject);
  append_element(out, "dc:creator", properties.creator);
  append_element(out, "dc:description", properties.description);
  out += "</cp:coreProperties>\n";
  return out;
}

// The body is inserted without escaping or checking, so it must already be well-formed markup
// whose texts went through xml_escape.
std::string document_xml(std::string_view body) {
  std::string out = word_root_start("w:document");
  // The inline pictures written by figure_paragraph use the prefixes wp, a and pic without
  // declaring them; without these declarations the part would not be namespace-valid XML. The asvg
  // prefix is declared by each picture itself.
  out +=
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
  out += body;
  // Section properties must be the last child of the body, so they follow all content. The text
  // width is 11906 - 2 × 1134 = 9638 dxa, on which the picture width and the footer's tab stop
  // also rely. rIdFooter has to match the id in document_rels_xml.
  out +=
      "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
      "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\" w:header=\"567\" w:footer=\"567\" "
      "w:gutter=\"0\"/></w:sectPr></w:body></w:document>\n";
  return out;
}

std::string footer_xml(std::string_view title) {
  std::string out = word_root_start("w:ftr");
  // The leading '>' closes the root's start tag. The right tab stop at 9638 lies on the right
  // margin, so the title stays left and the page count ends flush right.
  out +=
      "><w:p><w:pPr><w:pStyle w:val=\"Note\"/><w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"4\" "
      "w:color=\"8EA9DB\"/></w:pBdr><w:tabs><w:tab w:val=\"right\" w:pos=\"9638\"/></w:tabs></w:pPr>"
      "<w:r><w:t xml:space=\"preserve\">";
  out += xml_escape(title);
  out += "</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r>";
  out += simple_field("PAGE");
  out += "<w:r><w:t xml:space=\"preserve\"> of </w:t></w:r>";
  out += simple_field("NUMPAGES");
  out += "</w:p></w:ftr>\n";
  return out;
}

std::string document_rels_xml(const std::vector<MediaFile>& media) {
  std::string out = CORVALITH_XML_DECLARATION
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
      "<Relationship Id=\"rIdSettings\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings\" "
      "Target=\"settings.xml\"/>"
      "<Relationship Id=\"rIdFooter\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" Target=\"footer1.xml\"/>";
  // Ids and names are copied unescaped, so they must be safe inside an attribute, and each id must
  // be unique here and equal the one the picture markup embeds. The target is relative to word/:
  // figure1.png becomes media/figure1.png, stored as word/media/figure1.png. An empty list leaves
  // just the three fixed relationships.
  for (const MediaFile& file : media) {
    out += "<Relationship Id=\"";
    out += file.relationship_id;
    out += "\" Type=\"";
    out += kImageRelationship;
    out += "\" Target=\"media/";
    out += file.name;
    out += "\"/>";
  }
  out += "</Relationships>\n";
  return out;
}

}  // namespace corvalith::report

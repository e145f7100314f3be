// The XML parts of the DOCX package: the fixed ones and those filled in from the
// report (document, core properties, footer, the document's relationships).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvalith::report {

/// One picture of the package: its file name under word/media/, its relationship id and its bytes.
struct MediaFile {
  std::string name;
  std::string relationship_id;
  std::string bytes;
};

/// The four texts of the core properties part, unescaped.
struct CoreProperties {
  std::string title;
  std::string subject;
  std::string creator;
  std::string description;
};

/// "[Content_Types].xml".
std::string_view content_types_xml();
/// "_rels/.rels".
std::string_view package_rels_xml();
/// "docProps/app.xml".
std::string_view app_xml();
/// "word/settings.xml".
std::string_view settings_xml();

/// "docProps/core.xml" with the escaped properties.
std::string core_xml(const CoreProperties& properties);
/// "word/document.xml": the body text as given, then the page's section properties.
std::string document_xml(std::string_view body);
/// "word/footer1.xml": the escaped title, then "Page {PAGE} of {NUMPAGES}".
std::string footer_xml(std::string_view title);
/// "word/_rels/document.xml.rels": styles, settings, footer, then one image per media file.
std::string document_rels_xml(const std::vector<MediaFile>& media);

}  // namespace corvalith::report

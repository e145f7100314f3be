// "word/styles.xml": the document defaults and every style the report body names.
#pragma once

#include <string_view>

namespace corvalith::report {

/// "word/styles.xml".
std::string_view styles_xml();

}  // namespace corvalith::report

// Text of the BBS, in code page 437 bytes, made safe and readable in an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace taly {

// The bytes as HTML text in UTF-8: & < > " and ' become character references,
// control characters other than tab, line feed and carriage return become U+FFFD
// (HTML has no place for them), and every other byte becomes its code page 437
// character. The result is safe in element content and in quoted attributes.
std::string HtmlText(std::string_view cp437);

}  // namespace taly

// Text of the BBS, in code page 437 bytes (or, for text the sysop typed, UTF-8),
// made safe and readable in an HTML page.
#pragma once

#include <string>
#include <string_view>

namespace taly {

// The bytes as HTML text in UTF-8: & < > " and ' become character references,
// control characters other than tab, line feed and carriage return become U+FFFD
// (HTML has no place for them), and every other byte becomes its code page 437
// character. The result is safe in element content and in quoted attributes.
std::string HtmlText(std::string_view cp437);

// Text the sysop typed (HtmlTitle) as HTML text in UTF-8: taken as UTF-8 when it
// is valid UTF-8 with a byte above 127 (a title written in a UTF-8 editor), else
// as code page 437 as HtmlText takes it. Escaped as HtmlText escapes, C1 control
// characters (U+0080 to U+009F) becoming U+FFFD as well.
std::string HtmlTypedText(std::string_view text);

}  // namespace taly

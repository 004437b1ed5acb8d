// HTML escaping of code page 437 text, one byte at a time.
#include "stats/html_text.h"

#include "platform/cp437.h"

namespace taly {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character reference of a byte that HTML gives a meaning, or nullptr.
const char* ReferenceFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

bool IsForbiddenControl(unsigned char byte) {
  return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 4);
  for (char c : cp437) {
    auto byte = static_cast<unsigned char>(c);
    if (const char* reference = ReferenceFor(c)) {
      out += reference;
    } else if (IsForbiddenControl(byte)) {
      platform::AppendUtf8(out, kReplacementCharacter);
    } else {
      platform::AppendUtf8(out, platform::Cp437CodePoint(byte));
    }
  }
  return out;
}

}  // namespace taly

// HTML escaping of code page 437 text, one byte at a time, and of typed text
// that may be UTF-8.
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

// The code points of valid UTF-8 text (no overlong forms, no surrogates, none
// above U+10FFFF); false when the bytes are no such text.
bool DecodeUtf8(std::string_view bytes, std::u32string& codePoints) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || bytes.size() - i < length) return false;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    codePoints.push_back(point);
    i += length;
  }
  return true;
}

bool HasByteAbove127(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) > 127) return true;
  }
  return false;
}

}  // namespace

std::string HtmlTypedText(std::string_view text) {
  std::u32string codePoints;
  if (!HasByteAbove127(text) || !DecodeUtf8(text, codePoints)) return HtmlText(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char32_t point : codePoints) {
    if (point < 0x80 && ReferenceFor(static_cast<char>(point)) != nullptr) {
      out += ReferenceFor(static_cast<char>(point));
    } else if ((point < 0x80 && IsForbiddenControl(static_cast<unsigned char>(point))) ||
               (point >= 0x80 && point <= 0x9F)) {
      platform::AppendUtf8(out, kReplacementCharacter);
    } else {
      platform::AppendUtf8(out, point);
    }
  }
  return out;
}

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

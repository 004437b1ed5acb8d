// Expansion of %NAME% references in control-file paths.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/control_file.h"
#include "config/value_forms.h"
#include "lists/text_case.h"
#include "platform/process.h"

namespace taly {

namespace {

// Longest name that is looked up. A longer one is left in the text as written, so
// the path shows it rather than a lookup of a shortened name.
constexpr std::size_t kMaxNameLength = 127;

// The end of the name that starts at from: the closing '%', white space, or the end.
std::size_t NameEnd(const std::string& text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && text[end] != '%' && !IsCSpace(text[end])) ++end;
  return end;
}

std::string VariableText(std::string_view name) {
  std::optional<std::string> value = platform::GetEnvironment(ToUpperAscii(name));
  return value ? *value : std::string("EnvNotFound");
}

// Expands the reference whose '%' stands at percent into out; gives the position
// after what it consumed.
std::size_t ExpandReference(const std::string& text, std::size_t percent, std::string& out) {
  std::size_t end = NameEnd(text, percent + 1);
  bool closed = end < text.size() && text[end] == '%';
  std::size_t next = end < text.size() ? end + 1 : end;
  std::string_view name(text.data() + percent + 1, end - percent - 1);
  if (!closed || name.size() > kMaxNameLength) {
    out.append(text, percent, next - percent);
  } else if (name.empty()) {
    out += '%';
  } else {
    out += VariableText(name);
  }
  return next;
}

}  // namespace

std::string ExpandEnvironment(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%') {
      i = ExpandReference(text, i, out);
    } else {
      out += text[i++];
    }
  }
  LowerAsciiInPlace(out);
  return out;
}

}  // namespace taly

// Text-mode reading of small text files: line-end translation and the DOS end mark.
#include "config/text_file.h"

namespace taly {

namespace {

constexpr char kEndOfText = '\x1a';

}  // namespace

std::string TextModeContent(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != kEndOfText; ++i) {
    bool crBeforeLf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (!crBeforeLf) text += bytes[i];
  }
  return text;
}

platform::OpenResult ReadTextFile(const std::string& path, platform::Share share, std::string& text) {
  std::string bytes;
  platform::OpenResult result = platform::ReadWholeFile(path, share, bytes);
  if (result == platform::OpenResult::Ok) text = TextModeContent(bytes);
  return result;
}

}  // namespace taly

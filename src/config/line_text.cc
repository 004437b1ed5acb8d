// Line-end stripping shared by every reader of text files.
#include "config/line_text.h"

namespace taly {

void StripLineEnd(std::string& text) {
  while (!text.empty()) {
    char c = text.back();
    if (c != '\n' && c != '\r' && c != '\\' && c != ' ') break;
    text.pop_back();
  }
}

}  // namespace taly

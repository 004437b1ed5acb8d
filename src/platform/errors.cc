// Storage of the last platform error; the text comes from the C library unless a
// platform layer supplies its own (an unmapped drive, for example).
#include "platform/errors.h"

#include <cstring>

namespace taly::platform {
namespace {
int g_number = 0;
std::string g_text;
}  // namespace

int LastErrorNumber() { return g_number; }

std::string LastErrorText() { return g_text.empty() ? std::string(std::strerror(g_number)) : g_text; }

void SetLastErrorFromSystem(int number) {
  g_number = number;
  g_text = std::strerror(number);
}

void SetLastError(int number, std::string text) {
  g_number = number;
  g_text = std::move(text);
}

}  // namespace taly::platform

// Console output of the POSIX builds: unbuffered writes to file descriptors 1 and 2.
// The program's bytes are code page 437. A terminal whose locale is UTF-8 is given
// their Unicode characters instead, so that the 0xFE of a progress line shows as
// its square bullet; a file or a pipe gets the bytes exactly as written.
// TALY_CONSOLE=cp437 or TALY_CONSOLE=utf8 forces either form.
#include <langinfo.h>
#include <locale.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"

namespace taly::platform {
namespace {

enum class ConsoleForm { Bytes, Unicode };

void WriteAllTo(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The character set that the environment's locale (LC_ALL, LC_CTYPE, LANG) names
// is UTF-8; the program's own locale is not changed to find out.
bool LocaleIsUtf8() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return false;
  const char* codeset = ::nl_langinfo_l(CODESET, locale);
  bool utf8 = codeset != nullptr && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  ::freelocale(locale);
  return utf8;
}

ConsoleForm FormFor(int fd) {
  const char* forced = std::getenv("TALY_CONSOLE");
  std::string_view choice = forced != nullptr ? forced : "";
  if (choice == "cp437") return ConsoleForm::Bytes;
  if (choice == "utf8" || choice == "utf-8") return ConsoleForm::Unicode;
  return ::isatty(fd) == 1 && LocaleIsUtf8() ? ConsoleForm::Unicode : ConsoleForm::Bytes;
}

void WriteInForm(int fd, ConsoleForm form, std::string_view bytes) {
  if (form == ConsoleForm::Bytes) return WriteAllTo(fd, bytes);
  try {
    WriteAllTo(fd, Cp437ToUtf8(bytes));
  } catch (const std::bad_alloc&) {
    WriteAllTo(fd, bytes);  // without memory for the Unicode form, the bytes themselves
  }
}

}  // namespace

void WriteConsole(std::string_view bytes) {
  static const ConsoleForm form = FormFor(1);
  WriteInForm(1, form, bytes);
}

void WriteError(std::string_view bytes) {
  static const ConsoleForm form = FormFor(2);
  WriteInForm(2, form, bytes);
}

}  // namespace taly::platform

// Making and recognising the temporary names of the safe file replacement.
#include "platform/replacement_names.h"

#include <cstddef>
#include <string>

#include "platform/ascii_case.h"

namespace taly::platform {
namespace {

constexpr std::string_view kMark = ".taly-";
// With a ten-digit process number and a sixteen-byte unique part, the whole name is at most 1 +
// 200 + 6 + 10 + 1 + 16 = 234 bytes.
constexpr std::size_t kLongestTargetName = 200;
constexpr std::size_t kLongestNumber = 10;
constexpr std::size_t kLongestUnique = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsLetterOrDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the decimal number (at most 32 bits) at the start of text; gives how many
// digits it took, 0 when there is no such number.
std::size_t ReadNumber(std::string_view text, unsigned long& number) {
  std::size_t digits = 0;
  unsigned long long value = 0;
  // The loop lets an eleventh digit in, so that a number too long can be told from one of ten
  // digits; eleven still fit the 64 bits of value. So 4294967295 is read, while 4294967296 gives 0
  // and leaves number as it was.
  while (digits < text.size() && digits <= kLongestNumber && IsDigit(text[digits]))
    value = value * 10 + static_cast<unsigned long long>(text[digits++] - '0');
  if (digits > kLongestNumber || value > 0xFFFFFFFFull) return 0;
  number = static_cast<unsigned long>(value);
  return digits;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The backup's name of a target name: its extension (or, without one, its end)
// replaced by ".bak".
std::string BackupNameOf(std::string_view targetName) {
  std::size_t dot = targetName.find_last_of('.');
  // A dot in front starts no extension: "FILES.BBS" gives "FILES.bak", but ".profile" gives
  // ".profile.bak".
  std::string_view stem = dot == std::string_view::npos || dot == 0 ? targetName : targetName.substr(0, dot);
  return std::string(stem) + ".bak";
}

bool IsUniquePart(std::string_view text) {
  if (text.empty() || text.size() > kLongestUnique) return false;
  for (char c : text) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

}  // namespace

std::string TemporaryFileName(std::string_view targetName, unsigned long pid, std::string_view unique) {
  std::string name = ".";
  name += targetName.substr(0, kLongestTargetName);
  name += kMark;
  name += std::to_string(pid);
  name += '-';
  name += unique;
  return name;
}

bool ParseTemporaryFileName(std::string_view name, unsigned long& pid) {
  // The last mark counts: the target's own name may hold one too, but a unique part has no dot.
  std::size_t mark = name.rfind(kMark);
  // A mark at 0 or 1 would leave no target name behind the leading dot.
  if (name.empty() || name[0] != '.' || mark == std::string_view::npos || mark < 2) return false;
  std::string_view rest = name.substr(mark + kMark.size());
  std::size_t digits = ReadNumber(rest, pid);
  if (digits == 0 || digits >= rest.size() || rest[digits] != '-') return false;
  return IsUniquePart(rest.substr(digits + 1));
}

bool IsTemporaryNameFor(std::string_view name, std::string_view targetName, unsigned long& pid) {
  if (!ParseTemporaryFileName(name, pid)) return false;
  // Parsing has put the mark at 2 or later, so the length is at least 1; in
  // ".FILES.BBS.taly-4242-a8Zk3q" the mark is at 10 and nine bytes are taken.
  std::string_view named = name.substr(1, name.rfind(kMark) - 1);
  std::string backup = BackupNameOf(targetName);
  // The backup's name is cut after ".bak" is added, as TemporaryFileName would cut it: a 199-byte
  // name without a dot keeps only the "." of it.
  return SameIgnoringCase(named, targetName.substr(0, kLongestTargetName)) ||
         SameIgnoringCase(named, std::string_view(backup).substr(0, kLongestTargetName));
}

}  // namespace taly::platform

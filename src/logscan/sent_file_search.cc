// Finding and judging the name of a sent file in one log line.
#include "logscan/sent_file_search.h"


#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "lists/byte_words.h"
#include "logscan/vector_sweeps.h"
#include "platform/ascii_case.h"

#if TALY_SSE2_SWEEPS
#include <emmintrin.h>
#endif

namespace taly {
namespace {

// Compared by length and first byte before the bytes: nearly every base differs there.
bool IsRejectedName(std::string_view base) {
  if (base.empty()) return false;
  return std::any_of(RejectedNames.begin(), RejectedNames.end(), [base](std::string_view rejected) {
    return rejected.size() == base.size() && rejected[0] == base[0] && rejected == base;
  });
}

// A byte loop: the texts are a few bytes long and a library compare costs a call.
bool BeginsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[i] != prefix[i]) return false;
  }
  return true;
}

// For each byte, the entries of RejectedExtensions whose second byte it is, one
// bit an entry.
constexpr std::array<std::uint32_t, 256> RejectedExtensionsBySecondByte() {
  std::array<std::uint32_t, 256> entries{};
  for (std::size_t k = 0; k < RejectedExtensions.size(); ++k) {
    entries[static_cast<unsigned char>(RejectedExtensions[k][1])] |= std::uint32_t{1} << k;
  }
  return entries;
}

constexpr std::array<std::uint32_t, 256> kRejectedBySecondByte = RejectedExtensionsBySecondByte();
static_assert(RejectedExtensions.size() <= 32, "one bit an entry");

// An extension holds one dot, at its start, and so does every entry: it contains
// an entry exactly when it begins with it. Only the entries that share its
// second byte can begin it.
bool IsRejectedExtension(std::string_view extension) {
  if (extension.size() < 2) return false;
  for (std::uint32_t entries = kRejectedBySecondByte[static_cast<unsigned char>(extension[1])]; entries != 0;
       entries &= entries - 1) {
    if (BeginsWith(extension, RejectedExtensions[static_cast<std::size_t>(std::countr_zero(entries))])) return true;
  }
  return false;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view Cut(std::string_view part, std::size_t limit) { return part.substr(0, limit); }

bool EndsName(char c) { return c == ' ' || c == '\n' || c == ';'; }

// The end of a name and its last separator are searched sixteen bytes a step
// with SSE2 (which every x86-64 processor has), and a word a step in a text
// shorter than that or on a processor without SSE2; its capitals are lowered
// a word a step. Each step past the last whole one looks at the last bytes of
// the text instead, shifted down or lowered twice.
constexpr std::size_t kLanes = 16;

#if TALY_SSE2_SWEEPS
__m128i LoadLanes(const char* text) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)); }

// One bit for each of the sixteen bytes at text that ends a name.
std::uint32_t NameEndsAt(const char* text) {
  __m128i bytes = LoadLanes(text);
  __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(ends));
}

#endif

std::uint64_t NameEndsIn(std::uint64_t word) {
  return BytesEqual(word, Repeated(' ')) | BytesEqual(word, Repeated('\n')) | BytesEqual(word, Repeated(';'));
}

std::size_t NameEndByWords(std::string_view line, std::size_t at) {
  for (; line.size() - at >= kWordBytes; at += kWordBytes) {
    std::uint64_t found = NameEndsIn(LoadWord(line.data() + at));
    if (found != 0) return at + FirstMarked(found);
  }
  std::size_t rest = line.size() - at;
  if (rest == 0) return at;
  if (line.size() >= kWordBytes) {
    std::uint64_t found = NameEndsIn(LoadWord(line.data() + line.size() - kWordBytes) >> (8 * (kWordBytes - rest)));
    return found != 0 ? at + FirstMarked(found) : line.size();
  }
  while (at < line.size() && !EndsName(line[at])) ++at;
  return at;
}

// Where the name that begins at from ends: its first blank, line feed or ";",
// else the line's end.
std::size_t NameEnd(std::string_view line, std::size_t from) {
  if (!TALY_SSE2_SWEEPS || line.size() < kLanes) return NameEndByWords(line, from);
#if TALY_SSE2_SWEEPS
  std::size_t at = from;
  for (; line.size() - at >= kLanes; at += kLanes) {
    std::uint32_t found = NameEndsAt(line.data() + at);
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
  }
  std::size_t rest = line.size() - at;
  if (rest == 0) return at;
  std::uint32_t found = NameEndsAt(line.data() + line.size() - kLanes) >> (kLanes - rest);
  return found != 0 ? at + static_cast<std::size_t>(std::countr_zero(found)) : line.size();
#endif
}

// Lowers the ASCII capitals of text, a word at a time (the last word of a
// text that ends within one is lowered twice, which changes nothing).
void LowerAsciiInPlace(std::string& text) {
  char* bytes = text.data();
  auto lower = [bytes](std::size_t at) {
    StoreWord(bytes + at, platform::FoldAsciiWord(LoadWord(bytes + at)));
  };
  std::size_t at = 0;
  for (; text.size() - at >= kWordBytes; at += kWordBytes) lower(at);
  if (at == text.size()) return;
  if (text.size() >= kWordBytes) return lower(text.size() - kWordBytes);
  for (; at < text.size(); ++at) bytes[at] = static_cast<char>(platform::FoldAscii(bytes[at]));
}

}  // namespace

std::optional<SearchMatch> FirstSearchStringMatch(std::string_view line, const StringList& searchStrings) {
  for (const ListItem& item : searchStrings) {
    if (item.text.empty()) continue;
    std::size_t at = line.find(item.text);
    if (at != std::string_view::npos) return SearchMatch{at, item.text.size()};
  }
  return std::nullopt;
}

bool NameAfterMatch(std::string_view line, const SearchMatch& match, std::string& name) {
  std::size_t blank = line.find(' ', match.position + match.length - 1);
  if (blank == std::string_view::npos) return false;
  std::size_t end = NameEnd(line, blank + 1);
  name.assign(line.data() + blank + 1, end - blank - 1);
  LowerAsciiInPlace(name);
  return true;
}

namespace {

// The parts of name from where its directory ends: one walk back from the end
// to the last separator, sixteen bytes and then a word a step, which finds the extension's dot too (a
// dot before the separator belongs to the directory).
struct NameStarts {
  std::size_t name = 0;       // behind the last separator at or after the drive
  std::size_t extension = 0;  // the last dot at or after name, else the name's end
};

NameStarts StartsOf(std::string_view name, std::size_t driveEnd) {
  NameStarts starts{.name = name.size(), .extension = name.size()};
  auto noteDot = [&](std::size_t dot) {
    if (starts.extension == name.size()) starts.extension = dot;
  };
  std::size_t& at = starts.name;
#if TALY_SSE2_SWEEPS
  for (; at - driveEnd >= kLanes; at -= kLanes) {
    std::size_t first = at - kLanes;
    __m128i bytes = LoadLanes(name.data() + first);
    auto separators = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')))));
    auto dots = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
    if (separators != 0) {
      std::size_t separator = 31 - static_cast<std::size_t>(std::countl_zero(separators));
      dots &= ~((std::uint32_t{2} << separator) - 1);
      if (dots != 0) noteDot(first + 31 - static_cast<std::size_t>(std::countl_zero(dots)));
      at = first + separator + 1;
      return starts;
    }
    if (dots != 0) noteDot(first + 31 - static_cast<std::size_t>(std::countl_zero(dots)));
  }
#endif
  for (; at - driveEnd >= kWordBytes; at -= kWordBytes) {
    std::size_t first = at - kWordBytes;
    std::uint64_t word = LoadWord(name.data() + first);
    std::uint64_t separators = BytesEqual(word, Repeated('\\')) | BytesEqual(word, Repeated('/'));
    std::uint64_t dots = BytesEqual(word, Repeated('.'));
    if (separators == 0) {
      if (dots != 0) noteDot(first + LastMarked(dots));
      continue;
    }
    std::size_t separator = LastMarked(separators);
    dots = separator == kWordBytes - 1 ? 0 : dots & ~std::uint64_t{0} << (8 * (separator + 1));
    if (dots != 0) noteDot(first + LastMarked(dots));
    at = first + separator + 1;
    return starts;
  }
  for (; at > driveEnd && !IsSeparator(name[at - 1]); --at) {
    if (name[at - 1] == '.') noteDot(at - 1);
  }
  return starts;
}

}  // namespace

NameParts SplitSentName(std::string_view name, const platform::PathLimits& limits) {
  std::size_t driveEnd = (name.size() >= 2 && name[1] == ':') ? 2 : 0;
  NameStarts starts = StartsOf(name, driveEnd);
  std::size_t nameStart = starts.name;
  std::size_t extensionStart = starts.extension;
  NameParts parts;
  parts.drive = name.substr(0, driveEnd);
  parts.directory = Cut(name.substr(driveEnd, nameStart - driveEnd), limits.directory);
  parts.base = Cut(name.substr(nameStart, extensionStart - nameStart), limits.base);
  parts.extension = Cut(name.substr(extensionStart), limits.extension);
  return parts;
}

NameVerdict JudgeSentName(std::string_view name, const StringList& ignorePaths, const platform::PathLimits& limits) {
  NameParts parts = SplitSentName(name, limits);
  if (IsRejectedName(parts.base) || IsRejectedExtension(parts.extension)) return NameVerdict::Refused;
  if (!ignorePaths.empty() && IsIgnoredPath(std::string(parts.drive).append(parts.directory), ignorePaths))
    return NameVerdict::Refused;
  return parts.extension == ".tic" ? NameVerdict::NotCounted : NameVerdict::Counted;
}

bool IsIgnoredPath(std::string_view folder, const StringList& ignorePaths) {
  if (folder.empty()) return false;
  for (const ListItem& item : ignorePaths) {
    if (item.text == folder) return true;
  }
  return false;
}

}  // namespace taly

// Random FILES.BBS lists for the counter editor's tests: entries with and without
// fields, patterns and path entries, tabs, comments, continuations, all kinds of
// line ends and end-of-file marks, with a record of what each line holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace taly::counter_testing {

// What the generator put into one line.
struct MadeLine {
  std::string content;
  std::string end;
  bool entry = false;                  // an entry the run looks at (not skipped, not a comment)
  std::string file;                    // the file a plain entry names, lower case; empty for a pattern
  std::optional<std::uint16_t> value;  // the value of its valid field
  bool valueKnown = true;              // false where words of the description may stand for Datelist words
};

// A made list, line by line, with the settings it was made for.
struct MadeList {
  std::vector<MadeLine> lines;
  std::string tail;
  bool datelist = false;
  long skipLines = 0;

  std::string Bytes() const {
    std::string bytes;
    for (const MadeLine& line : lines) bytes += line.content + line.end;
    return bytes + tail;
  }
};

// The files the lists name; entries name them in either case.
inline const std::vector<std::string> kFiles = {"foo.zip", "bar.arj", "lha213.exe", "readme", "x.zip"};

// Makes random lists from one seed, the same for the same seed.
class ListMaker {
 public:
  explicit ListMaker(unsigned seed) : random_(seed) {}

  MadeList Make() {
    MadeList list;
    list.datelist = Chance(4);
    list.skipLines = Pick(3) == 0 ? Pick(3) : 0;
    std::size_t count = Pick(12);
    for (std::size_t i = 0; i < count; ++i) list.lines.push_back(Line(list.datelist));
    for (std::size_t i = 0; i < list.lines.size() && static_cast<long>(i) < list.skipLines; ++i) {
      list.lines[i].entry = false;
    }
    if (!list.lines.empty() && !list.lines.back().content.empty() && Chance(4)) list.lines.back().end = "";
    if (Chance(5)) list.tail = Chance(2) ? "\x1a" : "\x1a" "FOO.ZIP [1] after the mark\r\n";
    return list;
  }

  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  bool Chance(std::size_t oneIn) { return Pick(oneIn) == 0; }
  template <typename T>
  const T& OneOf(const std::vector<T>& items) {
    return items[Pick(items.size())];
  }

 private:
  MadeLine Line(bool datelist) {
    MadeLine line;
    line.end = OneOf<std::string>({"\r\n", "\r\n", "\n", "\r\r\n"});
    if (Chance(4)) {
      line.content = OneOf<std::string>({"", " ", "  /\\oo/\\ ", "\t| indented", "-- Section \\", "+ more text  ",
                                         "   | unpack to C:\\UTIL\\", "\xc9\xcd\xcd\xbb", "\xff" "FOO.ZIP [1]"});
      return line;
    }
    line.entry = true;
    line.content = Name(line) + Separator();
    if (Chance(5)) line.content += "/b" + Separator();
    // A Datelist entry has its field behind two words; with fewer, what stands
    // there is no field.
    std::size_t dateWords = datelist ? std::min<std::size_t>(Pick(6), 2) : 2;
    if (datelist && dateWords > 0) line.content += "12-20-26" + Separator();
    if (datelist && dateWords > 1) line.content += "4K" + Separator();
    if (Pick(3) != 0) line.content += Field(line) + Separator();
    line.valueKnown = dateWords == 2;
    line.content += OneOf<std::string>({"", "A file", "unpack to C:\\UTIL\\", "/\\oo/\\", "see [3]", "x \\ "});
    if (Chance(3)) line.content += std::string(Pick(3) + 1, ' ');
    return line;
  }

  std::string Name(MadeLine& line) {
    if (Chance(6)) return OneOf<std::string>({"*", "*.ZIP", "F?O.ZIP", "[bx]*.*", "[BF]OO.ZIP"});
    line.file = OneOf(kFiles);
    std::string name = Chance(2) ? ToUpper(line.file) : line.file;
    if (Chance(6)) name = "D:\\ARCHIVE\\" + name;
    return name;
  }

  std::string Separator() { return OneOf<std::string>({" ", "  ", "\t", " \t "}); }

  std::string Field(MadeLine& line) {
    if (Chance(5)) return OneOf<std::string>({"[5)", "[5x]", "(7", "<1 2]"});
    auto value = static_cast<std::uint16_t>(Chance(8) ? 65530 + Pick(6) : Pick(200));
    line.value = value;
    std::string digits = std::to_string(value);
    switch (Pick(4)) {
      case 0: return "[" + digits + "]";
      case 1: return "{  " + digits + "}";
      case 2: return "(" + digits + " )";
      default: return "<" + digits + ">";
    }
  }

  static std::string ToUpper(std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text;
  }

  std::mt19937 random_;
};

}  // namespace taly::counter_testing

// The drive map's rules that every build shares: which drive a letter names,
// which drives overlap, and which drive's directory holds a host path.
#include "platform/drive_map.h"

#include <cstdint>
#include <cstring>

#include "platform/ascii_case.h"

namespace taly::platform {
namespace {

// The part of path after directory ("" for directory itself), or false when
// path does not lie under it.
bool Below(std::string_view path, std::string_view directory, char separator, std::string_view& rest) {
  if (directory.size() == 1 && directory[0] == separator) {
    rest = path.empty() ? path : path.substr(1);
    return !path.empty() && path[0] == separator;
  }
  if (path.compare(0, directory.size(), directory) != 0) return false;
  if (path.size() == directory.size()) {
    rest = std::string_view();
    return true;
  }
  if (path[directory.size()] != separator) return false;
  rest = path.substr(directory.size() + 1);
  return true;
}

// Each byte as a drive's path below its root holds it: letters in lower
// case, host separators as backslashes.
struct ProgramPathBytes {
  unsigned char of[256];
  constexpr ProgramPathBytes() : of() {
    for (int c = 0; c < 256; ++c) of[c] = FoldAscii(static_cast<char>(c));
    of[static_cast<unsigned char>('/')] = '\\';
  }
};
constexpr ProgramPathBytes kProgramPathBytes;

// kProgramPathBytes for eight bytes at once. No step carries from one byte
// into the next (each sum stays below 0x100), so the order of the bytes in
// the word does not matter.
std::uint64_t ProgramPathWord(std::uint64_t bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  bytes = FoldAsciiWord(bytes);
  std::uint64_t slashes = bytes ^ ('/' * kOnes);
  std::uint64_t isSlash = ~(((slashes & ~kHigh) + ~kHigh) | slashes) & kHigh;
  return bytes ^ ((isSlash >> 7) * static_cast<std::uint64_t>('/' ^ '\\'));
}

std::string ProgramPath(char letter, std::string_view rest) {
  std::string path = std::string(1, letter) + ":\\";
  path.append(rest);
  for (std::size_t i = 3; i < path.size(); ++i) {
    if (path[i] == '/') path[i] = '\\';
  }
  return path;
}

}  // namespace

bool DriveMap::KeepsAsIs(std::string_view name) const {
  if (drives_.empty() && kSystemHasEveryDrive) return true;
  if (!Lettered(name)) return Relative(name);
  const Drive* drive = DriveOf(name[0]);
  return drive != nullptr && !drive->overlaps;
}

const DriveMap::Drive* DriveMap::DriveOf(char letter) const {
  letter = static_cast<char>(FoldAscii(letter));
  for (const Drive& drive : drives_) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

void DriveMap::MarkOverlaps() {
  for (Drive& drive : drives_) {
    for (const Drive& other : drives_) {
      for (const std::string& theirs : other.directories) {
        std::string_view rest;
        if (&theirs != &drive.directories.front() && Below(theirs, drive.directories.front(), kHostSeparator, rest))
          drive.holdsAnother = true;
        if (&other == &drive) continue;
        for (const std::string& mine : drive.directories) {
          if (Below(mine, theirs, kHostSeparator, rest) || Below(theirs, mine, kHostSeparator, rest))
            drive.overlaps = true;
        }
      }
    }
  }
}

void DriveMap::OnInnermostDrive(char letter, std::string_view rest, std::string& path) {
  if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.remove_prefix(1);
  path.resize(3 + rest.size());
  path[0] = letter;
  path[1] = ':';
  path[2] = '\\';
  std::size_t i = 0;
  for (; i + 8 <= rest.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, rest.data() + i, sizeof word);
    word = ProgramPathWord(word);
    std::memcpy(path.data() + 3 + i, &word, sizeof word);
  }
  for (; i < rest.size(); ++i) {
    path[3 + i] = static_cast<char>(kProgramPathBytes.of[static_cast<unsigned char>(rest[i])]);
  }
}

bool DriveMap::PlaceHostPath(const std::string& host, std::string& programPath) const {
  std::size_t longest = 0;
  const Drive* holder = nullptr;
  std::string_view holderRest;
  for (const Drive& drive : drives_) {
    for (const std::string& directory : drive.directories) {
      std::string_view rest;
      if (!Below(host, directory, kHostSeparator, rest) || (holder != nullptr && directory.size() <= longest)) continue;
      longest = directory.size();
      holder = &drive;
      holderRest = rest;
    }
  }
  if (holder != nullptr) programPath = ProgramPath(holder->letter, holderRest);
  return holder != nullptr;
}

}  // namespace taly::platform

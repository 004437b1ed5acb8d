// The shared parts of the fuzz targets.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace taly::fuzzing {

// The parts are views into data, nothing is copied, so they last only as long as the input buffer.
std::vector<std::string_view> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    std::size_t at = rest.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartSeparator.size());
  }
  parts.push_back(rest);
  // Pads with empty views: an input with one separator and a count of 3 gives two parts and an
  // empty third.
  parts.resize(count);
  return parts;
}

// SplitInput gives the same parts back only while no part before the last holds the separator
// itself. Empty parts keep their place.
std::string JoinParts(const std::vector<std::string>& parts) {
  std::string input;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) input += kPartSeparator;
    input += parts[i];
  }
  return input;
}

// The order of the draws gives each option byte its meaning, and the seeds rely on it. Bytes 00 02
// 00 00 0e 20 give style 1, length 3, both flags off and columns 14 and 32.
Settings ListSettings(Options& options) {
  Settings s;
  s.CounterStyle = static_cast<std::int16_t>(options.Between(1, 4));
  s.CounterLength = static_cast<std::int16_t>(options.Between(1, 6));
  s.ZeroPadd = options.Flag();
  s.KillHardSpace = options.Flag();
  s.TabulateVal1 = static_cast<std::int16_t>(options.Between(0, 40));
  s.TabulateVal2 = static_cast<std::int16_t>(options.Between(0, 40));
  // An odd flag byte draws a second byte for the length, which moves all later draws on by one
  // byte.
  s.MaxDescLen = static_cast<std::int16_t>(options.Flag() ? options.Between(0, 120) : 0);
  s.SkipLines = static_cast<std::int16_t>(options.Between(0, 3));
  s.SortBy = static_cast<std::int16_t>(options.Between(0, 2));
  s.SortOrder = static_cast<std::int16_t>(s.SortBy == 0 ? 0 : options.Between(1, 2));
  s.MaxFileAreas = 1024;
  return s;
}

// The process id in the name keeps fuzzers that run side by side out of each other's files.
ScratchDrive::ScratchDrive() {
  fs::path dir = fs::temp_directory_path() / ("taly-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  root_ = dir.string();
  ::setenv("TALY_DRIVE_C", root_.c_str(), 1);
}

ScratchDrive::~ScratchDrive() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

ScratchDrive& ScratchDrive::Fresh() {
  static ScratchDrive drive;
  drive.Empty();
  return drive;
}

void ScratchDrive::Empty() const {
  // Only the contents go, since TALY_DRIVE_C still names the root.
  for (const fs::directory_entry& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
}

std::string ScratchDrive::Host(const std::string& name) const {
  fs::path path = fs::path(root_) / name;
  fs::create_directories(path.parent_path());
  return path.string();
}

void ScratchDrive::Write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDrive::Read(const std::string& name) const {
  std::ifstream in(fs::path(root_) / name, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> ScratchDrive::Names(const std::string& dir) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(root_) / dir, ec))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, and callers compare the result with a sorted list.
  std::sort(names.begin(), names.end());
  return names;
}

// Works on descriptor 2 itself, so a Require that fails meanwhile still aborts but its message is
// lost.
QuietStderr::QuietStderr() : saved_(::dup(2)) {
  int nowhere = ::open("/dev/null", O_WRONLY);
  ::dup2(nowhere, 2);
  ::close(nowhere);
}

QuietStderr::~QuietStderr() {
  ::dup2(saved_, 2);
  ::close(saved_);
}

// abort runs no destructors, so the scratch drive keeps the files of the failing input.
void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "\n*** fuzz property failed: %s\n", property);
  std::abort();
}

// A final newline adds no empty line: "a\nb" and "a\nb\n" both give a and b. A "\r" stays in its
// line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace taly::fuzzing

// What every fuzz target shares: the parts of one input, a few option bytes that
// choose settings, a scratch drive C: that is emptied for each input, and the
// check of a property that must hold beyond "no crash".
//
// An input is a sequence of parts separated by kPartSeparator, so that a target
// that reads several files gets them all from one input:
//
//   options \n=next file=\n farea.dat \n=next file=\n farea.idx
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

namespace taly::fuzzing {

inline constexpr std::string_view kPartSeparator = "\n=next file=\n";

// The first count parts of the input; missing parts are empty and the last part
// takes the rest of the input, separators and all.
std::vector<std::string_view> SplitInput(const std::uint8_t* data, std::size_t size, std::size_t count);

// The parts joined into one input (what SplitInput takes apart again).
std::string JoinParts(const std::vector<std::string>& parts);

// Option bytes: Next gives them in order, then zeros.
class Options {
 public:
  explicit Options(std::string_view bytes) : bytes_(bytes) {}
  std::uint8_t Next() { return at_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0; }
  // A value from low to high, both included.
  int Between(int low, int high) { return low + Next() % (high - low + 1); }
  bool Flag() { return (Next() & 1) != 0; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The settings of the counter field and of list rewriting, as the option bytes
// choose them within the ranges the control file reader accepts.
Settings ListSettings(Options& options);

// Drive C: of the program: a directory of its own for the life of the process,
// emptied at the start of every input.
class ScratchDrive {
 public:
  // The one drive of the process, emptied.
  static ScratchDrive& Fresh();
  ~ScratchDrive();
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;
  // The host path of a name on the drive ("max/farea.dat"); missing directories are made.
  std::string Host(const std::string& name) const;
  void Write(const std::string& name, std::string_view bytes) const;
  // The bytes of a file on the drive, or "<missing>".
  std::string Read(const std::string& name) const;
  // The names in a directory of the drive, in byte order.
  std::vector<std::string> Names(const std::string& dir) const;

 private:
  ScratchDrive();
  void Empty() const;
  std::string root_;
};

// The standard error stream sent to nowhere for the life of the object, for code
// that prints progress lines on every input.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

// Ends the process with a message when a property does not hold; libFuzzer keeps
// the input as a finding.
void Require(bool holds, const char* property);

// The lines of a text, without their "\n".
std::vector<std::string> Lines(std::string_view text);

}  // namespace taly::fuzzing

// Temporary directories, files and environment variables for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taly::testing {

// A fresh directory under the system's temporary directory, removed with all its
// content by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory's host path, without a trailing separator.
  const std::string& path() const { return path_; }
  // The host path of a name inside the directory ("a/b.txt").
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes bytes to a host path, creating missing directories.
void WriteHostFile(const std::string& hostPath, const std::string& bytes);
// The bytes of a host file, or nothing when it cannot be read.
std::optional<std::string> ReadHostFile(const std::string& hostPath);
bool HostFileExists(const std::string& hostPath);
// The names in a host directory as the file system spells them, in byte order.
std::vector<std::string> HostDirectoryNames(const std::string& hostDir);
// The names in a host directory other than the expected ones, in byte order: what
// a test finds left behind (a temporary file) beside the files it expects.
std::vector<std::string> HostNamesOtherThan(const std::string& hostDir, const std::vector<std::string>& expected);
// What a text file of this platform (the activity log, the upload log) holds for
// text written with "\n" line ends: the text itself on POSIX hosts, every "\n"
// as "\r\n" on Win32.
std::string PlatformText(const std::string& text);
void MakeHostDirs(const std::string& hostPath);
// Makes a named pipe (POSIX hosts only; false elsewhere): a program that opens it
// for reading waits there until the test opens it for writing.
bool MakeHostFifo(const std::string& hostPath);

// Sets an environment variable for the life of the object and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A temporary directory that is the program's drive C: while the object lives, so
// that c:\area\files.bbs names path() + "/area/files.bbs"; removed with all
// its content by the destructor.
class TempDriveC : public TempDir {
 public:
  TempDriveC() : drive_("TALY_DRIVE_C", path()) {}

 private:
  ScopedEnv drive_;
};

}  // namespace taly::testing

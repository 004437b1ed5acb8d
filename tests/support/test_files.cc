// Test file helpers on top of std::filesystem.
#include "support/test_files.h"

#include <algorithm>
#include <cstdlib>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace taly::testing {

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / ("taly-test-" + std::to_string(gen() % 1000000000000ULL));
    std::error_code ec;
    // create_directory gives false for a name that is already taken, so the loop draws another
    // number and never shares a directory.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.generic_string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may take rights away from directories. The root gets its rights back first, since the
  // walk below has to open it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code ignored;
    // This happens before the iterator steps on, so a locked directory is open by the time the
    // walk enters it. The separate error code keeps one failed change from ending the loop, which
    // tests ec.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ec);
}

// A directory that already exists is fine; a failure is not reported to the caller.
void MakeHostDirs(const std::string& hostPath) {
  std::error_code ec;
  fs::create_directories(hostPath, ec);
}

bool MakeHostFifo(const std::string& hostPath) {
#ifdef _WIN32
  (void)hostPath;
  return false;
#else
  return ::mkfifo(hostPath.c_str(), 0600) == 0;
#endif
}

// Creates missing parent directories and replaces an old file. Binary mode keeps "\r\n" and "\n"
// exactly as given on every host.
void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  fs::path p(hostPath);
  if (p.has_parent_path()) MakeHostDirs(p.parent_path().string());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An empty file gives an empty string; nullopt means that the file could not be opened.
std::optional<std::string> ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool HostFileExists(const std::string& hostPath) {
  std::error_code ec;
  return fs::exists(hostPath, ec);
}

// Sorted because directory iteration has no set order, so tests can compare whole lists. A
// directory that cannot be opened gives an empty list, just as an empty one does.
std::vector<std::string> HostDirectoryNames(const std::string& hostDir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(hostDir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Only unexpected names are returned; an expected name that is absent does not show.
std::vector<std::string> HostNamesOtherThan(const std::string& hostDir, const std::vector<std::string>& expected) {
  std::vector<std::string> names = HostDirectoryNames(hostDir);
  std::erase_if(names, [&](const std::string& name) {
    return std::find(expected.begin(), expected.end(), name) != expected.end();
  });
  return names;
}

std::string PlatformText(const std::string& text) {
#ifdef _WIN32
  std::string out;
  for (char c : text) {
    // "a\nb" becomes "a\r\nb"; a '\r' already in the text is kept, so text should come with bare
    // '\n'.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  return text;
#endif
}

namespace {

// Sets or (with no value) removes a variable of this process's environment; on
// Win32 through the C runtime, which updates the system's environment as well, so
// that the platform layer and child processes see the change.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

}  // namespace

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied before the change, which may invalidate getenv's pointer. If the
  // variable was not set, old_ stays empty and the destructor removes the variable again.
  if (const char* old = std::getenv(name.c_str())) old_ = old;
  SetVariable(name, value);
}

ScopedEnv::~ScopedEnv() { SetVariable(name_, old_); }

}  // namespace taly::testing

// Child processes for the end-to-end tests of the Win32 build (run under Wine):
// CreateProcess with standard input from NUL and standard output and error
// captured in files, as the POSIX runner does.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/run_program.h"
#include "support/test_files.h"

namespace taly::testing {
namespace {

// One argument quoted as the C runtime's command-line parser expects it.
std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

std::string CommandLine(const ProgramRun& run) {
  std::string line = Quoted(run.program);
  for (const std::string& argument : run.arguments) line += " " + Quoted(argument);
  return line;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Our environment with the extra variables added or replaced (names ignore
// case), as the NUL-separated block CreateProcess takes, sorted by name.
std::string EnvironmentBlock(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> merged;  // upper-case name -> "Name=value"
  char* strings = ::GetEnvironmentStringsA();
  for (const char* e = strings; *e != '\0'; e += std::char_traits<char>::length(e) + 1) {
    std::string entry(e);
    std::size_t eq = entry.find('=', 1);
    if (eq != std::string::npos) merged[Upper(entry.substr(0, eq))] = entry;
  }
  ::FreeEnvironmentStringsA(strings);
  for (const auto& [name, value] : extra) merged[Upper(name)] = name + "=" + value;
  std::string block;
  for (const auto& [key, entry] : merged) block += entry + '\0';
  return block + '\0';
}

HANDLE InheritableFile(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

void CloseAll(std::initializer_list<HANDLE> handles) {
  for (HANDLE h : handles) {
    if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  }
}

HANDLE AsHandle(std::intptr_t process) { return reinterpret_cast<HANDLE>(process); }

}  // namespace

BackgroundProgram::BackgroundProgram(const ProgramRun& run) {
  HANDLE in = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = InheritableFile(capture_ / "stdout", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = InheritableFile(capture_ / "stderr", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  std::string command = CommandLine(run);
  std::string environment = EnvironmentBlock(run.environment);
  const char* directory = run.workingDirectory.empty() ? nullptr : run.workingDirectory.c_str();
  PROCESS_INFORMATION process{};
  if (::CreateProcessA(run.program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, environment.data(), directory,
                       &startup, &process)) {
    ::CloseHandle(process.hThread);
    process_ = reinterpret_cast<std::intptr_t>(process.hProcess);
  }
  CloseAll({in, out, err});
}

BackgroundProgram::~BackgroundProgram() {
  Kill();
  if (Started()) ::CloseHandle(AsHandle(process_));
}

std::string BackgroundProgram::ErrorSoFar() const { return ReadHostFile(capture_ / "stderr").value_or(""); }

ProgramResult BackgroundProgram::Wait() {
  if (!Started() || ended_) return result_;
  ::WaitForSingleObject(AsHandle(process_), INFINITE);
  ended_ = true;
  DWORD code = 0;
  if (::GetExitCodeProcess(AsHandle(process_), &code)) result_.exitCode = static_cast<int>(code);
  result_.out = ReadHostFile(capture_ / "stdout").value_or("");
  result_.err = ReadHostFile(capture_ / "stderr").value_or("");
  return result_;
}

void BackgroundProgram::Kill() {
  if (!Started() || ended_) return;
  ::TerminateProcess(AsHandle(process_), 137);
  Wait();
}

ProgramResult RunProgram(const ProgramRun& run) {
  BackgroundProgram program(run);
  return program.Wait();
}

// The build directory is a host path; under Wine the host's root is drive Z:.
// "taly" is the host build's name for the program; here it is talyw.exe.
std::string BuiltProgram(const std::string& name) {
  std::string directory = TALY_BUILD_DIR;
  if (!directory.empty() && directory[0] == '/') directory = "Z:" + directory;
  return directory + "/" + (name == "taly" ? std::string("talyw") : name) + ".exe";
}

}  // namespace taly::testing

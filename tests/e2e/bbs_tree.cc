// BbsTree: DOS paths mapped into a temporary directory.
#include "e2e/bbs_tree.h"

namespace taly::testing {

// Lays a DOS drive over a temporary directory and starts the built program on it. Host does the
// path mapping for every file access, and TALY_DRIVE_C gives the program the same directory, so a
// test and the program meet on the same files.
const char kBannerText[] = "\r\nTALY 1.35     A FAST! Downloadcounter for Maximus CBCS 3.x and mailers.\r\n";

BbsTree::BbsTree(std::string program) : program_(BuiltProgram(program)) {
  environment["TALY_DRIVE_C"] = dir_.path();
}

std::string BbsTree::Host(const std::string& dosPath) const {
  // A drive letter is dropped whatever it is, so "d:\x" lands in this tree too; "c:\max\max.log"
  // gives "/max/max.log" below the root.
  std::string rest = dosPath.size() >= 2 && dosPath[1] == ':' ? dosPath.substr(2) : dosPath;
  for (char& c : rest) {
    if (c == '\\') c = '/';
  }
  if (rest.empty() || rest[0] != '/') rest = "/" + rest;
  return dir_.path() + rest;
}

void BbsTree::Write(const std::string& dosPath, const std::string& bytes) const { WriteHostFile(Host(dosPath), bytes); }

std::optional<std::string> BbsTree::Read(const std::string& dosPath) const { return ReadHostFile(Host(dosPath)); }

bool BbsTree::Exists(const std::string& dosPath) const { return HostFileExists(Host(dosPath)); }

ProgramResult BbsTree::Run(const std::vector<std::string>& arguments) const {
  ProgramRun run;
  run.program = program_;
  run.arguments = arguments;
  run.workingDirectory = dir_.path();
  run.environment = environment;
  return RunProgram(run);
}

ProgramResult BbsTree::RunWithControl(const std::vector<std::string>& arguments) const {
  std::vector<std::string> all{"/cc:\\taly.ctl"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return Run(all);
}

}  // namespace taly::testing

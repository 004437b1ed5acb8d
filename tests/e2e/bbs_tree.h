// A small BBS tree in a temporary directory, mapped as drive C:, on which the end-
// to-end tests run the built program.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/test_files.h"

namespace taly::testing {

class BbsTree {
 public:
  // The program run is build/<program> (taly unless given).
  explicit BbsTree(std::string program = "taly");

  // The host path of a DOS path on drive C: ("c:\\max\\max.log").
  std::string Host(const std::string& dosPath) const;
  void Write(const std::string& dosPath, const std::string& bytes) const;
  std::optional<std::string> Read(const std::string& dosPath) const;
  bool Exists(const std::string& dosPath) const;

  // Runs the program with the arguments, in the tree's root, with drive C: mapped.
  ProgramResult Run(const std::vector<std::string>& arguments) const;
  // Runs with "/cc:\\taly.ctl" in front of the arguments.
  ProgramResult RunWithControl(const std::vector<std::string>& arguments = {}) const;

  std::map<std::string, std::string> environment;

 private:
  TempDir dir_;
  std::string program_;
};

// The banner every run prints first on standard output.
extern const char kBannerText[];

}  // namespace taly::testing

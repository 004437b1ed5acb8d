// A small BBS tree on drive C: for the tests that make counting runs in their
// own process (to end or fail them at a chosen step): three lists in two
// directory layouts, a stat file, a download history, two logs with downloads and uploads, an upload
// log; and the state of every file a run changes, to compare runs by.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/program.h"
#include "fixtures/history_sums.h"
#include "fixtures/stat_file.h"
#include "support/test_files.h"

namespace taly::counting_testing {

using taly::testing::ReadHostFile;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

inline const std::string kControl =
    "CounterStyle 1\r\nCounterLength 3\r\nAsciiAreaFile c:\\areas.txt\r\n"
    "BBSLog c:\\logs\\bbs.log\r\nMailerLog c:\\logs\\mailer.log\r\nMailerString Sending\r\n"
    "LogFile c:\\taly.log\r\nStatistics c:\\taly.sta\r\nUploadLog c:\\up.log\r\nHistory c:\\history.tsv\r\n";

inline std::string Dl(const std::string& name) { return ": 21 Dec 20:03:10 MAX  DL-Z " + name + "\r\n"; }
inline std::string Sending(const std::string& name) { return "+ 21 Dec 21:10:02 BINK Sending " + name + "\r\n"; }

// The files that a counting run changes, as DOS paths.
inline const std::vector<std::string> kChangedFiles = {
    "c:\\files\\util\\FILES.BBS", "c:\\files\\util\\FILES.BAK", "c:\\lists\\games.bbs", "c:\\lists\\games.bak",
    "c:\\files\\docs\\files.bbs", "c:\\files\\docs\\files.bak", "c:\\logs\\bbs.tly",     "c:\\logs\\mailer.tly",
    "c:\\up.log",                 "c:\\history.tsv"};

// What a run leaves: the changed files, the totals, and any journal or
// temporary file left lying about.
struct TreeState {
  std::map<std::string, std::optional<std::string>> files;
  std::map<std::string, std::uint16_t> totals;
  std::vector<std::string> strays;

  bool operator==(const TreeState&) const = default;

  // The state without the lists' backups: a run that counts what an earlier
  // one could not rewrites lists that the earlier one rewrote already, and
  // their backups then hold the lists as that run left them.
  TreeState WithoutBackups() const {
    TreeState state = *this;
    for (auto it = state.files.begin(); it != state.files.end();) {
      std::string name = it->first;
      it = name.size() > 4 && (name.substr(name.size() - 4) == ".bak" || name.substr(name.size() - 4) == ".BAK")
               ? state.files.erase(it)
               : std::next(it);
    }
    return state;
  }
};

inline std::ostream& operator<<(std::ostream& out, const TreeState& state) {
  for (const auto& [path, bytes] : state.files) out << path << ": " << bytes.value_or("<none>") << "\n";
  for (const auto& [name, total] : state.totals) out << name << " = " << total << "\n";
  for (const std::string& stray : state.strays) out << "stray " << stray << "\n";
  return out;
}

// How a run in this process ended, and what it wrote on the console.
struct RunResult {
  int exitCode = -1;
  std::string err;
};

class CountingTree {
 public:
  CountingTree() {
    Write("c:\\taly.ctl", kControl);
    Write("c:\\areas.txt",
          "Util c:\\files\\util\r\nGames c:\\files\\games c:\\lists\\games.bbs\r\nDocs c:\\files\\docs\r\n");
    Write("c:\\files\\util\\FILES.BBS", "FOO.ZIP        [  3] Foo\r\nBAR.ZIP        [  1] Bar\r\n");
    Write("c:\\lists\\games.bbs", "CHESS.ARJ      [  7] Chess\r\nGO.ARJ         [  2] Go\r\n");
    Write("c:\\files\\docs\\files.bbs", "README.TXT     Read me\r\n");
    Write("c:\\logs\\bbs.log", Dl("C:\\FILES\\UTIL\\FOO.ZIP") + Dl("C:\\FILES\\GAMES\\CHESS.ARJ") +
                                   ": 02 Feb 18:40:00 MAX  Bob Box calling (U#=7)\r\n"
                                   ": 02 Feb 18:46:26 MAX  UL-Z NEWFILE.ZIP\"\r\n" +
                                   Dl("C:\\FILES\\DOCS\\README.TXT") + Dl("C:\\FILES\\UTIL\\FOO.ZIP") +
                                   Dl("C:\\FILES\\UTIL\\NONE.ZIP"));
    Write("c:\\logs\\mailer.log", Sending("C:\\FILES\\GAMES\\GO.ARJ") + Sending("C:\\FILES\\UTIL\\BAR.ZIP"));
    Write("c:\\up.log", "01 Feb 10:00:00 UL: OLD.ZIP (by Ann)\n");
    Write("c:\\taly.sta", taly::testing::StatFileBytes({{"c:\\files\\util\\foo.zip", 10, 1000}}));
  }

  std::string Host(const std::string& dosPath) const {
    std::string rest = dosPath.substr(2);
    for (char& c : rest) c = c == '\\' ? '/' : c;
    return dir_.path() + rest;
  }
  void Write(const std::string& dosPath, const std::string& bytes) const { WriteHostFile(Host(dosPath), bytes); }
  std::optional<std::string> Read(const std::string& dosPath) const { return ReadHostFile(Host(dosPath)); }
  bool HasJournal() const { return Read("c:\\taly.tlj").has_value(); }

  // A run in this process (a counting run unless arguments say otherwise), its console captured.
  RunResult Run(const std::vector<std::string>& arguments = {}) const {
    std::vector<std::string> all{"/cc:\\taly.ctl"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int code = RunProgram("taly", all);
    ::testing::internal::GetCapturedStdout();
    return RunResult{code, ::testing::internal::GetCapturedStderr()};
  }

  TreeState State() const {
    TreeState state;
    for (const std::string& path : kChangedFiles) state.files[path] = Read(path);
    // A run that could not finish all its lists appends the days of the others
    // first: the history counts by its sums.
    std::optional<std::string>& history = state.files["c:\\history.tsv"];
    if (history) history = taly::testing::SummedHistory(*history);
    std::optional<std::vector<taly::testing::StatFixtureEntry>> entries =
        taly::testing::ReadStatFixture(Read("c:\\taly.sta").value_or(""));
    for (const auto& entry : entries.value_or(std::vector<taly::testing::StatFixtureEntry>{}))
      state.totals[entry.name] = entry.total;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name.find(".taly-") != std::string::npos || name == "taly.tlj") state.strays.push_back(name);
    }
    return state;
  }

 private:
  TempDriveC dir_;
};

// What one counting run that nothing interrupts leaves in a fresh tree.
inline TreeState UninterruptedState() {
  CountingTree tree;
  RunResult run = tree.Run();
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return tree.State();
}

}  // namespace taly::counting_testing

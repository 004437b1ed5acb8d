// The host single-instance marker across processes: one holder per control file,
// whatever spelling reaches it, and a marker that dies with its holder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/instance_lock.h"
#include "support/test_files.h"

namespace taly::platform {
namespace {

using taly::testing::HostDirectoryNames;
using taly::testing::HostFileExists;
using taly::testing::ScopedEnv;
using taly::testing::TempDriveC;
using taly::testing::WriteHostFile;

// A child process that takes the marker for a key and keeps it until it is
// killed, or until the test process ends and its pipe closes.
class Holder {
 public:
  // After a successful fork this returns only once the child has reported its attempt or died,
  // because the read below blocks until then; tests need no sleep before they probe the lock.
  explicit Holder(const std::string& key) {
    int report[2];
    int keep[2];
    if (::pipe(report) != 0 || ::pipe(keep) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) RunChild(key, report[1], keep);
    ::close(report[1]);
    ::close(keep[0]);
    keepOpen_ = keep[1];
    char byte = -1;
    // The parent's copy of the write end is closed by now, so a child that dies before reporting
    // gives end of file here instead of a hang, and result_ stays NotAvailable.
    if (pid_ > 0 && ::read(report[0], &byte, 1) == 1) result_ = static_cast<InstanceLockResult>(byte);
    ::close(report[0]);
  }
  ~Holder() {
    Kill();
    if (keepOpen_ >= 0) ::close(keepOpen_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  // What the child's AcquireInstanceLock gave; NotAvailable when no child ran.
  InstanceLockResult result() const { return result_; }

  // Ends the child at once, as a crash or `kill -9` would.
  void Kill() {
    // A second call, as when the destructor follows an explicit Kill, has to stop here: kill with
    // a pid of -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // The wait comes before the return because a reaped child has its descriptors closed, so the
    // kernel has already dropped the lock when Kill ends.
    pid_ = -1;
  }

 private:
  // The child closes its own copy of the write end first; with that copy open, its read loop would
  // not see end of file when the test process goes away.
  [[noreturn]] static void RunChild(const std::string& key, int report, int keep[2]) {
    ::close(keep[1]);
    char byte = static_cast<char>(AcquireInstanceLock(key));
    if (::write(report, &byte, 1) != 1) ::_exit(2);
    // Nothing is written to this pipe, so the read blocks and the lock stays held until the write
    // end closes.
    while (::read(keep[0], &byte, 1) > 0) {
    }
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int keepOpen_ = -1;
  InstanceLockResult result_ = InstanceLockResult::NotAvailable;
};

// What AcquireInstanceLock gives in a fresh process that ends right after.
InstanceLockResult AcquireInChild(const std::string& key) {
  pid_t pid = ::fork();
  // _exit skips the exit handlers and stdio buffers that fork copied from the test process. The
  // enumerator travels as the exit status, which keeps only its low 8 bits.
  if (pid == 0) ::_exit(static_cast<int>(AcquireInstanceLock(key)));
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return InstanceLockResult::NotAvailable;
  return static_cast<InstanceLockResult>(WEXITSTATUS(status));
}

TEST(InstanceLock, ASecondRunOverTheSameControlFileIsRefusedWhateverItsSpelling) {
  TempDriveC dir;
  // Drive D is the bbs directory itself, so d:\taly.ctl and c:\bbs\taly.ctl reach one file.
  ScopedEnv drive2("TALY_DRIVE_D", dir.path() + "/bbs");
  WriteHostFile(dir / "bbs/TALY.CTL", "CounterStyle 1\r\n");
  std::filesystem::create_symlink(dir / "bbs/TALY.CTL", dir / "link.ctl");
  ASSERT_EQ(InstanceLockKind(), InstanceLockScope::PerControlFile);

  Holder first("c:\\bbs\\taly.ctl");
  ASSERT_EQ(first.result(), InstanceLockResult::Acquired);
  const std::vector<std::string> spellings{"c:\\bbs\\taly.ctl",       "C:\\BBS\\TALY.CTL", "d:\\taly.ctl",
                                          "c:\\bbs\\..\\bbs\\taly.ctl", dir / "bbs/TALY.CTL", dir / "bbs/./TALY.CTL",
                                          "c:\\link.ctl"};
  for (const std::string& key : spellings) {
    EXPECT_EQ(AcquireInChild(key), InstanceLockResult::HeldElsewhere) << key;
  }
}

TEST(InstanceLock, RunsOverDifferentControlFilesBothProceed) {
  TempDriveC dir;
  WriteHostFile(dir / "a/taly.ctl", "");
  WriteHostFile(dir / "b/taly.ctl", "");
  WriteHostFile(dir / "a/other.ctl", "");

  // a and b share a file name, a and other share a directory; neither may make them conflict.
  Holder a("c:\\a\\taly.ctl");
  Holder b("c:\\b\\taly.ctl");
  Holder other("c:\\a\\other.ctl");
  EXPECT_EQ(a.result(), InstanceLockResult::Acquired);
  EXPECT_EQ(b.result(), InstanceLockResult::Acquired);
  EXPECT_EQ(other.result(), InstanceLockResult::Acquired);
  EXPECT_EQ(AcquireInChild("c:\\b\\taly.ctl"), InstanceLockResult::HeldElsewhere);
}

TEST(InstanceLock, AKilledHolderLeavesNothingThatBlocksTheNextRun) {
  TempDriveC dir;
  WriteHostFile(dir / "taly.ctl", "");
  std::size_t entriesBefore = HostDirectoryNames(dir.path()).size();

  Holder first("c:\\taly.ctl");
  ASSERT_EQ(first.result(), InstanceLockResult::Acquired);
  first.Kill();
  EXPECT_EQ(AcquireInChild("c:\\taly.ctl"), InstanceLockResult::Acquired);
  EXPECT_EQ(HostDirectoryNames(dir.path()).size(), entriesBefore);
}

TEST(InstanceLock, TheHolderStillReadsItsControlFileAndReleaseLetsTheNextRunIn) {
  TempDriveC dir;
  WriteHostFile(dir / "taly.ctl", "CounterStyle 1\r\n");

  ASSERT_EQ(AcquireInstanceLock("c:\\taly.ctl"), InstanceLockResult::Acquired);
  std::string bytes;
  EXPECT_EQ(ReadWholeFile("c:\\taly.ctl", Share::DenyWrite, bytes), OpenResult::Ok);
  EXPECT_EQ(bytes, "CounterStyle 1\r\n");
  // The forked child inherits the held descriptor, and its AcquireInstanceLock first closes that
  // copy. The parent's copy refers to the same open file and keeps the lock, so the child's fresh
  // open is refused. An explicit LOCK_UN in ReleaseInstanceLock would drop the parent's lock here.
  EXPECT_EQ(AcquireInChild("c:\\taly.ctl"), InstanceLockResult::HeldElsewhere);
  ReleaseInstanceLock();
  EXPECT_EQ(AcquireInChild("c:\\taly.ctl"), InstanceLockResult::Acquired);
}

TEST(InstanceLock, AControlFileThatCannotBeReachedGivesNoMarkerAndCreatesNothing) {
  TempDriveC dir;
  ScopedEnv unmapped("TALY_DRIVE_Q", std::nullopt);
  ScopedEnv wine("WINEPREFIX", dir / "no-wine");
  for (const std::string key : {"c:\\missing.ctl", "c:\\no\\such\\dir\\taly.ctl", "q:\\taly.ctl"}) {
    EXPECT_EQ(AcquireInChild(key), InstanceLockResult::NotAvailable) << key;
  }
  EXPECT_FALSE(HostFileExists(dir / "missing.ctl"));
  EXPECT_EQ(HostDirectoryNames(dir.path()).size(), 0u);
}

}  // namespace
}  // namespace taly::platform

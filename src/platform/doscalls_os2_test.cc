// The DOSCALLS stand-in of the OS/2 build: named event semaphores that exist only
// while a process holds them (a killed holder leaves nothing behind), names
// that ignore case, and priority classes mapped onto niceness.
#include "platform/doscalls_os2.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace taly::platform::os2 {
namespace {

// A name of this test process alone, so that parallel runs of the real program
// and of other tests never meet it.
std::string TestName(const char* suffix) { return "\\SEM32\\TALYTEST-" + std::to_string(::getpid()) + suffix; }

TEST(Os2EventSem, ExistsWhileHeldAndIsGoneWhenClosed) {
  std::string name = TestName("a");
  HEV opened = -1, created = -1, second = -1;
  EXPECT_EQ(DosOpenEventSem(name.c_str(), &opened), ERROR_SEM_NOT_FOUND);
  ASSERT_EQ(DosCreateEventSem(name.c_str(), &created, 0, 0), NO_ERROR);
  std::string otherCase = name;
  for (char& c : otherCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(DosOpenEventSem(otherCase.c_str(), &opened), NO_ERROR);
  EXPECT_EQ(DosCloseEventSem(opened), NO_ERROR);
  EXPECT_EQ(DosCreateEventSem(name.c_str(), &second, 0, 0), ERROR_DUPLICATE_NAME);
  EXPECT_EQ(DosCloseEventSem(created), NO_ERROR);
  EXPECT_EQ(DosOpenEventSem(name.c_str(), &opened), ERROR_SEM_NOT_FOUND);
  EXPECT_EQ(DosCloseEventSem(-1), ERROR_INVALID_HANDLE);
}

TEST(Os2EventSem, KilledHolderLeavesNothingBehind) {
  std::string name = TestName("b");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    HEV held = -1;
    char ok = DosCreateEventSem(name.c_str(), &held, 0, 0) == NO_ERROR ? 'y' : 'n';
    // The parent reads the byte; a failed write shows there as a missing one.
    if (::write(ready[1], &ok, 1) != 1) std::_Exit(1);
    ::pause();
    std::_Exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  HEV opened = -1;
  ASSERT_EQ(DosOpenEventSem(name.c_str(), &opened), NO_ERROR);
  DosCloseEventSem(opened);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(DosOpenEventSem(name.c_str(), &opened), ERROR_SEM_NOT_FOUND);
  HEV created = -1;
  EXPECT_EQ(DosCreateEventSem(name.c_str(), &created, 0, 0), NO_ERROR);
  DosCloseEventSem(created);
  ::close(ready[0]);
  ::close(ready[1]);
}

// The niceness a fresh process ends with after DosSetPriority, or 99 when the
// call failed; the test process keeps its own priority.
int NicenessAfter(ULONG priorityClass) {
  pid_t child = ::fork();
  if (child == 0) {
    if (DosSetPriority(PRTYS_PROCESSTREE, priorityClass, 0, 0) != NO_ERROR) std::_Exit(99);
    std::_Exit(::getpriority(PRIO_PROCESS, 0) + 20);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  int code = WEXITSTATUS(status);
  return code == 99 ? 99 : code - 20;
}

TEST(Os2Priority, ClassesMapOntoNiceness) {
  int before = ::getpriority(PRIO_PROCESS, 0);
  EXPECT_EQ(NicenessAfter(PRTYC_NOCHANGE), before);
  EXPECT_EQ(NicenessAfter(PRTYC_IDLETIME), 19);
  bool mayRaise = ::geteuid() == 0;
  if (mayRaise) {
    EXPECT_EQ(NicenessAfter(PRTYC_REGULAR), 0);
    EXPECT_EQ(NicenessAfter(PRTYC_FOREGROUNDSERVER), -5);
    EXPECT_EQ(NicenessAfter(PRTYC_TIMECRITICAL), -10);
  }
  EXPECT_EQ(DosSetPriority(PRTYS_PROCESSTREE, 5, 0, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosSetPriority(PRTYS_PROCESSTREE, PRTYC_IDLETIME, 0, 1), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(::getpriority(PRIO_PROCESS, 0), before);
}

}  // namespace
}  // namespace taly::platform::os2

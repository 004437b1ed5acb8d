// The part of OS/2's DOSCALLS that the OS/2 build uses, provided on the host by a
// layer of our own: named event semaphores as single-instance markers, and the
// process priority classes. The semantics users notice are kept: a semaphore
// lives only as long as a process holds it open, and is gone when that process
// ends, however it ends.
#pragma once

namespace taly::platform::os2 {

using APIRET = unsigned long;
using HEV = long;
using ULONG = unsigned long;
using LONG = long;
using BOOL32 = unsigned long;
using PID = unsigned long;

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_SEM_NOT_FOUND = 187;
constexpr APIRET ERROR_DUPLICATE_NAME = 285;

constexpr ULONG PRTYS_PROCESS = 0;
constexpr ULONG PRTYS_PROCESSTREE = 1;
constexpr ULONG PRTYC_NOCHANGE = 0;
constexpr ULONG PRTYC_IDLETIME = 1;
constexpr ULONG PRTYC_REGULAR = 2;
constexpr ULONG PRTYC_TIMECRITICAL = 3;
constexpr ULONG PRTYC_FOREGROUNDSERVER = 4;

// Opens the existing event semaphore of that name ("\SEM32\..."); gives
// ERROR_SEM_NOT_FOUND when no process holds one.
APIRET DosOpenEventSem(const char* name, HEV* handle);

// Creates a named event semaphore (flags and initial state are accepted and not
// used: the layer's semaphores are markers only); ERROR_DUPLICATE_NAME when a
// process already holds one of that name.
APIRET DosCreateEventSem(const char* name, HEV* handle, ULONG flags, BOOL32 posted);

// Closes a handle of DosOpenEventSem or DosCreateEventSem.
APIRET DosCloseEventSem(HEV handle);

// Sets the priority class of the calling process (PRTYS_PROCESS) or of it and
// its descendants (PRTYS_PROCESSTREE); pid must be 0 (this process), the level
// change is taken as 0.
APIRET DosSetPriority(ULONG scope, ULONG priorityClass, LONG delta, PID pid);

}  // namespace taly::platform::os2

// A read fault armed for the life of the object, for the loops that fail each read
// of a reader in turn:
//
//   for (int n = 1;; ++n) {
//     FailingRead fault(n, 7);
//     int result = Load();
//     if (!fault.Hit()) { ...the whole file was read, 7 bytes a read...; break; }
//     ...the reader reports the file unreadable...
//   }
#pragma once

#include <cstddef>

#include "platform/fault_injection.h"

namespace taly::testing {

class FailingRead {
 public:
  // Every read delivers at most most bytes, and the n-th read from now on fails.
  FailingRead(int n, std::size_t most) {
    platform::ShortenReads(most);
    platform::FailNthRead(n);
  }
  ~FailingRead() { platform::ClearFaults(); }
  FailingRead(const FailingRead&) = delete;
  FailingRead& operator=(const FailingRead&) = delete;

  // Whether the n-th read has happened (and failed).
  bool Hit() const { return !platform::ReadFaultPending(); }
};

}  // namespace taly::testing

// The fault hooks of the programs: nothing ever fails on purpose, and the calls
// vanish from the compiled program (inlined even without optimisation).
#pragma once

#include <cstddef>

namespace taly::platform {

enum class FaultPoint;

// Never: the programs carry no fault injection.
[[gnu::always_inline]] inline bool ShouldFail(FaultPoint /*point*/) { return false; }

// Nothing happens between the steps of a replacement.
[[gnu::always_inline]] inline void ReplacementStep() {}

// Never; every read asks for all it was given.
[[gnu::always_inline]] inline bool ShouldFailRead(std::size_t& /*size*/) { return false; }

// Never: inside a scope the directory index is always used.
[[gnu::always_inline]] inline bool DirectoryIndexBypassed() { return false; }

}  // namespace taly::platform

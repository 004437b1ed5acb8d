// Which vector instructions the scan's inner loops are written for on this
// build's processor. SSE2 is part of every x86-64 processor; AVX2 is chosen at
// run time where the processor has it. Win64 is left out of AVX2, as its
// compiler does not align the stack for 32-byte values that it may spill
// there. Everywhere else the loops go a byte or a word at a time.
#pragma once

#if defined(__SSE2__)
#define TALY_SSE2_SWEEPS 1
#else
#define TALY_SSE2_SWEEPS 0
#endif

#if TALY_SSE2_SWEEPS && !defined(_WIN32)
#define TALY_AVX2_SWEEPS 1
#else
#define TALY_AVX2_SWEEPS 0
#endif

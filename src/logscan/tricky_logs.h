// Logs for the tests that compare the ways of reading a log: long lines cut into
// 511-character pieces, matches across a piece boundary, CR LF, empty and
// blank-only lines, a last line without a line end, and seeded random mixes.
#pragma once

#include <string>
#include <vector>

namespace taly::testing {

// Hand-made logs, each showing one of the cases above.
std::vector<std::string> HandMadeTrickyLogs();

// A random log of about size bytes from the seed: sent-file lines of every kind
// the scanner knows, upload lines, long lines, repeated lines and noise.
std::string RandomTrickyLog(unsigned seed, std::size_t size);

}  // namespace taly::testing

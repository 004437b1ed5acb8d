// The last error of a platform operation: its number and the system's text for it.
// Every failing platform call sets it; the run driver prints it in its error reports.
#pragma once

#include <string>

namespace taly::platform {

// The number of the last failed platform operation (an errno-style code).
int LastErrorNumber();

// The system's description of the last failed platform operation.
std::string LastErrorText();

// Records a failure with the system's own text for the given error number.
void SetLastErrorFromSystem(int number);

// Records a failure with an error number and a text of our own.
void SetLastError(int number, std::string text);

}  // namespace taly::platform

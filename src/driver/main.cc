// The program's entry point.
#include "platform/console.h"

int main() {
  taly::platform::WriteConsole("\r\nTALY 1.35     A FAST! Downloadcounter for Maximus CBCS 3.x and mailers.\r\n");
  return 1;
}

// The banner and the help text, byte for byte.
#include "driver/texts.h"

namespace taly {

// Holds the console's wording as constants and assembles the help text on each call. The version
// number is written out separately in the banner, the begin message and the version line, so a new
// version changes all three.
const char kBanner[] = "\r\nTALY 1.35     A FAST! Downloadcounter for Maximus CBCS 3.x and mailers.\r\n";
const char kBeginMessage[] = "TALY Begin, TALY 1.35";
const char kVersionLine[] = "TALY 1.35\n";
const char kSwitchesHint[] = "/? (or --help) shows the switches.\n";
// The space after \xfe ends the hex escape; an E directly behind it would be read as one more hex
// digit.
const char kAnotherInstance[] = "\n\xfe Error! Another TALY instance is already running. Aborting...\r\n";

std::string HelpText() {
  // Both macros expand when this source is compiled, so a build that does not recompile it keeps
  // the earlier date and time.
  std::string text = "Compiled on " __DATE__ " at " __TIME__ "\r\n\n\n";
  text +=
      "TALY is a download counter for Maximus 3.x and a wide range of mailers.\r\n\n"
      "TALY will read all logs into memory, parse them and increase download\r\n"
      "counters in your Files.Bbs accordingly.\r\n\n";
  text +=
      "Switches:\r\n\n"
      " /c<cfg_file> - use cfg_file instead of TALY.CTL\r\n"
      " /i <areas>   - initialize download counters in specified Maximus\r\n"
      "                file areas (wildcards allowed)\r\n"
      "                read all DLCs and initalize statfile"
      "\r\n /f           - force; will process all downloads even if already processed\r\n"
      " /s           - create 'Top Files' BBS/text from stat file\r\n"
      " /? or /h     - this help text\r\n\n\n";
  return text;
}

}  // namespace taly

// Test logs with every shape of line that the piece rules care about.
#include "logscan/tricky_logs.h"

#include <random>

namespace taly::testing {
namespace {

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// One random line, its line end included unless last is set.
std::string RandomLine(std::mt19937& random, bool last) {
  static const char* const kLines[] = {
      "+ 02 Feb 18:46:26 MAX  DL-Z C:\\FILES\\UTIL\\FOO.ZIP",
      "+ 02 Feb 18:46:27 MAX  DL-Z C:\\FILES\\BAR.ZIP; 1234 bytes",
      "  02 Feb 18:46:28 BINK Sent C:\\MAIL\\OUT\\0000FFFE.SU0",
      "  02 Feb 18:46:29 BINK Sending NODELIST.TIC",
      "= 02 Feb 18:46:30 MAX  John Doe calling U#=12 Sent X.ZIP",
      "= 02 Feb 18:46:31 MAX  Jane Roe U#=13",
      "+ 02 Feb 18:46:32 MAX  UL-Z UPLOAD.ZIP!",
      "+ 02 Feb UL-",
      "DL-Z  DOUBLE.ZIP",
      "CaNnOtbEmAtChEd!",
      "",
      "   ",
      "\\",
      "some noise without any search string",
  };
  std::uniform_int_distribution<int> kind(0, 19);
  std::string line;
  int k = kind(random);
  if (k < 14) {
    line = kLines[k];
  } else if (k < 17) {
    std::uniform_int_distribution<std::size_t> length(400, 1600);
    line = Repeat('x', length(random));
    std::uniform_int_distribution<std::size_t> at(0, line.size() - 1);
    line.insert(at(random), k == 14 ? " DL-Z LONG.ZIP " : (k == 15 ? "Sent LONGER.ARJ" : " U#= UL-"));
  } else {
    // A match placed across or just beside the first piece boundary.
    std::uniform_int_distribution<std::size_t> before(505, 512);
    line = Repeat('y', before(random)) + "DL-Z EDGE.ZIP";
  }
  if (last) return line;
  std::uniform_int_distribution<int> end(0, 3);
  return line + (end(random) == 0 ? "\r\n" : "\n");
}

}  // namespace

std::vector<std::string> HandMadeTrickyLogs() {
  return {
      "",
      "DL-Z NOEND.ZIP",
      "\n\n\n",
      "DL-Z A.ZIP\r\nDL-Z B.ZIP\r\n",
      Repeat('a', 511) + "\nDL-Z AFTER.ZIP\n",
      Repeat('a', 510) + "\r\nDL-Z AFTER.ZIP\n",
      Repeat('b', 520) + "DL-Z SECOND.ZIP " + Repeat('b', 164) + "\n",
      Repeat('c', 509) + "DL-Z SPAN.ZIP\n",
      Repeat('d', 1022) + "\nSent X.ZIP\n",
      "DL-Z A.ZIP\nDL-Z B.ZIP",
      "DL-Z A.ZIP\n" + Repeat('e', 600) + "DL-Z PART.ZIP",
      "DL-Z A.ZIP\n   \n\\\n\r\n \\ \r\n",
      "DL-Z C:\\FILES\\ \\\nSent Y.ZIP;\n",
      Repeat('f', 511) + "DL-Z THIRD.ZIP\n" + Repeat('g', 1533),
      // The first search string in list order decides, wherever others stand;
      // one that the upload user's cut leaves out does not.
      "+ 02 Feb 18:46:33 MAX  DL-Z Sending ORDER.ZIP\n"
      "= 02 Feb 18:46:34 MAX  Jim Bo U#=14 Sending CUT.ZIP\n"
      "= 02 Feb 18:46:35 MAX  DL-Zed U#=15 Sending X.ZIP\n"
      "Sent DL-Z Sending BOTH.ZIP\nDL-Z Sent \\ \n",
      // The first search string in list order begins at the end of a piece and
      // ends in the next: the piece goes by the next one in list order.
      "Sent OK.ZIP " + Repeat('h', 495) + "Sending TAIL.ZIP\n",
  };
}

std::string RandomTrickyLog(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string log;
  while (log.size() < size) log += RandomLine(random, false);
  std::uniform_int_distribution<int> unfinished(0, 1);
  if (unfinished(random) == 1) log += RandomLine(random, true);
  return log;
}

}  // namespace taly::testing

/*
 * Looks up names in one small list held in memory and compares the descriptions that
 * EntryDescription returns, without area configuration or files.
 */
#include "driver/report_descriptions.h"

#include <gtest/gtest.h>

namespace taly {
namespace {

TEST(EntryDescription, TheTextBehindTheNameAndTheCounter) {
  const std::string list =
      "-- Utilities --\r\n"
      "FOO.ZIP       [  3] Foo, a small utility\r\n"
      "                    | its second line\r\n"
      "bar.zip Bar without a counter\r\n"
      "NEWS.TXT  [ 12] 12-21-26 This week\r\n"
      "EMPTY.ZIP [  1]\r\n";
  // datelist is false throughout, so the date in NEWS.TXT stays in its description. "its" begins a
  // continuation line's text and must not match.
  struct Case {
    const char* file;
    bool datelist;
    const char* description;
  } cases[] = {
      {"foo.zip", false, "Foo, a small utility"},
      {"FOO.ZIP", false, "Foo, a small utility"},
      {"bar.zip", false, "Bar without a counter"},
      {"news.txt", false, "12-21-26 This week"},
      {"empty.zip", false, ""},
      {"gone.zip", false, ""},
      {"its", false, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EntryDescription(list, c.file, c.datelist), c.description) << c.file;
}

}  // namespace
}  // namespace taly

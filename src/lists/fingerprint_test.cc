// The hash against published FNV-1a values, bytes above 0x7F included, and what
// fingerprints tell apart.
#include "lists/fingerprint.h"

#include <gtest/gtest.h>

#include <string>

namespace taly {
namespace {

TEST(Fingerprint, HashIsFnv1a64OfUnsignedBytes) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
      {"\xff", 0xaf64724c8602eb6eull},                  // never sign-extended
      {std::string("\x80\0", 2), 0x09e58807b65d046dull},  // a zero byte counts like any other
  };
  for (const auto& [bytes, hash] : cases) EXPECT_EQ(Fnv1a64(bytes), hash) << bytes.size() << " bytes";
  EXPECT_EQ(Fnv1a64("bar", Fnv1a64("foo")), Fnv1a64("foobar"));
}

TEST(Fingerprint, ToldApartByExistenceSizeAndContent) {
  EXPECT_EQ(FingerprintOf("abc"), FingerprintOf(std::string("abc")));
  EXPECT_NE(FingerprintOf(""), kNoFile);  // an empty file is not a missing one
  EXPECT_NE(FingerprintOf("abc"), FingerprintOf("abd"));
  EXPECT_NE(FingerprintOf("abc"), FingerprintOf("abc "));
  EXPECT_EQ(FingerprintOf("abc").size, 3u);
}

// Every byte of every word counts, whatever its place, the tail included, and
// trailing zero bytes are not lost.
TEST(Fingerprint, WordHashSeesEveryByte) {
  std::string base(37, 'x');
  for (std::size_t at = 0; at < base.size(); ++at) {
    std::string changed = base;
    changed[at] = '\xff';
    EXPECT_NE(WordHash64(changed), WordHash64(base)) << at;
  }
  EXPECT_NE(WordHash64(std::string("ab\0", 3)), WordHash64("ab"));
  EXPECT_NE(WordHash64(std::string(8, '\0')), WordHash64(std::string(16, '\0')));
  EXPECT_EQ(WordHash64("the same bytes"), WordHash64(std::string("the same bytes")));
}

// Two fingerprints made side by side are each the one made alone, whichever
// of the two is longer and wherever its last word ends.
TEST(Fingerprint, TwoAtOnceAreEachAsAlone) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += static_cast<char>('A' + i * 7 % 61);
  for (std::size_t n = 0; n <= text.size(); n += 3) {
    for (std::size_t m : {std::size_t{0}, std::size_t{5}, n, n + 1, text.size()}) {
      std::string_view first = std::string_view(text).substr(0, n);
      std::string_view second = std::string_view(text).substr(text.size() - std::min(m, text.size()));
      Fingerprint a, b;
      FingerprintsOf(first, second, a, b);
      EXPECT_EQ(a, FingerprintOf(first)) << n << " " << m;
      EXPECT_EQ(b, FingerprintOf(second)) << n << " " << m;
    }
  }
}

// The run journal keeps these values across runs and program versions: a list
// line of four words and a tail, with high bytes, hashes as it always did.
TEST(Fingerprint, WordHashKeepsItsValues) {
  EXPECT_EQ(WordHash64("FILE0001.ZIP [  3] a list line\r\n"), 0x70bce6e5e5fb315full);
  EXPECT_EQ(WordHash64(std::string(19, '\xfe')), 0x36e29ccdf0c64526ull);
}

}  // namespace
}  // namespace taly

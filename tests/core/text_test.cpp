// Bounded text helpers: comparing paths without regard to the case of ASCII letters.
#include <gtest/gtest.h>

#include "core/text.h"

namespace {

struct SameTextCase {
    const char *a, *b;
    bool same;
};

TEST(SameTextAscii, IgnoresTheCaseOfAsciiLettersOnly)
{
    const SameTextCase cases[] = {
        {"C:\\Lvroot\\Kestovan", "c:\\LVROOT\\kestovan", true},
        {"", "", true},
        {"Kestovan", "Kestovan\\", false},
        {"Kestovan\\", "Kestovan", false},
        {"Praest", "Pr\xe6st", false},      // lstrcmpi calls these equal
        {"Stra\xdf" "e", "Strasse", false}, // and these
        {"\xc9t\xe9", "\xe9t\xe9", false},  // no case folding beyond ASCII: refused rather than guessed
        {"@[`{", "@[`{", true},
        {"[", "{", false}, // 0x5B and 0x7B differ by 0x20 but are not letters
    };
    for (const SameTextCase &c : cases) {
        EXPECT_EQ(c.same, SameTextAscii(c.a, c.b) != 0) << c.a << " / " << c.b;
        EXPECT_EQ(c.same, SameTextAscii(c.b, c.a) != 0) << c.b << " / " << c.a;
    }
}

} // namespace

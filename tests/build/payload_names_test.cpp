// The build's copy of the resource-name rewriting (cmake/PayloadChecks.cmake), which decides
// whether a maker's preset resource is accepted, must give what the installer itself makes
// of each name. tests/build/payload-names.cmake writes the names and its rewritings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "payload/extract.h"
#include "tests/support/testing.h"

namespace {

std::string FromLinux(const char *path)
{
    std::string p = std::string("Z:") + path;
    for (char &c : p)
        if (c == '/')
            c = '\\';
    return p;
}

TEST(BuildNameRewriting, MatchesPrettifyPayloadName)
{
    const char *path = getenv("LV_NAMES_FILE");
    ASSERT_TRUE(path != nullptr);
    std::vector<unsigned char> bytes = ReadFileBytes(FromLinux(path));
    ASSERT_FALSE(bytes.empty()) << path;
    std::string text(bytes.begin(), bytes.end());

    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t tab = text.find('\t', at);
        ASSERT_TRUE(end != std::string::npos && tab < end) << "malformed line at byte " << at;
        std::string name = text.substr(at, tab - at);
        std::string expected = text.substr(tab + 1, end - tab - 1);
        char buf[PayloadNameSize];
        ASSERT_TRUE(BufSet(buf, sizeof buf, name.c_str()));
        EXPECT_EQ(expected, PrettifyPayloadName(buf)) << "resource name [" << name << "]";
        at = end + 1;
    }
}

} // namespace

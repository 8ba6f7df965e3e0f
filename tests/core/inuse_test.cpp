// Naming the programs that hold a file: the sentence the install report builds on.
#include <gtest/gtest.h>

#include <string>

#include "core/inuse.h"

namespace {

struct NamesCase {
    int named;          // names the Restart Manager gave (of "A", "B", "C")
    int total;          // programs it found
    const char *joined; // what follows "is in use by "
};

const NamesCase NamesCases[] = {
    {0, 0, ""},
    {1, 1, "A"},
    {2, 2, "A and B"},
    {3, 3, "A, B and one other program"},
    {2, 3, "A, B and one other program"}, // more programs than the list had room for
    {2, 7, "A, B and 5 other programs"},
    {1, 2, "A and one other program"},
};

class ProgramNames : public testing::TestWithParam<NamesCase> {};

TEST_P(ProgramNames, ReadAsPartOfASentence)
{
    const char *names[] = {"A", "B", "C"};
    char joined[200];
    JoinProgramNames(joined, sizeof joined, names, GetParam().named, GetParam().total);
    EXPECT_STREQ(GetParam().joined, joined);
}

INSTANTIATE_TEST_SUITE_P(Counts, ProgramNames, testing::ValuesIn(NamesCases));

TEST(ProgramNamesBuffer, IsCutToFit)
{
    const char *names[] = {"A very long program name", "Another one"};
    char joined[16] = {};
    joined[15] = 'x';
    JoinProgramNames(joined, 15, names, 2, 9);
    EXPECT_EQ(14u, std::string(joined).size());
    EXPECT_EQ('x', joined[15]);
}

} // namespace

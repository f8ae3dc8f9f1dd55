#include "CoreSupport.h"
#include "reader/TextSearch.h"

TEST(Instr, FindsTheFirstOccurrenceAtOrAfterTheStart) {
    struct Case {
        qsizetype start;
        const char* text;
        const char* word;
        qsizetype at;
    } cases[] =
        {
            {1, "ab ab", "ab", 1}, {2, "ab ab", "ab", 4}, {5, "ab ab", "ab", 0},
            {6, "ab ab", "b", 0},  {9, "ab", "b", 0},     {1, "aaa", "aa", 1},
            {2, "aaa", "aa", 2}, // overlapping the one at 1
            {1, "Ab", "ab", 0},    {1, "", "a", 0},
        };
    for (const Case& c : cases)
        EXPECT_EQ(instr(c.start, QString::fromLatin1(c.text), QString::fromLatin1(c.word)), c.at)
            << c.start << ' ' << c.text << ' ' << c.word;
}

TEST(Search, BackwardCountsOverlappingOccurrences) {
    // "aa" occurs at 0 and 1 in "aaa"; with the caret at 3 the one at 1 is the last before it.
    EXPECT_EQ(findBackward(u"aaa", 3, u"aa"), (Selection{1, 2}));
    EXPECT_EQ(findBackward(u"aaa", 2, u"aa"), (Selection{0, 2}));
}

TEST(Search, FindIgnoresCaseBeyondAsciiWithoutMovingPositions) {
    EXPECT_EQ(findFirst(u"Ĉu ĈU ĉu", u"ĉu"), (Selection{0, 2}));
    // Lower-casing "İ" with full case mapping would make two characters and shift what follows.
    EXPECT_EQ(findFirst(u"İİ ab", u"AB"), (Selection{3, 2}));
}

void PrintTo(const Selection& s, std::ostream* os) {
    *os << "{start " << s.start << ", length " << s.length << '}';
}

/*
 * Checks how the reader cuts text into units. cutUnit takes a start position and returns the index
 * of the cut, and unitLength turns that into a length which includes the character after the cut.
 * In the cases shown this is the cut minus the start plus one, so a cut at 29 from 24 gives 6. At
 * the end of the text the cut is one past the last index, so the last unit reaches two past the
 * end. Titles, line breaks, ellipses, numbers and the 150-character limit for clause breaks are
 * each checked.
 */
#include "reader/UnitCut.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
const QString crlf = QStringLiteral("\r\n");

// The defaulted == lets whole lists of spans be compared with EXPECT_EQ.
struct Span {
    qsizetype start, length;
    bool operator==(const Span&) const = default;
};

// Walks `text` from `from` the way the reader does: cut, take the unit and the character after
// the cut, go on after it.
QList<Span> spans(const QString& text, qsizetype from = 0) {
    QList<Span> out;
    // The walk stops once a unit reaches or passes the end, so a length past the end ends it.
    for (qsizetype pos = from; pos < text.size();) {
        const qsizetype len = unitLength(cutUnit(text, pos), pos);
        out.append({pos, len});
        pos += len;
    }
    return out;
}

QStringList units(const QString& text, qsizetype from = 0) {
    QStringList out;
    // mid clips at the end of the text, so the two characters past the end never show up in a
    // unit.
    for (const Span& s : spans(text, from))
        out.append(text.mid(s.start, s.length));
    return out;
}

// `n` letters with commas (each followed by a space) at the given 1-based positions.
QString sentence(int n, std::initializer_list<int> commas) {
    // A comma at 1-based position c goes to index c − 1 and its space to index c, so c must be
    // below n.
    QString s(n, u'a');
    for (int c : commas) {
        s[c - 1] = u',';
        s[c] = u' ';
    }
    return s;
}
} // namespace

TEST(CutUnit, SelectsTheUnitsOfTheExample) {
    const QString text = QStringLiteral("Hello. Dr. Who is here! Next");
    ASSERT_EQ(text.size(), 28);
    // The last unit's length reaches two past the end; the selection stops at the end.
    EXPECT_EQ(spans(text), (QList<Span>{{0, 7}, {7, 17}, {24, 6}}));
    EXPECT_EQ(cutUnit(text, 24), 29);
}

TEST(CutUnit, ParagraphBreakStaysWithTheUnitBeforeIt) {
    const QString text = QStringLiteral("Title") + crlf + crlf + QStringLiteral("Body text.");
    // The cut lands on index 8, the second LF, so both CR LF pairs stay with "Title".
    EXPECT_EQ(cutUnit(text, 0), 8);
    EXPECT_EQ(spans(text).first(), (Span{0, 9}));
    EXPECT_EQ(units(text),
              (QStringList{QStringLiteral("Title") + crlf + crlf, QStringLiteral("Body text.")}));
}

TEST(CutUnit, CutsByTheRulesInTheirOrder) {
    const QString a150(150, u'a');
    struct Case {
        const char* name;
        QString text;
        QStringList expected;
    } cases[] = {
        {"title Dr", QStringLiteral("Dr. Smith came."), {QStringLiteral("Dr. Smith came.")}},
        {"title Mr", QStringLiteral("Mr. Smith came."), {QStringLiteral("Mr. Smith came.")}},
        {"title inside", QStringLiteral("I met Mr. Smith."), {QStringLiteral("I met Mr. Smith.")}},
        {"lower-case dr",
         QStringLiteral("dr. smith came."),
         {QStringLiteral("dr. "), QStringLiteral("smith came.")}},
        {"upper-case MR", QStringLiteral("MR. X"), {QStringLiteral("MR. "), QStringLiteral("X")}},
        {"Mrs", QStringLiteral("Mrs. Smith."), {QStringLiteral("Mrs. "), QStringLiteral("Smith.")}},
        {"question before CR LF",
         QStringLiteral("Why?") + crlf + QStringLiteral("Because."),
         {QStringLiteral("Why?\r"), QStringLiteral("\nBecause.")}},
        {"colon before CR LF",
         QStringLiteral("Note:") + crlf + u'x',
         {QStringLiteral("Note:\r"), QStringLiteral("\nx")}},
        {"period before CR LF",
         QStringLiteral("One.") + crlf + QStringLiteral("Two"),
         {QStringLiteral("One.\r"), QStringLiteral("\nTwo")}},
        {"ellipsis",
         QStringLiteral("Wait... what? Yes"),
         {QStringLiteral("Wait... "), QStringLiteral("what? "), QStringLiteral("Yes")}},
        {"time of day",
         QStringLiteral("Time: 10:30 now."),
         {QStringLiteral("Time: "), QStringLiteral("10:30 now.")}},
        {"decimal point",
         QStringLiteral("It is 3.5 kg! ok"),
         {QStringLiteral("It is 3.5 kg! "), QStringLiteral("ok")}},
        {"two terminators",
         QStringLiteral("Really?! Yes"),
         {QStringLiteral("Really?! "), QStringLiteral("Yes")}},
        {"terminator at the end", QStringLiteral("End. "), {QStringLiteral("End. ")}},
        {"terminator last", QStringLiteral("End."), {QStringLiteral("End.")}},
        {"single line breaks join lines",
         QStringLiteral("one") + crlf + QStringLiteral("two") + crlf + QStringLiteral("three") +
             crlf + crlf + QStringLiteral("four"),
         {QStringLiteral("one\r\ntwo\r\nthree\r\n\r\n"), QStringLiteral("four")}},
        {"LF alone ends nothing",
         QStringLiteral("Go!\nOn.\n\nNext"),
         {QStringLiteral("Go!\nOn.\n\nNext")}},
        {"only line breaks",
         crlf + crlf + crlf,
         {QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n")}},
        // A clause break cuts only once more than 150 characters are gathered.
        {"clause break, 151 characters",
         QStringLiteral("aaaaaaaaa, ") + QString(140, u'a'),
         {QStringLiteral("aaaaaaaaa, ") + QString(140, u'a')}},
        {"clause break, 152 characters",
         QStringLiteral("aaaaaaaaa; ") + QString(141, u'a'),
         {QStringLiteral("aaaaaaaaa; "), QString(141, u'a')}},
        {"clause break before CR",
         QStringLiteral("aaaaaaaaa,") + crlf + a150,
         {QStringLiteral("aaaaaaaaa,\r"), u'\n' + a150}},
        // At the 152nd character a comma is remembered first, then cut at.
        {"comma at the 152nd character",
         a150 + QStringLiteral("a, rest"),
         {a150 + QStringLiteral("a, "), QStringLiteral("rest")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(units(c.text), c.expected) << c.name;
}

TEST(CutUnit, LongSentencesAreCutAtTheirLastClauseBreak) {
    const QString withCommas = sentence(300, {40, 200});
    // The commas sit at indices 39 and 199, each followed by a space. The first unit takes 0–40,
    // which is 41 characters. The next cuts at 200, giving 160. The rest, 99 characters plus two
    // past the end, gives 101.
    EXPECT_EQ(spans(withCommas), (QList<Span>{{0, 41}, {41, 160}, {201, 101}}));
    // The middle unit ends with the clause break it was cut at.
    EXPECT_TRUE(units(withCommas)[1].endsWith(QStringLiteral(", ")));

    const QString plain = sentence(300, {});
    // With no clause break, all 300 characters form one unit of 302.
    EXPECT_EQ(spans(plain), (QList<Span>{{0, 302}}));
    // A clause break long before the limit is the one cut at.
    EXPECT_EQ(spans(sentence(400, {5, 100})).first(), (Span{0, 101}));
}

// Starting at index 1, the unit's own text holds only "r" before the period, so "Dr" is not
// recognised as a title.
TEST(CutUnit, TitleTestLooksOnlyAtTheUnitsOwnText) {
    // Read from inside "Dr", the unit holds only "r" before the period, so the period cuts.
    EXPECT_EQ(units(QStringLiteral("Dr. Who"), 1),
              (QStringList{QStringLiteral("r. "), QStringLiteral("Who")}));
}

TEST(CutUnit, NothingLeftToRead) {
    // On empty text, or at the end, the cut is one past the end: 1 for "", and 4 for "abc" read
    // from 3.
    EXPECT_EQ(cutUnit(u"", 0), 1);
    EXPECT_EQ(cutUnit(u"abc", 3), 4);
    EXPECT_TRUE(units(QString()).isEmpty());
}

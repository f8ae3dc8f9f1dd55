// The words the synthesizer tells of in a piece's text, found in the unit the box holds: the
// pieces come from the reader's own cursor, so whatever it changes on the way is met.
#include "CoreSupport.h"
#include "reader/PieceCursor.h"
#include "reader/WordPlaces.h"

namespace {
// A word as the synthesizer tells it: its first code point in the piece's text, from 1, and its
// length in code points.
struct ToldWord {
    int textPosition;
    int length;
};

// The words of a piece's text as the synthesizer tells them: runs between spaces and line
// breaks, without the punctuation at their ends.
QList<ToldWord> toldWords(const QString& text) {
    const QList<uint> points = text.toUcs4();
    auto isGap = [](uint c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
    auto isMark = [](uint c) {
        return c <= 0xFFFF && QStringView(u".,?!;:()<>").contains(QChar(char16_t(c)));
    };
    QList<ToldWord> words;
    for (qsizetype i = 0; i < points.size();) {
        if (isGap(points[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < points.size() && !isGap(points[end]))
            ++end;
        qsizetype from = i, to = end;
        while (from < to && isMark(points[from]))
            ++from;
        while (to > from && isMark(points[to - 1]))
            --to;
        if (to > from) words.append({int(from + 1), int(to - from)});
        i = end;
    }
    return words;
}

// What the reader marks of `unit`, word by word, when its pieces are read in `voice`.
QStringList markedWords(const QString& unit, const QString& voice, QList<int>* starts) {
    Voicing voicing{voice, {}, {}};
    PieceCursor cursor(voicing);
    WordPlaces places(unit);
    QStringList marked;
    cursor.speakUnit(unit, [&](const SynthCommand& c) {
        places.beginPiece(c.text());
        for (const ToldWord& w : toldWords(c.text())) {
            const std::optional<TextSpan> at = places.place(w.textPosition, w.length);
            if (!at) {
                marked.append(QStringLiteral("<none>"));
                continue;
            }
            marked.append(unit.mid(at->start, at->length));
            starts->append(at->start);
        }
    });
    return marked;
}

struct Case {
    const char* name;
    const char16_t* unit;
    const char* voice;
    QStringList words; // as the unit holds them
};
} // namespace

TEST(WordPlaces, EachToldWordIsMarkedWhereTheUnitHoldsIt) {
    const QList<Case> cases = {
        {"x-system letters",
         u"C^u vi s^atas c^okoladon?",
         "eo",
         {"C^u", "vi", "s^atas", "c^okoladon"}},
        // The caret's "x" stands for the caret, not for a literal x further on.
        {"an x-system letter, a literal x later",
         u"C^u Linux funkcias?",
         "eo",
         {"C^u", "Linux", "funkcias"}},
        {"Esperanto letters as such",
         u"Ĉu vi ŝatas ĉokoladon?",
         "eo",
         {"Ĉu", "vi", "ŝatas", "ĉokoladon"}},
        {"a line break inside the unit",
         u"Unua linio\r\nkaj dua linio.",
         "eo",
         {"Unua", "linio", "kaj", "dua", "linio"}},
        {"an aside",
         u"Mi diris (tre mallaute) ke jes.",
         "eo",
         {"Mi", "diris", "tre", "mallaute", "ke", "jes"}},
        {"an aside in angle brackets", u"Li <fakte> venis.", "en", {"Li", "fakte", "venis"}},
        {"markup tags and aliases",
         u"#VELKO#<<v=eo>>Saluton <<v>>amiko, <<en>>hello there.",
         "en",
         {"Saluton", "amiko", "hello", "there"}},
        {"a minus sign read out", u"Estas -5 gradoj.", "eo", {"Estas", "-", "5", "gradoj"}},
        {"quotes", u"Li diris \"jes\" al mi.", "eo", {"Li", "diris", "jes", "al", "mi"}},
        {"a character beyond the basic plane", u"Vidu 😀 ĉi tie.", "eo", {"Vidu", "😀", "ĉi", "tie"}},
        {"spaces around the unit", u"   Jen   vortoj   ", "eo", {"Jen", "vortoj"}},
        {"a word repeated", u"la la la", "eo", {"la", "la", "la"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> starts;
        EXPECT_EQ(markedWords(QString::fromUtf16(c.unit), QString::fromLatin1(c.voice), &starts),
                  c.words);
        EXPECT_TRUE(std::is_sorted(starts.begin(), starts.end()) &&
                    std::adjacent_find(starts.begin(), starts.end()) == starts.end())
            << "each word after the one before it";
    }
}

TEST(WordPlaces, AWordOutsideThePieceOrMadeOfNothingInTheUnitHasNoPlace) {
    WordPlaces places(QStringLiteral("Ab cd"));
    places.beginPiece(QStringLiteral("Ab cd"));
    EXPECT_EQ(places.place(0, 2), std::nullopt);
    EXPECT_EQ(places.place(6, 1), std::nullopt);
    EXPECT_EQ(places.place(1, 0), std::nullopt);
    // A word told longer than the text ends with it.
    EXPECT_EQ(places.place(4, 9), (TextSpan{3, 2}));
    // A text the unit does not hold at all.
    places.beginPiece(QStringLiteral("zz"));
    EXPECT_EQ(places.place(1, 2), std::nullopt);
}

TEST(WordPlaces, EachPieceIsLookedForAfterTheOneBefore) {
    // The same words twice, in two pieces: the second piece's are the second ones.
    WordPlaces places(QStringLiteral("sama (sama) sama"));
    places.beginPiece(QStringLiteral("sama"));
    EXPECT_EQ(places.place(1, 4), (TextSpan{0, 4}));
    places.beginPiece(QStringLiteral("sama)"));
    EXPECT_EQ(places.place(1, 4), (TextSpan{6, 4}));
    places.beginPiece(QStringLiteral("sama"));
    EXPECT_EQ(places.place(1, 4), (TextSpan{12, 4}));
}

// The user's pronunciation rules: what a text is spoken as in each voice, the file they are kept
// in, and the pieces the reader and saving make with them.
#include "CoreSupport.h"
#include "engine/CommandLine.h"
#include "reader/PieceCursor.h"
#include "reader/RulesFile.h"

#include <QTemporaryDir>

namespace {
using Kind = PronunciationRule::Kind;

// Builds a rule whose defaults are a whole-word, case-insensitive rule for every voice, since an
// empty voice matches any voice in the cases below.
PronunciationRule rule(const QString& written, const QString& spoken, Kind kind = Kind::Word,
                       bool caseSensitive = false, const QString& voice = {}) {
    return {written, spoken, kind, caseSensitive, voice};
}

// One row of the rules table, checked by applying its rules to its text in its voice.
struct Case {
    // Names the row in a failure message.
    const char* what;
    // Rules in the user's order, which decides between two that match at one place.
    QList<PronunciationRule> rules;
    // Voice the text is read in; a rule for "en" also holds for "en-us+f2".
    QString voice;
    QString text;
    QString spoken;
};

class RulesTable : public ::testing::TestWithParam<Case> {};

// Each row builds its own rule set, so no row's rules reach another's.
TEST_P(RulesTable, TextIsSpokenAsTheRulesSay) {
    const Case& c = GetParam();
    const PronunciationRules rules(c.rules);
    EXPECT_EQ(rules.apply(c.text, c.voice), c.spoken) << c.what;
}

// Rows are named by index because their descriptions hold spaces and punctuation, which test names
// may not contain.
INSTANTIATE_TEST_SUITE_P(
    Cases, RulesTable,
    ::testing::Values(Case{"a word is replaced where it stands whole",
                           {rule("NATO", "nato")},
                           "en",
                           "NATO, not NATOs or UNNATO: nato.",
                           "nato, not NATOs or UNNATO: nato."},
                      Case{"anywhere reaches inside words",
                           {rule("ph", "f", Kind::Anywhere)},
                           "en",
                           "Phone the phantom",
                           "fone the fantom"},
                      Case{"case-sensitive rules leave other cases alone",
                           {rule("US", "United States", Kind::Word, true)},
                           "en",
                           "US and us",
                           "United States and us"},
                      Case{"a pattern's groups go into the spoken form",
                           {rule("(\\d+)-(\\d+)", "\\1 to \\2", Kind::Pattern)},
                           "en",
                           "pages 10-12",
                           "pages 10 to 12"},
                      Case{"a back reference inside a pattern counts its own groups",
                           {rule("x", "y"), rule("(\\w)\\1", "double \\1", Kind::Pattern)},
                           "en",
                           "x ll",
                           "y double l"},
                      Case{
                          "a voice's own rules come before those for every voice",
                          {rule("Paris", "Pari"), rule("Paris", "Parizo", Kind::Word, false, "eo")},
                          "eo",
                          "Paris",
                          "Parizo"},
                      Case{"another voice's rules are not used",
                           {rule("Paris", "Parizo", Kind::Word, false, "eo")},
                           "de",
                           "Paris",
                           "Paris"},
                      Case{"a rule for a language holds for its regions and variants",
                           {rule("lift", "elevator", Kind::Word, false, "en")},
                           "en-us+f2",
                           "the lift",
                           "the elevator"},
                      Case{"where two rules match at one place the first wins",
                           {rule("New York", "Nov-Jorko"), rule("New", "Nova")},
                           "eo",
                           "New York, New Delhi",
                           "Nov-Jorko, Nova Delhi"},
                      Case{"order of the user decides between rules that both match",
                           {rule("New", "Nova"), rule("New York", "Nov-Jorko")},
                           "eo",
                           "New York",
                           "Nova York"},
                      Case{"what a rule put in is not matched again",
                           {rule("a", "b", Kind::Anywhere), rule("b", "c", Kind::Anywhere)},
                           "en",
                           "ab",
                           "bc"},
                      Case{"Esperanto letters written with a circumflex match the x-system",
                           {rule("ĉu", "ĉuu")},
                           "eo",
                           "Cxu vi? cxu! ĉu",
                           "ĉuu vi? ĉuu! ĉuu"},
                      Case{"Esperanto letters written in the x-system match the letter",
                           {rule("Sxangxajo", "Ŝanhajo", Kind::Word, true)},
                           "eo",
                           "Ŝanĝajo Sxangxajo SXANGXAJO sxangxajo",
                           "Ŝanhajo Ŝanhajo SXANGXAJO sxangxajo"},
                      Case{"a rule whose spoken form is empty takes the word out",
                           {rule("ehm", "")},
                           "en",
                           "well ehm yes",
                           "well  yes"},
                      Case{"a written form of punctuation needs no word around it",
                           {rule("C++", "C plus plus")},
                           "en",
                           "in C++ now",
                           "in C plus plus now"},
                      Case{"a rule with a problem is left out, the others kept",
                           {rule("(", "x", Kind::Pattern), rule("a", "b")},
                           "en",
                           "a (",
                           "b ("}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

// With 1502 rules the first match at a place still wins by order: "New York" takes rule 0 (A)
// before "New" at 1500 (B), a lone "York" takes rule 700 (C), and "42" is swapped to "24", giving
// "A, C B x 24.".
TEST(Rules, ThousandsKeepTheirOrderAndTheirGroups) {
    QList<PronunciationRule> rules{rule("New York", "A")};
    // Fillers from 1 to 1499 put "York" deep among many rules.
    for (int i = 1; i < 1500; ++i)
        rules.append(i == 700 ? rule("York", "C") : rule(QStringLiteral("filler%1").arg(i), "x"));
    rules.append(rule("New", "B"));
    // Sits after every word rule, so its group numbers must not be shifted by the groups of the
    // rules before it.
    rules.append(rule("(\\d)(\\d)", "\\2\\1", Kind::Pattern));
    const PronunciationRules many(rules);
    EXPECT_EQ(many.apply("New York, York New filler1499 42.", "en"), "A, C B x 24.");
}

// Each span gives where the spoken form starts in the result, its length and the written text it
// stands for.
TEST(Rules, TellWhatTheyPutInAndWhatItStandsFor) {
    const PronunciationRules rules({rule("Dr", "doktoro"), rule("ehm", "")});
    QList<SpokenSpan> replaced;
    EXPECT_EQ(rules.apply("Dr Zamenhof ehm.", "eo", &replaced), "doktoro Zamenhof .");
    // "doktoro" is 7 long at 0; "doktoro Zamenhof " is 17 long, so the removed "ehm" leaves a span
    // of length 0 at 17.
    EXPECT_EQ(replaced, (QList<SpokenSpan>{{0, 7, "Dr"}, {17, 0, "ehm"}}));
}

// An empty problem means the rule is usable; otherwise the message names the cause.
TEST(Rules, ProblemsSayWhy) {
    EXPECT_TRUE(ruleProblem(rule("a", "b")).isEmpty());
    EXPECT_TRUE(ruleProblem(rule("", "b")).contains("empty"));
    EXPECT_TRUE(ruleProblem(rule("(a", "b", Kind::Pattern)).contains("does not compile"));
    // "a*" compiles but can match nothing, so it is refused for matching empty text.
    EXPECT_TRUE(ruleProblem(rule("a*", "b", Kind::Pattern)).contains("empty text"));
    // "#" at the start clashes with the file's comment lines, and a tab with its field separator,
    // as the file test below shows.
    EXPECT_TRUE(ruleProblem(rule("#a", "b")).contains("#"));
    EXPECT_TRUE(ruleProblem(rule("a\tb", "b")).contains("tab"));
}

TEST(RulesFile, RoundTripKeepsEveryField) {
    const QList<PronunciationRule> rules{
        rule("ĉu", "ĉuu"), rule("(\\d+)%", "\\1 elcentoj", Kind::Pattern, true, "eo"),
        rule("ph", "f", Kind::Anywhere, false, "en-us"), rule("ehm", "")};
    // In-memory round trip first, then the same rules through a file on disk.
    const RulesRead read = parseRules(formatRules(rules));
    EXPECT_EQ(read.rules, rules);
    EXPECT_TRUE(read.problems.isEmpty());

    QTemporaryDir dir;
    // The "sub" folder does not exist yet, so writing must make it.
    const QString path = dir.filePath("sub/pronunciation.txt");
    ASSERT_TRUE(writeRulesFile(path, rules));
    EXPECT_EQ(readRulesFile(path).rules, rules);
    QString error;
    // A file that is not there reads as no rules and sets no error.
    EXPECT_TRUE(readRulesFile(dir.filePath("none.txt"), &error).rules.isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

TEST(RulesFile, DefaultsCommentsAndDamagedLinesByNumber) {
    const QByteArray file = "\xEF\xBB\xBF# my rules\r\n"
                            "NATO\tnato\r\n"
                            "\n"
                            "only-one-field\n"
                            "a\tb\teverywhere\n"
                            "c\td\tword\tCASE\n"
                            "(\tx\tpattern\n"
                            "bad\t\xFF\xFE\n"
                            "e\tf\tword\tnocase\t*\textra\n"
                            "g\th\tanywhere\tcase\teo\n";
    const RulesRead read = parseRules(file);
    EXPECT_EQ(read.rules, (QList<PronunciationRule>{rule("NATO", "nato"),
                                                    rule("g", "h", Kind::Anywhere, true, "eo")}));
    // Problems come in file order, each starting "Line N: " with lines counted from 1.
    ASSERT_EQ(read.problems.size(), 6);
    const int lines[] = {4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(read.problems[i].startsWith(QStringLiteral("Line %1: ").arg(lines[i])))
            << read.problems[i].toStdString();
}

// The pieces a voicing with rules makes of `text` from the top, as a save takes them.
QList<SynthCommand> piecesOf(const QString& text, const QString& voice,
                             const QList<PronunciationRule>& rules) {
    // The rules are shared through a pointer to const, so every piece reads one rule set.
    Voicing voicing{voice, {}, {}, std::make_shared<const PronunciationRules>(rules)};
    PiecesFromTop pieces(text, voicing);
    QList<SynthCommand> all;
    // next() gives pieces until it returns none; only their commands are kept.
    while (std::optional<ExportPiece> p = pieces.next())
        all.append(p->command);
    return all;
}

// The first text's aside is a piece of its own in "eo -p 30", still Esperanto, so all three become
// "Parizo". In the second, the "<<fr>>" tag switches to French rules, giving "Parii.".
TEST(RulesInPieces, EveryPieceInItsOwnVoiceAndTheBoxShowsTheSpokenForm) {
    const QList<PronunciationRule> rules{rule("Paris", "Parizo", Kind::Word, false, "eo"),
                                         rule("Paris", "Parii", Kind::Word, false, "fr")};
    // An aside is its own piece, in its own voice specification ("eo -p 30"); a markup tag
    // chooses the voice of what follows it.
    for (const auto& [text, spoken] : {std::pair{QStringLiteral("Paris (Paris) Paris."),
                                                 QStringList{"Parizo", "Parizo)", "Parizo."}},
                                       std::pair{QStringLiteral("#VELKO#<<eo>>Paris <<fr>>Paris."),
                                                 QStringList{"Parizo", "Parii."}}}) {
        QStringList texts;
        for (const SynthCommand& c : piecesOf(text, "eo", rules)) {
            // Trimmed because a piece may keep the spaces around it.
            texts.append(c.text().trimmed());
            // The box shows the text after the rules, not the written form.
            EXPECT_TRUE(c.shown.endsWith(quoted(c.text()))) << c.shown.toStdString();
        }
        EXPECT_EQ(texts, spoken) << text.toStdString();
    }
}

// "ehm." vanishes entirely, so its piece is dropped. "X" inserts "-w out.wav", and "y" inserts a
// quote into text already quoted.
TEST(RulesInPieces, WhatARulePutsInIsNeverAnOptionAndEmptyPiecesGo) {
    const QList<SynthCommand> pieces =
        piecesOf("ehm. X \"y\".", "en",
                 {rule("ehm\\.", "", Kind::Pattern), rule("X", "-w out.wav"), rule("y", "a\"b")});
    // Only the text after "ehm." is left as a piece.
    ASSERT_EQ(pieces.size(), 1);
    // The leading dash of the inserted text is gone and each double quote is now a space, so the
    // result cannot be read as an option or a quoted argument.
    EXPECT_EQ(pieces[0].text(), " w out.wav  a b .");
    EXPECT_FALSE(pieces[0].text().contains(u'"'));
}
} // namespace

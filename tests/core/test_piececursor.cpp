// The pieces of a text, from one cursor used twice: by the screen reader reading from the top,
// and by a save walking the whole text with a copy of the session's voicing.
#include "CoreSupport.h"
#include "engine/SynthDriver.h"
#include "reader/PieceCursor.h"
#include "reader/ScreenReader.h"

namespace {
using Args = QStringList;

QList<Args> planned(PiecesFromTop& plan, QList<qsizetype>* ends = nullptr) {
    QList<Args> all;
    while (std::optional<ExportPiece> p = plan.next()) {
        all.append(p->command.args);
        if (ends) ends->append(p->textEnd);
    }
    return all;
}

// What the screen reader speaks of `text` read from the top in a session with this voicing.
QList<Args> readAloud(const QString& text, const Voicing& voicing) {
    SynthDriver synth;
    EXPECT_TRUE(synth.findEngine({fake::path()}));
    ReadingSession session;
    session.voicing() = voicing;
    MemoryTextView box;
    QList<Args> spoken;
    QObject::connect(&session, &ReadingSession::pieceStarted,
                     [&](const SynthCommand& c) { spoken.append(c.args); });
    ScreenReader reader(session, synth, box);
    box.setText(text);
    reader.screenRead();
    return spoken;
}

Voicing voicingOf(const QString& voice, const SpeechSettings& settings,
                  const MarkupState& markup = {}) {
    return {voice, settings, markup};
}
} // namespace

TEST(PiecesFromTop, PlansTheUnitsMarkupAndAsidesOfAReadingFromTheTop) {
    const SpeechSettings settings{QStringLiteral(" 60"), QStringLiteral(" 200")};
    const QString text = QStringLiteral("#VELKO#<<v=eo>>Saluton, amiko. <<v>>Ĉu vi^ fartas bone?"
                                        "\r\n\r\n<<en>>Fine (thanks)!");
    PiecesFromTop plan(text, voicingOf(QStringLiteral("en"), settings));
    QList<qsizetype> ends;
    const QList<Args> expected = {
        // Markup mode: the voices carry their own pitch, so the window's is left out; before
        // any voice tag the tag voice is the window's, here none.
        {"-v", "", "-s", "200", "Saluton, amiko."},
        {"-v", "eo", "-s", "200", "Ĉu vix fartas bone?\r"},
        // The paragraph break's rest is a unit of its own, as the reader cuts it.
        {"-v", "eo", "-s", "200", "\n\r\n"},
        {"-v", "en", "-s", "200", "Fine (thanks)!"},
    };
    EXPECT_EQ(planned(plan, &ends), expected);
    EXPECT_EQ(ends, (QList<qsizetype>{31, 56, 79, 79}));
}

TEST(PiecesFromTop, AsidesOfPlainTextGoAtTheLowerPitch) {
    PiecesFromTop plan(QStringLiteral("He said (very quietly) goodbye. Then he left."),
                       voicingOf(QStringLiteral("en"), SpeechSettings{}));
    const QList<Args> expected = {
        {"-v", "en", "-p", "50", "He said"},
        {"-v", "en", "-p", "30", "very quietly)"},
        {"-v", "en", "-p", "50", "goodbye."},
        {"-v", "en", "-p", "50", "Then he left."},
    };
    EXPECT_EQ(planned(plan), expected);
}

TEST(PiecesFromTop, AreTheScreenReadersReadingFromTheTop) {
    const SpeechSettings settings{QStringLiteral(" 40"), QStringLiteral("175")};
    const QString texts[] = {
        QStringLiteral("One. Two! Three: four? Dr. Who, Mr. Smith; and so on"),
        QStringLiteral("#velko#<<a=eo>><<b=de>><<a>>Bonan tagon. <<b>>Guten Tag. <<zz>>x <<a"),
        QStringLiteral("Left (an aside that never closes. Still inside) out < in > out."),
        QStringLiteral("   \r\n\r\n\"\" - -- ---\r\n\r\nc^u g^i? 3 - 2 = 1."),
        QStringLiteral("A long clause without an end, ") + QStringLiteral("word ").repeated(60) +
            QStringLiteral("; then more, ") + QStringLiteral("more ").repeated(40),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // A window whose markup and tag voice are left from an earlier reading.
        MarkupState windowMarkup;
        windowMarkup.tagVoice = QStringLiteral("fr");
        windowMarkup.aliasNames[0] = QStringLiteral("b");
        windowMarkup.aliasVoices[0] = QStringLiteral("it");
        windowMarkup.asideMode = AsideMode::OwnPitch;
        const Voicing voicing = voicingOf(QStringLiteral("eo"), settings, windowMarkup);
        PiecesFromTop plan(text, voicing);
        const QList<Args> fromPlan = planned(plan);
        const QList<Args> fromReader = readAloud(text, voicing);
        EXPECT_FALSE(fromPlan.isEmpty());
        EXPECT_EQ(fromPlan, fromReader);
    }
}

TEST(PiecesFromTop, StartsFromCopiesAndKeepsTheLastTagsVoice) {
    MarkupState window;
    window.tagVoice = QStringLiteral("de");
    window.aliasNames[0] = QStringLiteral("x");
    window.aliasVoices[0] = QStringLiteral("fr");
    // "<<x>>" finds no alias after the reset, so the tag voice stays the window's "de".
    PiecesFromTop plan(QStringLiteral("#VELKO#Eins. <<x>>Zwei. <<sv>>Tre."),
                       voicingOf(QStringLiteral("en"), SpeechSettings{}, window));
    const QList<Args> expected = {
        {"-v", "en", "Eins."},
        {"-v", "de", "Zwei."},
        {"-v", "sv", "Tre."},
    };
    EXPECT_EQ(planned(plan), expected);
    // The window's own state is untouched.
    EXPECT_EQ(window.tagVoice, QStringLiteral("de"));
    EXPECT_EQ(window.aliasNames[0], QStringLiteral("x"));
}

TEST(PiecesFromTop, TextsWithNothingToSpeakPlanNothing) {
    for (const char* text : {"", "   ", "\r\n", "\"\"", "#VELKO#<<eo>><<a=de>>"}) {
        PiecesFromTop plan(QString::fromUtf8(text), voicingOf(QStringLiteral("en"), {}));
        EXPECT_FALSE(plan.next().has_value()) << text;
    }
}

// Following each word with the real program, espeak-ng's library and a sound server: the word
// being heard is highlighted on the screen and moves on with the sound, Esc silences it and keeps
// the sentence, with the mode off espeak-ng programs speak and no word is highlighted, and the
// choice is kept from one start to the next.
#include "RealSpeech.h"
#include "atspi.h"
#include "soundoverlap.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <functional>
#include <optional>

namespace {
// Three short sentences, the last on a line of its own: eleven words.
const QString sentences =
    QStringLiteral("One two three. Four five six seven eight.\nNine ten eleven.");
const QString espeakProgram = QStringLiteral("espeak-ng");
constexpr int rate = 22050;
// What parec is asked for: raw samples of one channel, handed over in small fragments so that
// the file follows the sound closely.
const QStringList rawFormat = {
    QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
    QStringLiteral("--rate=%1").arg(rate), QStringLiteral("--latency-msec=50")};

// The colours the main box draws the reading's marks in: as the program gets them on this
// display, from its style and theme.
struct MarkColours {
    QRgb word = 0; // the word being heard: its fill
    QRgb unit = 0; // the unit being read, selected: the highlight colour
};

std::optional<MarkColours> markColours(const QProcessEnvironment& env) {
    const RunResult r = run(QStringLiteral(PALETTE_PROBE_PATH), {}, env);
    QColor word, unit;
    for (const QString& line : QString::fromLatin1(r.out).split(u'\n')) {
        const QColor colour = QColor::fromString(line.section(u' ', 1));
        if (line.startsWith(QStringLiteral("word "))) word = colour;
        if (line.startsWith(QStringLiteral("highlight "))) unit = colour;
    }
    if (!r.ok() || !word.isValid() || !unit.isValid() || word == unit) return std::nullopt;
    return MarkColours{word.rgb() & RGB_MASK, unit.rgb() & RGB_MASK};
}

// Whether the stretch at `b` comes after the one at `a` in reading order: further right on the
// same line, or on a later line.
bool after(QRect a, QRect b) {
    const int down = b.center().y() - a.center().y();
    return down > a.height() / 2 || (std::abs(down) <= a.height() / 2 && b.left() > a.left());
}

QString places(const QList<QRect>& rects) {
    QStringList all;
    for (const QRect& r : rects)
        all.append(
            QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    return all.join(u' ');
}

QList<qint16> samplesIn(const QString& rawFile) {
    QFile file(rawFile);
    QList<qint16> samples;
    if (!file.open(QIODevice::ReadOnly)) return samples;
    const QByteArray bytes = file.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.append(qint16(b[i] | b[i + 1] << 8));
    return samples;
}

qint64 samplesRecorded(const QString& rawFile) {
    return QFileInfo(rawFile).size() / 2;
}

// Waits until parec has written to `rawFile` twice more: the file then holds everything played
// until now.
bool caughtUp(const QString& rawFile) {
    for (int write = 0; write < 2; ++write) {
        const qint64 size = QFileInfo(rawFile).size();
        if (!waitUntil([&] { return QFileInfo(rawFile).size() > size; })) return false;
    }
    return true;
}

// The file names of the programs that the busy children of process `pid` run.
QStringList busyProgramsOf(qint64 pid) {
    QStringList programs;
    for (const qint64 child : busyChildrenOf(pid))
        programs.append(
            QFileInfo(QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).canonicalFilePath())
                .fileName());
    return programs;
}

// What a user sees of the main box while the program reads, look after look, and which programs
// the program has at work meanwhile.
class ReadingWatch {
public:
    ReadingWatch(const QProcessEnvironment& env, Velko& app, MarkColours colours)
        : env_(env), app_(app), colours_(colours),
          // Inside the box's frame, which the style may draw in a colour near the marks'.
          area_(app.inWindow(place::Text1).adjusted(4, 4, -4, -4)) {}

    // Looks until `done` holds, every 50 ms; false if it does not within `timeoutMs`, or if the
    // window cannot be grabbed.
    bool until(const std::function<bool()>& done, int timeoutMs = 30000) {
        bool grabbed = true;
        return waitUntil(
                   [&] {
                       grabbed = look();
                       return !grabbed || done();
                   },
                   timeoutMs) &&
               grabbed;
    }

    // Every place the word highlight has stood at for two looks in a row, in the order seen,
    // each move once (a look may catch the box half repainted).
    QList<QRect> words;
    bool wordShown = false; // at the last look
    QRect wordMark;         // at the last look: what the word's fill covers
    bool unitShown = false; // at the last look: a stretch selected, not merely underlined
    QRect unitMark;         // at the last look: what the highlight colour covers
    bool sawWord = false;
    bool sawUnit = false;
    // The file names of the programs the busy children of the program ran.
    QSet<QString> busyPrograms;

private:
    bool look() {
        const QImage box = grabWindow(env_, app_.windowId(), area_);
        if (box.isNull()) {
            ADD_FAILURE() << "the window cannot be grabbed";
            return false;
        }
        QRect word, unit;
        for (int y = 0; y < box.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(box.constScanLine(y));
            for (int x = 0; x < box.width(); ++x) {
                const QRgb pixel = line[x] & RGB_MASK;
                if (pixel == colours_.word) word |= QRect(x, y, 1, 1);
                if (pixel == colours_.unit) unit |= QRect(x, y, 1, 1);
            }
        }
        wordShown = !word.isNull();
        wordMark = word;
        // The place a pause keeps is underlined in the highlight colour: a line, not a stretch.
        unitShown = unit.height() > 3;
        unitMark = unit;
        sawWord |= wordShown;
        sawUnit |= unitShown;
        if (wordShown && word == lastWord_ && (words.isEmpty() || words.constLast() != word))
            words.append(word);
        lastWord_ = word;
        for (const QString& program : busyProgramsOf(app_.process().pid()))
            busyPrograms.insert(program);
        return true;
    }

    QProcessEnvironment env_;
    Velko& app_;
    MarkColours colours_;
    QRect area_;
    QRect lastWord_;
};
} // namespace

class RealSpeechWords : public RealSpeech {
protected:
    // Records the sound from now on.
    void SetUp() override {
        RealSpeech::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(record(rawFormat, heard));
    }

    // Starts the program and finds the colours of its marks.
    void start() {
        app = std::make_unique<Velko>(env);
        ASSERT_TRUE(startProgram(*app, QStringLiteral(VELKO_PATH)));
        const std::optional<MarkColours> found = markColours(env);
        ASSERT_TRUE(found) << "no colours from " PALETTE_PROBE_PATH;
        colours = *found;
    }

    // Turns on Audio > Follow each word from the keyboard, as a user would.
    void turnOnFollowing() { app->key({QStringLiteral("alt+a"), QStringLiteral("f")}); }

    // Has the sentences read word by word, the speed bar at its least so that each word lasts a
    // while; F5 then starts the reading.
    void prepareSlowReading() {
        ASSERT_NO_FATAL_FAILURE(start());
        app->click(place::HScrollS);
        app->key({QStringLiteral("Home")});
        ASSERT_TRUE(waitUntil([&] { return app->title().endsWith(QStringLiteral("speed: 100")); }))
            << app->title().toStdString();
        turnOnFollowing();
        typeIntoText1(sentences);
        // The synthesizer kept ready for a new speed is waiting for its text by now, so that an
        // espeak-ng at work during the reading would be one that speaks.
        ASSERT_TRUE(waitUntil(
            [&] { return !busyProgramsOf(app->process().pid()).contains(espeakProgram); }));
    }

    const QString heard = tmp.filePath(QStringLiteral("heard.raw"));
    MarkColours colours;
};

TEST_F(RealSpeechWords, TheWordHeardIsHighlightedInTurnInReadingOrder) {
    ASSERT_NO_FATAL_FAILURE(prepareSlowReading());
    ReadingWatch watch(env, *app, colours);
    app->key({QStringLiteral("F5")});
    // The reading is over once neither the word nor the sentence is marked any more.
    ASSERT_TRUE(
        watch.until([&] { return watch.sawWord && !watch.wordShown && !watch.unitShown; }, 60000))
        << "no word was highlighted, or the reading did not end";

    // Most words are seen, each after the one before it, the last sentence on a line below.
    EXPECT_GE(watch.words.size(), 7) << places(watch.words).toStdString();
    for (qsizetype i = 1; i < watch.words.size(); ++i)
        EXPECT_TRUE(after(watch.words[i - 1], watch.words[i]))
            << i << ": " << places(watch.words).toStdString();
    EXPECT_GT(watch.words.constLast().center().y() - watch.words.constFirst().center().y(),
              watch.words.constFirst().height() / 2)
        << places(watch.words).toStdString();
    EXPECT_TRUE(watch.sawUnit);
    // Spoken by the library in the program's own processes: no espeak-ng program spoke a piece.
    EXPECT_FALSE(watch.busyPrograms.contains(espeakProgram));
    recorder.stop();
    EXPECT_GT(totalSeconds(soundIntervals(samplesIn(heard), rate)), 2.0);
}

TEST_F(RealSpeechWords, EscSilencesTheReadingAndTheNextSpeakBeginsTheSentenceAgain) {
    ASSERT_NO_FATAL_FAILURE(prepareSlowReading());
    ReadingWatch watch(env, *app, colours);
    app->key({QStringLiteral("F5")});
    // Esc once a word after the first of the second sentence is heard: that sentence is selected
    // right of where the first one was, and the word highlighted in it is not its first.
    QRect firstUnit;
    ASSERT_TRUE(watch.until([&] {
        if (firstUnit.isNull() && watch.unitShown) firstUnit = watch.unitMark;
        return watch.unitShown && watch.wordShown && !firstUnit.isNull() &&
               watch.unitMark.left() > firstUnit.center().x() &&
               watch.unitMark.top() < firstUnit.center().y() &&
               watch.wordMark.left() > watch.unitMark.left() + 5;
    })) << "the reading stopped";
    const QRect heardAtEsc = watch.wordMark;
    const qsizetype seenAtEsc = watch.words.size();
    app->key({QStringLiteral("Escape")});
    // Paused: the word no longer highlighted, the sentence underlined instead of selected.
    ASSERT_TRUE(watch.until([&] {
        return !watch.wordShown && !watch.unitShown && !watch.unitMark.isNull();
    })) << "not paused after Esc";
    // The highlight stopped on that word, or on the next if it began while the key was on its
    // way: the rest of the sentence was not read out.
    QList<QRect> movedTo = watch.words.mid(seenAtEsc);
    movedTo.removeAll(heardAtEsc);
    EXPECT_LE(movedTo.size(), 1) << places(movedTo).toStdString();
    // The sentence is underlined for the next reading.
    const QRect kept = watch.unitMark;
    ASSERT_TRUE(caughtUp(heard));
    const qint64 paused = samplesRecorded(heard);
    // The caret has gone back to the start of the sentence that was interrupted.
    app->key({QStringLiteral("shift+End")});
    EXPECT_EQ(app->copied(), QStringLiteral("Four five six seven eight."));
    const qint64 spokenAgain = samplesRecorded(heard);
    app->key({QStringLiteral("F5")});
    // The next reading begins with that sentence's first word, where the underline begins.
    watch.words.clear();
    ASSERT_TRUE(watch.until([&] { return !watch.words.isEmpty(); }));
    const QRect first = watch.words.constFirst();
    EXPECT_TRUE(first.adjusted(-3, 0, 3, 0).contains(kept.topLeft()))
        << places({first, kept}).toStdString();
    ASSERT_TRUE(waitUntil([&] {
        const QList<Interval> sound = soundIntervals(samplesIn(heard), rate);
        return !sound.isEmpty() && sound.constLast().end * rate > spokenAgain;
    })) << "the next reading is not heard";
    recorder.stop();

    // Nothing was heard from the moment the pause showed until Speak was pressed again.
    const QList<Interval> sound = soundIntervals(samplesIn(heard), rate);
    ASSERT_FALSE(sound.isEmpty());
    EXPECT_LT(sound.constFirst().start * rate, paused) << "nothing was heard before Esc";
    for (const Interval& i : sound)
        EXPECT_FALSE(i.end * rate > paused && i.start * rate < spokenAgain)
            << "sound from " << i.start << " s to " << i.end << " s; paused at "
            << double(paused) / rate << " s, Speak at " << double(spokenAgain) / rate << " s";
}

TEST_F(RealSpeechWords, AWindowKilledDuringAReadingLeavesNoSoundAndNoProcessOfItsOwn) {
    // Qt ends the program with exit() once its display is gone; a leak check at that exit would
    // list what Qt's own libraries still hold, which says nothing of VELKO.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    ASSERT_NO_FATAL_FAILURE(prepareSlowReading());
    ReadingWatch watch(env, *app, colours);
    app->key({QStringLiteral("F5")});
    // Killed once a few words have been heard, in the middle of the reading.
    ASSERT_TRUE(watch.until([&] { return watch.words.size() >= 3; }))
        << "the words were not highlighted";
    // What speaks for it: its voice processes, with the copies speaking, and the espeak-ng kept
    // ready for the process path.
    QList<qint64> own;
    for (const qint64 child : childrenOf(app->process().pid()))
        own += QList<qint64>{child} + childrenOf(child);
    ASSERT_FALSE(own.isEmpty());
    const RunResult kill =
        run(QStringLiteral("xkill"), {QStringLiteral("-id"), app->windowId()}, env);
    ASSERT_TRUE(kill.ok()) << kill.err.constData();
    ASSERT_TRUE(app->process().waitForEnd(10000));
    ASSERT_TRUE(caughtUp(heard));
    const qint64 ended = samplesRecorded(heard);
    for (const qint64 pid : own)
        EXPECT_TRUE(waitUntil([&] { return processEnded(pid); }, 10000))
            << "process " << pid << " outlives the program";
    // A second more is recorded: the rest of the slow reading would sound in it.
    ASSERT_TRUE(waitUntil([&] { return samplesRecorded(heard) > ended + rate; }));
    recorder.stop();
    const QList<Interval> sound = soundIntervals(samplesIn(heard), rate);
    ASSERT_FALSE(sound.isEmpty()) << "nothing was heard before the window was killed";
    EXPECT_LT(sound.constLast().end * rate, ended)
        << "sound until " << sound.constLast().end << " s; the program ended by "
        << double(ended) / rate << " s";
}

TEST_F(RealSpeechWords, WithTheItemOffEspeakNgSpeaksThePiecesAndNoWordIsHighlighted) {
    ASSERT_NO_FATAL_FAILURE(start());
    typeIntoText1(QStringLiteral("One two three. Four five six."));
    ReadingWatch watch(env, *app, colours);
    app->key({QStringLiteral("F5")});
    const qint64 pid = app->process().pid();
    ASSERT_TRUE(watch.until(
        [&] { return watch.busyPrograms.contains(espeakProgram) && busyChildrenOf(pid).isEmpty(); },
        60000))
        << "no espeak-ng program spoke, or the reading did not end";
    // The looks saw the reading: its sentences were selected in turn, and never a word alone.
    EXPECT_TRUE(watch.sawUnit);
    EXPECT_FALSE(watch.sawWord) << places(watch.words).toStdString();
    recorder.stop();
    EXPECT_GT(totalSeconds(soundIntervals(samplesIn(heard), rate)), 0.5);
}

TEST_F(RealSpeechWords, TheItemStaysCheckedAfterARestart) {
    // The program runs on an accessibility bus, where the menu item's state is read as a screen
    // reader reads it.
    AccessibilityBus bus;
    QString error;
    ASSERT_TRUE(bus.start(env, &error)) << error.toStdString();
    env = bus.env(env);
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const auto itemStates = [&] {
        std::optional<QStringList> states;
        waitUntil([&] {
            const QList<AccessibleObject> windows =
                readAccessibleWindows(env, &error).value_or(QList<AccessibleObject>());
            for (const AccessibleObject& w : windows)
                for (const AccessibleObject* o : w.descendants())
                    if (o->name == QStringLiteral("Follow each word")) states = o->states;
            return states.has_value();
        });
        EXPECT_TRUE(states) << "no item on the bus: " << error.toStdString();
        return states.value_or(QStringList());
    };
    const QString checked = QStringLiteral("checked");

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(itemStates().contains(checked)) << "checked at the first start";
    turnOnFollowing();
    EXPECT_TRUE(itemStates().contains(checked));
    app->click(place::Command1);
    ASSERT_TRUE(app->process().waitForEnd(15000)) << "Exit did not end the program";

    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(itemStates().contains(checked)) << "not checked after a restart";
}

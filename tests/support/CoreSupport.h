#pragma once
// What the tests of the logic share: readable texts in failure messages, boxes answered by
// script, the stand-in synthesizer and its log, a text box held in memory, and the processes
// this one has started. Qt Core only.
#include "Needs.h"
#include "engine/SynthCommand.h"
#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/SoundSink.h"
#include "platform/TextView.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// Texts in failure messages, readable, with line breaks and tabs shown as escapes.
inline void PrintTo(const QString& s, std::ostream* os) {
    QString t = s;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\r', QStringLiteral("\\r"));
    t.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
    *os << '"' << t.toStdString() << '"';
}

// A progress box that the test reads and cancels as a user would.
struct ScriptedProgress {
    QString label;
    QList<int> values; // every progress shown, in order
    bool open = false; // shown, and not gone yet
    std::function<void()> cancelled;
    // Presses the box's cancel button.
    void cancel() {
        if (open && cancelled) cancelled();
    }
};

class ScriptedDialogs : public Dialogs {
public:
    void message(const QString& text) override { messages.append(text); }
    QString input(const QString& prompt, const QString& title, const QString& answer) override;
    std::optional<QString> openFile(const QString& filterName, const QString& pattern,
                                    const QStringList& moreFilters) override;
    std::optional<int> choose(const QString& title, const QStringList& items, int current) override;
    std::optional<QString> saveFile(const QString& title, const QString& filterName,
                                    const QString& patterns, SaveOption* option) override;
    std::unique_ptr<ProgressBox> progress(const QString& label,
                                          std::function<void()> cancelled) override;
    void setBusyPointer(bool busy) override { busyHistory.append(busy); }
    void endProgram(int code) override {
        ended = true;
        endCode = code;
    }

    QStringList messages;
    // Input box: each call records (prompt, title, default) and takes the next answer.
    QList<QStringList> inputCalls;
    std::deque<QString> inputAnswers;
    // Open-file dialog: the next answer (nullopt = cancelled); cancelled when none is queued.
    QStringList openFileFilters;
    std::deque<std::optional<QString>> openFileAnswers;
    // A list to choose from: each call records its title, items and the current item; the next
    // answer is taken (nullopt = cancelled), cancelled when none is queued.
    struct Choice {
        QString title;
        QStringList items;
        int current = -1;
    };
    QList<Choice> choices;
    std::deque<std::optional<int>> chooseAnswers;
    // Save-file dialog: each call records "title|filter|patterns" and takes the next answer
    // (nullopt = cancelled); cancelled when none is queued.
    QStringList saveFileCalls;
    std::deque<std::optional<QString>> saveFileAnswers;
    // Its check box as each call offered it (nullopt: none), and what the user leaves it at:
    // the next answer is taken, where the box can be changed; left as offered when none is
    // queued.
    QList<std::optional<SaveOption>> saveFileOptions;
    std::deque<bool> saveOptionAnswers;
    // The progress boxes shown, the last one last.
    QList<std::shared_ptr<ScriptedProgress>> progressBoxes;
    QList<bool> busyHistory;
    bool ended = false;
    int endCode = -1;
};

// The stand-in synthesizer (tests/fake_espeak.cpp).
namespace fake {
QString path();
// As at the start of a test: an empty log, no speaking time, no mode, no hold, ten samples of
// sound for each byte.
void reset();
// How long each start "speaks", in milliseconds.
void setSpeakMs(int ms);
// crash, stdin, flood (much output), or empty for normal.
void setMode(const char* mode);
// Every argument list received since the last clear, in order.
QList<QStringList> log();
void clearLog();
// Serves events until the log holds at least n entries; false if it never does within the
// time-out.
bool waitForLog(int n, int timeoutMs = 20000);
// From now on every start speaks until it is released (or stopped): the piece whose last
// argument is `text` ends once release(text) is called. Off again with hold(false).
void hold(bool on = true);
void release(const QString& text);
// The held stand-ins alive (not ended) that speak `text`.
QList<qint64> pidsSpeaking(const QString& text);
// Whether a SIGTERM waits to be handled by that process.
bool terminationPending(qint64 pid);
} // namespace fake

// `size` bytes of "a" with a CR at each of `crs`: where chunks end.
inline QByteArray crFilled(qsizetype size, std::initializer_list<qsizetype> crs) {
    QByteArray b(size, 'a');
    for (qsizetype p : crs)
        b[p] = '\r';
    return b;
}

// Serves events until `done` holds; false if it never does within the time-out.
bool serveEventsUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// A program run to its end: its exit code (-1 when it crashed or did not end within the time-out)
// and what it wrote on its standard output and error.
struct ProgramRun {
    int code = -1;
    QString out, err;
};
ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs = 120000);

// A sound file as libsndfile reads it: its format, and every sample as 16-bit.
struct SoundRead {
    bool ok = false;
    QString error;
    int format = 0;
    int rate = 0;
    int channels = 0;
    qint64 frames = 0;
    std::vector<qint16> samples;
};
SoundRead readSound(const QString& path);
// What the stand-in synthesizer's sound says: each run of its samples per byte gives that byte
// back, so the texts of the pieces read back in the order they were written.
QString fakeSpoken(const std::vector<qint16>& samples, int perByte = 10);

// The text a started synthesizer was handed: what it reads on its standard input, or else its
// last argument.
QString launchText(const Launch& launch);

// The tests that run the real synthesizer: skipped where it is not installed (VELKO_NEEDS).
inline const QString realEspeak = QStringLiteral("/usr/bin/espeak-ng");
class RealEspeakTest : public ::testing::Test {
protected:
    void SetUp() override { VELKO_NEEDS(QFile::exists(realEspeak), "espeak-ng is not installed"); }
};

// A sound sink in memory: what it was given, and how it ended.
struct MemorySink : SoundSink {
    bool begin(int rate, int ch, QString*) override {
        sampleRate = rate;
        channels = ch;
        return true;
    }
    bool write(std::span<const qint16> s, QString* error) override {
        if (!failWrite.isEmpty()) {
            *error = failWrite;
            return false;
        }
        samples.insert(samples.end(), s.begin(), s.end());
        return true;
    }
    bool commit(QString*) override {
        committed = true;
        return true;
    }
    void abort() override { ++aborts; }
    int sampleRate = 0, channels = 0;
    std::vector<qint16> samples;
    bool committed = false;
    int aborts = 0;
    QString failWrite;
};

// A command made of these arguments, shown as the command box would show them.
SynthCommand commandOf(const QStringList& args);

// The processes whose parent is this one, running or not yet reaped, but for synthesizers made
// ready for a text and waiting for it (blocked reading their standard input): the program keeps
// one of those on purpose.
QList<int> childProcesses();
// Those synthesizers made ready and waiting.
QList<int> readySynthesizers();
// Their arguments, after the program's path.
QList<QStringList> readyArguments();

// A text box held in memory, for the logic that reads and selects text: positions are those of
// the text, and the caret, selection and focus are remembered.
class MemoryTextView : public TextView {
public:
    QString text() const override { return text_; }
    void setText(const QString& text) override {
        text_ = text;
        start_ = 0;
        length_ = 0;
        for (auto& m : marks)
            m = {};
    }
    int selStart() const override { return start_; }
    void setSelStart(int pos) override {
        start_ = std::clamp(pos, 0, int(text_.size()));
        length_ = 0;
    }
    int selLength() const override { return length_; }
    void setSelLength(int len) override {
        length_ = std::clamp(len, 0, int(text_.size()) - start_);
    }
    void setFocus() override { ++focusCalls; }
    void setMark(Mark mark, int start, int length) override {
        marks[int(mark)] = {start, std::min(length, int(text_.size()) - start)};
    }
    int focusCalls = 0;
    // The reading mark, the paused mark and the word mark: start and length (0 when none).
    std::pair<int, int> marks[3] = {};

private:
    QString text_;
    int start_ = 0;
    int length_ = 0;
};

// Sets the environment of the stand-in synthesizer for this test program: its log in a
// temporary folder. Called by each test program's main before anything runs.
void setUpFakeSynthesizer();

#pragma once
// The latency benchmark (bench_latency.cpp): the real program under an X server and a sound server
// of the benchmark's own, beside espeak-ng, spd-say and KMouth. The candidates are started and
// waited for in latency_setup.cpp; the rows are taken in latency_startup.cpp (start-up),
// latency_speech.cpp (first sound, silence between sentences), latency_idle.cpp (idle cost) and
// latency_words.cpp (the same with each word followed).
#include "bench/damage_watch.h"
#include "bench/proc_events.h"
#include "bench/x_watch.h"
#include "tests/e2e/driver.h"
#include "tests/support/SoundMonitor.h"

#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <limits>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace latency {
inline const QString synthesizer = QStringLiteral("/usr/bin/espeak-ng");
inline const QString spdSay = QStringLiteral("/usr/bin/spd-say");
inline const QString speechDispatcher = QStringLiteral("/usr/bin/speech-dispatcher");
inline const QString kmouth = QStringLiteral("/usr/bin/kmouth");
inline const QString sinkName = QStringLiteral("latency");
// Every process this benchmark starts carries the mark, so that none outlives it.
inline const QString runMark = QStringLiteral("VELKO_BENCH_LATENCY");
// KMouth's helpers carry a mark of their own, so that they can be ended after each start.
inline const QString kmouthMark = QStringLiteral("VELKO_BENCH_KMOUTH");

inline const QString firstSentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");
// Ten sentences make ten synthesizer runs and nine boundaries.
constexpr int textSentences = 10;
constexpr int boundaries = textSentences - 1;
// A silence is the stretch between the last sample above this threshold (about 1 % of full
// scale) and the next one, at least gapMinMs long, in every reading alike.
constexpr int gapThreshold = SoundMonitor::defaultThreshold;
constexpr double gapMinMs = 20;

inline double msBetween(long long fromNs, long long toNs) {
    return double(toNs - fromNs) / 1e6;
}

// The ten sentences of the rows of silence between sentences, as one text.
QString tenSentences();

// One figure on standard output, as "@ key value".
void figure(const char* key, double value, int decimals = 1);

// A folder only its owner may enter, as runtime folders must be.
QString privateDir(const QTemporaryDir& tmp, const QString& name);

// The options the program gave its synthesizer (voice, pitch, speed), without the text and
// without a --stdin: the text is handed over differently by each candidate. The defaults of the
// program when it has not been seen yet.
QStringList synthesizerOptions(const QStringList& programArgs, const QString& text);
} // namespace latency

class LatencyBench {
public:
    // With `wordsOnly`, only the rows that the word rows stand beside are taken, with them.
    LatencyBench(int rounds, bool wordsOnly) : rounds_(rounds), wordsOnly_(wordsOnly) {}
    ~LatencyBench();
    LatencyBench(const LatencyBench&) = delete;
    LatencyBench& operator=(const LatencyBench&) = delete;

    int runAll();

private:
    bool setUp(QString* error);
    bool startSoundServer(QString* error);
    void startSpeechDispatcher();
    bool startupRows();
    template <typename StartUp>
    bool answerKmouthQuestions(const QProcessEnvironment& kmouthEnv, StartUp& startUp);
    // Starts the program with `text` typed into its box. Its settings live in `dir` (made
    // afresh): first-start settings, with "Follow each word" on when `followWords`.
    bool startVelko(const QString& dir, const QString& text, bool followWords = false);
    bool firstSoundRows();
    bool gapRows();
    bool idleRows();
    bool wordRows();

    // Writes the ten sentences to a file once; the synthesizer reads it with -f.
    QString tenSentencesFile();
    // The nine longest silences of the reading recorded in [fromNs, toNs) are its sentence
    // boundaries: appends them to `into`. False when there are fewer silences.
    bool boundaryGaps(long long fromNs, long long toNs, std::vector<double>& into) const;
    // espeak-ng -f on the ten sentences with the program's voice and pitch, in silence; its
    // boundaries go to `into`.
    bool readWhole(std::vector<double>& into);

    // Waits until nothing has been heard for `quietMs`, so that the next candidate starts in
    // silence.
    void waitForQuiet(int quietMs = 300);
    // Presses "Speak[Screen] " with the caret at the start of the text; the moment of the press.
    long long pressSpeak();
    // The program's synthesizer processes that ended after `pressNs`, in the order they ended.
    // One started ahead of the press and waiting for its text counts too.
    std::vector<ProcEvents::Child> endedSince(long long pressNs) const;
    // Waits until `runs` of the program's synthesizer processes have ended since the press; then
    // the recording of the reading is complete. Without process events: until the sound that
    // followed the press has been over for 1.5 s.
    bool waitForRuns(std::size_t runs, long long pressNs);
    // The environment of a program that speaks: the X session, the sound server, the mark.
    QProcessEnvironment speakingEnv(const QString& runtimeDir) const;
    // VELKO's: a speaking one whose settings folder is its own, so that every run starts with the
    // first start's voice, pitch and speed, whatever the user chose.
    QProcessEnvironment velkoEnvironment(const QString& runtimeDir) const;

    const int rounds_;
    QTemporaryDir tmp_;
    XSession x_;
    Child sound_;
    Child speechd_;
    SoundMonitor monitor_;
    ProcEvents events_;
    bool haveEvents_ = false;
    XWatch xw_;
    QProcessEnvironment env_;
    QString speechdAddress_;
    std::unique_ptr<Velko> velko_;
    QPoint speakAt_;
    QStringList velkoArgs_; // the synthesizer arguments of the program's first reading
    // Medians of the first sound of this run, for the word rows to stand beside.
    double firstSoundVelkoMs_ = std::numeric_limits<double>::quiet_NaN();
    double firstSoundEspeakMs_ = std::numeric_limits<double>::quiet_NaN();
    // The median silence between sentences on the program's process path, beside word mode's.
    double gapVelkoMs_ = std::numeric_limits<double>::quiet_NaN();
    bool wordsOnly_ = false;
};

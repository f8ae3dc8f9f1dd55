// The latency benchmark's rows with "Follow each word" on: a second start of the program whose
// settings have the mode on, reading the ten sentences of the rows of silence. In turns, each
// round:
//  - the first sound after pressing "Speak[Screen] ", then Esc pressed (XTest, a known moment)
//    while the first sentence sounds, and the sound still made after it;
//  - the whole reading: the silences between its sentences, and for each word the moment its
//    highlight appears on the screen against the moment its sound is made;
//  - espeak-ng -f on the same text, whose silences between sentences the program's stand beside.
//
// When a word is heard: the program plays each sentence's samples exactly as libespeak-ng makes
// them for its arguments, and marks a word when the sound card reaches the sample the library
// puts the word at. The benchmark has the library make the same sentences (through the
// program's own SynthWorkers, so with the same voice load and the same fresh state a piece
// gets), which gives every word's sample and the sentence's first and last sound above the
// recorder's threshold. Each sentence is found in the recording by its first sound above that
// threshold; a word's sound is made that sentence's first sound plus the samples from the
// library's first sound to the word. The recording's own length of the sentence (first to last
// sound) is checked against the library's, which shows that the two are the same sound.
//
// When a word's highlight appears: the program fills the word being heard in a colour its theme
// gives (the tooltip's light yellow under Fusion), which a probe started on the same display
// with the program's environment prints. An X DAMAGE watch on the program's window grabs the
// main box at every change the X server reports (XGetImage) and notes where pixels of that colour
// lie; each time they lie somewhere new, a highlight has appeared, at the moment the report came.
// The n-th highlight of a reading is the n-th word the library reported.
#include "bench/latency.h"

#include "bench/median.h"
#include "bench/sentences.h"
#include "engine/SynthStream.h"
#include "engine/SynthWorkers.h"
#include "tests/support/Spawn.h"

#include <QColor>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace latency;

namespace {
// A sentence's length in the recording is the library's within this: in a reading without a
// break the two differ by about 2 ms (the threshold's crossings in the resampled recording and
// the dating of its samples).
constexpr double lengthSlackMs = 5;
// Esc is pressed this long into the first sentence, while it sounds.
constexpr int pauseAfterMs = 800;

// One sentence as the library speaks it for the program: the words' samples and its sound above
// the recorder's threshold.
struct SpokenSentence : SynthOutput {
    int rate = 0;
    qint64 samples = 0;
    qint64 firstLoud = -1, lastLoud = -1;
    std::vector<qint64> words;
    // The library's own delay: from asking for the piece to its first sound on the pipe, and how
    // much sound that first came.
    double firstBytesMs = 0, firstSoundLengthMs = 0;

    void begin(int sampleRate) override { rate = sampleRate; }
    void sound(std::span<const qint16> s) override {
        for (size_t i = 0; i < s.size(); ++i)
            if (std::abs(int(s[i])) > SoundMonitor::defaultThreshold) {
                if (firstLoud < 0) firstLoud = samples + qint64(i);
                lastLoud = samples + qint64(i);
            }
        samples += qint64(s.size());
    }
    void word(const SynthWord& w) override { words.push_back(w.sample); }
    long long nsOf(qint64 fromFirstLoud) const { return fromFirstLoud * 1'000'000'000LL / rate; }
};

// Speaks each text with `options` through the library, as the program does in word mode.
bool speakThroughLibrary(const QStringList& options, const QStringList& texts,
                         std::vector<SpokenSentence>& spoken) {
    SynthWorkers workers;
    for (const QString& text : texts) {
        const std::optional<SynthRequest> request = synthRequestFor(QStringList(options) << text);
        if (!request) return false;
        const long long asked = monotonicNs();
        const int fd = workers.start(*request);
        if (fd < 0) return false;
        SpokenSentence out;
        SynthStream stream;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0 || !stream.feed(QByteArrayView(buffer, n), out)) break;
            if (out.samples > 0 && out.firstBytesMs == 0) {
                out.firstBytesMs = msBetween(asked, monotonicNs());
                out.firstSoundLengthMs = double(out.nsOf(out.samples)) / 1e6;
            }
            if (stream.state() != SynthStream::State::Reading) break;
        }
        ::close(fd);
        if (stream.state() != SynthStream::State::Spoken || out.rate <= 0 || out.firstLoud < 0)
            return false;
        spoken.push_back(std::move(out));
    }
    return true;
}

// How long libespeak-ng itself takes to hand over the first samples of a sentence, in a
// process of the benchmark's own that has loaded the library and the voice, as a voice process
// of the program has: ms from speak() to its first samples, and how much sound came with them.
// Beside the delay to the first bytes on a worker's pipe, it shows what waits between the two.
struct FirstSamples : SynthOutput {
    long long startNs = 0;
    int rate = 1;
    double ms = -1, soundMs = 0;
    void begin(int sampleRate) override { rate = sampleRate; }
    void sound(std::span<const qint16> s) override {
        if (ms >= 0 || s.empty()) return;
        ms = msBetween(startNs, monotonicNs());
        soundMs = double(s.size()) * 1000.0 / rate;
    }
    void word(const SynthWord&) override {}
};

bool libraryFirstSamples(const SynthRequest& request, double* ms, double* soundMs) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        FirstSamples out;
        if (LibrarySynth::initialize() && LibrarySynth::setVoice(request.voice)) {
            out.startNs = monotonicNs();
            LibrarySynth::speak(request, out);
        }
        const double figures[2] = {out.ms, out.soundMs};
        const bool sent = ::write(fds[1], figures, sizeof figures) == ssize_t(sizeof figures);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    double figures[2] = {-1, 0};
    const bool got = pid > 0 && ::read(fds[0], figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    *ms = figures[0];
    *soundMs = figures[1];
    return got && figures[0] >= 0;
}

// The fill of the word being heard on the program's display, as the probe prints it ("word
// #rrggbb"); nullopt when the probe gave none.
std::optional<unsigned> wordFillOn(const QProcessEnvironment& env) {
    const RunResult r = run(QStringLiteral(PALETTE_PROBE_PATH), {}, env);
    for (const QString& line : QString::fromLatin1(r.out).split(u'\n'))
        if (line.startsWith(QStringLiteral("word "))) {
            const QColor colour = QColor::fromString(line.section(u' ', 1));
            if (r.ok() && colour.isValid()) return colour.rgb() & 0xffffffu;
        }
    return std::nullopt;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return median(values);
    std::sort(values.begin(), values.end());
    const size_t at = size_t(std::ceil(share * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}
} // namespace

bool LatencyBench::wordRows() {
    std::vector<SpokenSentence> spoken;
    const QStringList options = synthesizerOptions(velkoArgs_, firstSentence);
    QStringList texts;
    for (int i = 0; i < textSentences; ++i)
        texts << QString::fromLatin1(sentences[i]);
    // The sentence of the first sound begins with a silence of the synthesizer's own, which every
    // first sound holds: the time to its first sound above the recorder's threshold.
    std::vector<SpokenSentence> firstSpoken;
    if (!speakThroughLibrary(options, texts, spoken) ||
        !speakThroughLibrary(options, {firstSentence}, firstSpoken)) {
        std::fprintf(stderr, "word rows: the library did not speak the sentences with %s\n",
                     qPrintable(options.join(u' ')));
        return false;
    }
    // What the library's pieces hold between two sentences, joined without a seam: the silence
    // after the last sound of one and before the first sound of the next.
    size_t wordCount = 0;
    std::vector<double> seams, firstBytes, firstLength;
    for (size_t i = 0; i < spoken.size(); ++i) {
        const SpokenSentence& s = spoken[i];
        wordCount += s.words.size();
        firstBytes.push_back(s.firstBytesMs);
        firstLength.push_back(s.firstSoundLengthMs);
        if (i + 1 < spoken.size())
            seams.push_back(double(s.nsOf(s.samples - 1 - s.lastLoud + spoken[i + 1].firstLoud)) /
                            1e6);
    }

    const std::optional<unsigned> wordFill =
        wordFillOn(velkoEnvironment(privateDir(tmp_, QStringLiteral("palette"))));
    if (!wordFill) {
        std::fprintf(stderr, "word rows: the palette probe told no fill for the word\n");
        return false;
    }
    DamageWatch damage;
    QString error;
    if (!damage.open(x_.display(), &error)) {
        std::fprintf(stderr, "word rows: %s\n", qPrintable(error));
        return false;
    }
    velko_.reset();
    if (!startVelko(QStringLiteral("words"), tenSentences(), true)) return false;
    const unsigned long window = velko_->windowId().toULong();
    const QRect box = velko_->inWindow(place::Text1);

    std::vector<double> first, afterPause, gaps, whole, lag, grabs;
    int brokenReadings = 0, wordsLeftOut = 0;
    auto firstSoundAndPause = [&] {
        const long long press = pressSpeak();
        if (!waitUntil([&] { return monitor_.firstSoundAfter(press) >= 0; }, 10000)) return false;
        const long long heard = monitor_.firstSoundAfter(press);
        first.push_back(msBetween(press, heard));
        const long long pauseAt = heard + pauseAfterMs * 1'000'000LL;
        QThread::usleep(unsigned(std::max(0LL, pauseAt - monotonicNs()) / 1000));
        const long long esc = xw_.tap("Escape");
        // The sound made after Esc is in the recording once the sink has gone on for a while.
        QThread::msleep(1000);
        const long long last = monitor_.lastSoundBefore(esc, esc + 1'000'000'000LL);
        afterPause.push_back(last < 0 ? 0.0 : msBetween(esc, last));
        if (monitor_.lastSoundBefore(esc - 100'000'000LL, esc) < 0)
            std::fprintf(stderr, "  Esc came after 100 ms of silence\n");
        waitForQuiet();
        return true;
    };
    auto reading = [&] {
        damage.start(window, box, *wordFill);
        const long long press = pressSpeak();
        const bool heard = monitor_.waitForSoundThenQuiet(press, 1500, 120000);
        const std::vector<DamageWatch::Sighting> seen = damage.stop();
        if (!heard || !boundaryGaps(press, monotonicNs(), gaps)) return false;
        // Each sentence's sound in the recording, found in turn after the one before it. A
        // sentence recorded longer or shorter than the library made it broke off on the way (the
        // sound server ran dry): past the break its words are not where the library puts them,
        // nor can the sentences after it be told from the break's silence; so from that sentence
        // on the reading's words are left out, and counted.
        std::vector<long long> onsets; // -1 for a word left out
        long long from = press;
        bool broken = false;
        for (const SpokenSentence& s : spoken) {
            const long long start = broken ? -1 : monitor_.firstSoundAfter(from);
            const long long end = start + s.nsOf(s.lastLoud - s.firstLoud);
            const long long last =
                start < 0 ? -1 : monitor_.lastSoundBefore(start, end + 100'000'000LL);
            if (!broken && (last < 0 || std::abs(msBetween(end, last)) > lengthSlackMs)) {
                std::fprintf(stderr, "  the sound broke in sentence %zu: %.1f ms off its length\n",
                             size_t(&s - spoken.data()) + 1,
                             last < 0 ? -1.0 : msBetween(end, last));
                broken = true;
                ++brokenReadings;
            }
            for (const qint64 w : s.words) {
                onsets.push_back(broken ? -1 : start + s.nsOf(w - s.firstLoud));
                if (broken) ++wordsLeftOut;
            }
            from = end + 100'000'000LL;
        }
        std::vector<long long> shown;
        for (const DamageWatch::Sighting& s : seen)
            if (!s.box.isEmpty()) {
                shown.push_back(s.ns);
                grabs.push_back(s.grabMs);
            }
        std::fprintf(stderr, "  %zu highlights for %zu words\n", shown.size(), onsets.size());
        if (shown.size() != onsets.size()) {
            for (const DamageWatch::Sighting& s : seen)
                std::fprintf(stderr, "    %.1f ms: %d,%d %dx%d\n", msBetween(press, s.ns),
                             s.box.x(), s.box.y(), s.box.width(), s.box.height());
            return false;
        }
        for (size_t i = 0; i < shown.size(); ++i)
            if (onsets[i] >= 0) lag.push_back(msBetween(onsets[i], shown[i]));
        return true;
    };
    for (int r = 0; r < rounds_; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3;
            const bool ok = which == 0   ? firstSoundAndPause()
                            : which == 1 ? reading()
                                         : readWhole(whole);
            if (!ok) {
                std::fprintf(stderr, "word rows: candidate %d failed in round %d\n", which, r + 1);
                return false;
            }
        }
        std::fprintf(stderr, "word round %d: first sound %.1f ms, after Esc %.1f ms\n", r + 1,
                     first.back(), afterPause.back());
    }
    const double f = median(first), g = median(gaps), w = median(whole);
    figure("word_library_words", double(wordCount), 0);
    figure("word_first_sound_ms", f);
    figure("word_first_sound_process_ms", firstSoundVelkoMs_);
    figure("word_first_sound_espeak_ms", firstSoundEspeakMs_);
    const double lead = double(firstSpoken[0].nsOf(firstSpoken[0].firstLoud)) / 1e6;
    figure("first_sound_lead_ms", lead);
    figure("word_first_sound_after_lead_ms", f - lead);
    figure("first_sound_velko_after_lead_ms", firstSoundVelkoMs_ - lead);
    figure("word_library_first_bytes_ms", median(firstBytes));
    figure("word_library_first_bytes_sound_ms", median(firstLength));
    std::vector<double> ownMs, ownSoundMs;
    for (int i = 0; i < textSentences; ++i) {
        double ms = 0, soundMs = 0;
        if (libraryFirstSamples(
                *synthRequestFor(QStringList(options) << QString::fromLatin1(sentences[i])), &ms,
                &soundMs)) {
            ownMs.push_back(ms);
            ownSoundMs.push_back(soundMs);
        }
    }
    figure("word_library_first_samples_ms", median(ownMs), 2);
    figure("word_library_first_samples_sound_ms", median(ownSoundMs));
    figure("word_pause_sound_ms", median(afterPause));
    figure("word_pause_sound_max_ms", *std::max_element(afterPause.begin(), afterPause.end()));
    figure("word_gap_ms", g);
    figure("word_gap_espeak_f_ms", w);
    figure("word_gap_difference_ms", g - w);
    figure("word_gap_library_ms", median(seams));
    figure("word_gap_over_library_ms", g - median(seams));
    // The process path's silence, found the same way in the same run, beside the same pieces.
    figure("gap_velko_over_library_ms", gapVelkoMs_ - median(seams));
    figure("word_highlight_lag_ms", median(lag));
    figure("word_highlight_lag_p95_ms", percentile(lag, 0.95));
    figure("word_highlight_lag_min_ms", *std::min_element(lag.begin(), lag.end()));
    figure("word_highlight_lag_max_ms", *std::max_element(lag.begin(), lag.end()));
    figure("word_highlights", double(lag.size()), 0);
    figure("word_highlight_grab_ms", median(grabs), 2);
    figure("word_broken_readings", brokenReadings, 0);
    figure("word_words_left_out", wordsLeftOut, 0);
    std::fflush(stdout);
    return true;
}

// The latency benchmark's rows of speech: the first sound after pressing "Speak[Screen] " beside
// espeak-ng started directly and spd-say, and the silence between sentences beside espeak-ng -f.
#include "bench/latency.h"

#include "bench/median.h"
#include "bench/sentences.h"
#include "tests/support/Spawn.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace latency;

// Each round runs the three candidates in a rotating order, so each one goes first in every third
// round. The first failure ends the row. The per-round values become median figures.
bool LatencyBench::firstSoundRows() {
    // The first three vectors hold the ms from start to first sound. The three split vectors are
    // filled only when process events are available.
    std::vector<double> velko, direct, spd, pressToExec, execToSound, directExecToSound;

    auto viaVelko = [&] {
        const long long press = pressSpeak();
        // If no synthesizer run ended after the press, the message still reports whether any sound
        // was heard.
        if (!waitForRuns(1, press)) {
            std::fprintf(stderr, "no synthesizer run after the press at (%d, %d), sound %s\n",
                         speakAt_.x(), speakAt_.y(),
                         monitor_.firstSoundAfter(press) < 0 ? "none" : "heard");
            return false;
        }
        const long long heard = monitor_.firstSoundAfter(press);
        if (heard < 0) return false;
        velko.push_back(msBetween(press, heard));
        if (haveEvents_) {
            // The earliest child that ended since the press is taken as the run that made this
            // sound.
            const ProcEvents::Child c = endedSince(press).front();
            // The arguments are captured once, from the first run. The direct espeak-ng runs then
            // use the same voice options.
            if (velkoArgs_.isEmpty()) velkoArgs_ = c.args;
            // A synthesizer started ahead of the press has no share of this delay to split.
            if (c.execNs > press) {
                pressToExec.push_back(msBetween(press, c.execNs));
                execToSound.push_back(msBetween(c.execNs, heard));
            }
        }
        return true;
    };
    auto viaSynthesizer = [&] {
        const QStringList args = synthesizerOptions(velkoArgs_, firstSentence) << firstSentence;
        // Waiting for quiet first keeps the previous candidate's tail from counting as this
        // candidate's first sound.
        waitForQuiet();
        QString error;
        const long long t0 = monotonicNs();
        const pid_t pid = spawnProgram(synthesizer, args, env_, nullptr, &error);
        // A failed spawn, or no exit within 60 s, fails the whole row.
        if (pid <= 0 || !waitForExit(pid, 60000)) return false;
        const long long heard = monitor_.firstSoundAfter(t0);
        if (heard < 0) return false;
        direct.push_back(msBetween(t0, heard));
        if (haveEvents_)
            for (const ProcEvents::Child& c : events_.children(::getpid()))
                if (c.pid == pid) directExecToSound.push_back(msBetween(c.execNs, heard));
        return true;
    };
    auto viaSpdSay = [&] {
        // With no speech-dispatcher address the candidate is skipped but counts as a success. The
        // spd vector then stays empty, and the round log prints -1.
        if (speechdAddress_.isEmpty()) return true;
        waitForQuiet();
        QString error;
        const long long t0 = monotonicNs();
        const pid_t pid =
            spawnProgram(spdSay, {QStringLiteral("-w"), firstSentence}, env_, nullptr, &error);
        // With -w, spd-say returns only after speaking. The sound-then-quiet wait makes sure a
        // first sound exists before it is read below.
        if (pid <= 0 || !waitForExit(pid, 60000) || !monitor_.waitForSoundThenQuiet(t0, 300, 30000))
            return false;
        spd.push_back(msBetween(t0, monitor_.firstSoundAfter(t0)));
        return true;
    };

    // The program goes first in the first round: the synthesizer is then started with its
    // arguments.
    for (int r = 0; r < rounds_; ++r) {
        for (int k = 0; k < 3; ++k) {
            // For example, round 1 runs 0,1,2, round 2 runs 1,2,0 and round 3 runs 2,0,1.
            const int which = (r + k) % 3;
            const bool ok = which == 0 ? viaVelko() : which == 1 ? viaSynthesizer() : viaSpdSay();
            if (!ok) {
                std::fprintf(stderr, "first sound: candidate %d failed in round %d\n", which,
                             r + 1);
                return false;
            }
        }
        std::fprintf(stderr,
                     "first sound round %d: VELKO %.1f ms, espeak-ng %.1f ms, spd-say %.1f ms\n",
                     r + 1, velko.back(), direct.back(), spd.empty() ? -1.0 : spd.back());
    }
    std::fprintf(stderr, "the program ran: espeak-ng %s\n", qPrintable(velkoArgs_.join(u' ')));
    const double v = median(velko), d = median(direct);
    firstSoundVelkoMs_ = v;
    firstSoundEspeakMs_ = d;
    figure("first_sound_velko_ms", v);
    figure("first_sound_espeak_ms", d);
    figure("first_sound_velko_minus_espeak_ms", v - d);
    // Two decimals are used here. For example, v = 120 and d = 80 give 1.50.
    figure("first_sound_velko_espeak_ratio", v / d, 2);
    if (!spd.empty()) {
        figure("first_sound_spd_say_ms", median(spd));
        figure("first_sound_velko_spd_say_ratio", v / median(spd), 2);
    }
    if (!pressToExec.empty()) {
        figure("velko_press_to_synth_exec_ms", median(pressToExec));
        figure("velko_synth_exec_to_sound_ms", median(execToSound));
    }
    // This figure is reported only when the exec events of direct runs were seen.
    if (!directExecToSound.empty()) figure("espeak_exec_to_sound_ms", median(directExecToSound));
    std::fflush(stdout);
    return true;
}

// The sentences are joined with single spaces, with no space before the first.
QString latency::tenSentences() {
    QString text;
    for (int i = 0; i < textSentences; ++i)
        text += (i ? QStringLiteral(" ") : QString()) + QString::fromLatin1(sentences[i]);
    return text;
}

QString LatencyBench::tenSentencesFile() {
    const QString path = tmp_.filePath(QStringLiteral("ten.txt"));
    QFile f(path);
    // The file is written only when it does not exist yet, so every reading in one run uses the
    // same file.
    if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write(tenSentences().toUtf8());
    return path;
}

// The nine longest silences of a reading are its sentence boundaries: the pauses inside a
// sentence without commas are far shorter.
bool LatencyBench::boundaryGaps(long long fromNs, long long toNs, std::vector<double>& into) const {
    // These are stretches below gapThreshold lasting at least gapMinMs, within the given window.
    std::vector<double> s = monitor_.silences(fromNs, toNs, gapMinMs, gapThreshold);
    // With fewer silences than boundaries, the reading cannot hold all its sentence breaks and is
    // rejected.
    if (int(s.size()) < boundaries) return false;
    std::sort(s.begin(), s.end(), std::greater<>());
    std::fprintf(stderr, "  boundaries %.0f to %.0f ms, the longest other silence %.0f ms\n",
                 s[boundaries - 1], s[0], int(s.size()) > boundaries ? s[boundaries] : 0.0);
    // The boundaries longest silences are appended, longest first.
    into.insert(into.end(), s.begin(), s.begin() + boundaries);
    return true;
}

bool LatencyBench::readWhole(std::vector<double>& into) {
    // The same voice and pitch as the program's runs.
    const QStringList args = synthesizerOptions(velkoArgs_, firstSentence)
                             << QStringLiteral("-f") << tenSentencesFile();
    waitForQuiet();
    QString error;
    const long long t0 = monotonicNs();
    const pid_t pid = spawnProgram(synthesizer, args, env_, nullptr, &error);
    // A whole reading of ten sentences is allowed 120 s, twice the single-sentence limit.
    if (pid <= 0 || !waitForExit(pid, 120000)) return false;
    // Waiting for quiet again makes the measured window end after the reading's last sound.
    waitForQuiet();
    return boundaryGaps(t0, monotonicNs(), into);
}

bool LatencyBench::gapRows() {
    velko_->click(place::Text1);
    // Selecting all first makes the typed text replace whatever the field held.
    velko_->key({QStringLiteral("ctrl+a")});
    velko_->type(tenSentences());

    std::vector<double> velko, whole, processGaps;
    auto viaVelko = [&] {
        const long long press = pressSpeak();
        // One synthesizer run per sentence is expected before the reading counts as done.
        if (!waitForRuns(size_t(textSentences), press)) return false;
        if (haveEvents_) {
            const std::vector<ProcEvents::Child> c = endedSince(press);
            if (c.size() != size_t(textSentences))
                std::fprintf(stderr, "%d synthesizer processes ended while reading 10 sentences\n",
                             int(c.size()));
            // From one synthesizer's end to the next one's start, where the next one was not
            // started ahead.
            for (size_t i = 1; i < c.size(); ++i)
                if (c[i].execNs > c[i - 1].exitNs)
                    processGaps.push_back(msBetween(c[i - 1].exitNs, c[i].execNs));
        }
        return boundaryGaps(press, monotonicNs(), velko);
    };
    for (int r = 0; r < rounds_; ++r) {
        for (int k = 0; k < 2; ++k) {
            // The two candidates alternate, so the program goes first in odd rounds and espeak-ng
            // -f goes first in even rounds.
            if (!((r + k) % 2 == 0 ? viaVelko() : readWhole(whole))) {
                std::fprintf(stderr, "silence between sentences: round %d failed\n", r + 1);
                return false;
            }
        }
        std::fprintf(stderr, "gap round %d done\n", r + 1);
    }
    // Each reading contributed its boundary silences, so these medians are taken over all
    // boundaries of all rounds.
    const double v = median(velko), w = median(whole);
    figure("gap_velko_ms", v);
    figure("gap_espeak_f_ms", w);
    figure("gap_difference_ms", v - w);
    // How the silences were found, for every reading alike: the stretch between the last sample
    // above the threshold and the next one, at least this long; the nine longest are the
    // boundaries.
    figure("gap_threshold", gapThreshold, 0);
    figure("gap_min_silence_ms", gapMinMs, 0);
    // The program's gap median is kept for a later comparison with the library's own seams.
    gapVelkoMs_ = v;
    // This figure is reported only when process events gave at least one exit-to-exec gap.
    if (!processGaps.empty()) figure("gap_velko_synth_exit_to_exec_ms", median(processGaps), 2);
    std::fflush(stdout);
    return true;
}

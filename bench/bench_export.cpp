// Saving speech: a text of 200 Esperanto sentences exported by velko-export with the real
// espeak-ng to WAV, FLAC, Ogg Vorbis, Opus and MP3, each as a multiple of real time (seconds of
// speech per second of wall time), beside `espeak-ng -w` on the same text as one file in the
// same run. velko-export speaks the pieces through libespeak-ng; a copy of it built to start
// the espeak-ng program for every piece saves WAV and MP3 in the same rounds. Where the time
// goes: the start of one synthesizer process alone (--version), with its voice loaded (-q,
// nothing spoken), the WAV export with one and with two pieces at a time (--jobs), the
// processor time of the WAV export and of `espeak-ng -w` (every process each starts counted, in
// a control group of its own), and the encoding alone of the save's own sound into MP3, Ogg
// Vorbis and Opus (the file writer the save uses). Peak memory is
// the program's peak resident size beside that of an export of one short sentence. Every figure
// is the median of its rounds; the exports take turns within each round.
// Usage: bench_export [rounds, 3 by default]
#include "bench/measured_run.h"
#include "platform/SoundFileWriter.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sndfile.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {
const char* const synthesizer = "/usr/bin/espeak-ng";

// Parts of the sentences: every sentence takes one of each, in turn, so the 200 differ.
const char* const subjects[] = {"La maljuna fiŝkaptisto",
                                "Mia fratino",
                                "La instruisto",
                                "Ĉiu infano",
                                "La kuracisto",
                                "Nia najbaro",
                                "La bakisto",
                                "Unu studento",
                                "La ĝardenisto",
                                "Ŝia patro",
                                "La ŝoforo",
                                "Tiu kantisto",
                                "La knabino"};
const char* const verbs[] = {
    "rakontis pri", "skribis al", "aĉetis panon por", "serĉis", "montris la vojon al",
    "pentris",      "kantis por", "portis",           "atendis"};
const char* const objects[] = {"la malgranda hundo", "siaj amikoj", "la blanka ŝipo",
                               "la malnova preĝejo", "ĉiuj gastoj", "la ĉevaloj",
                               "la fremdulo",        "la infanoj",  "sia avino",
                               "la birdoj",          "la libroj"};
const char* const endings[] = {"hieraŭ vespere post la laboro.",
                               "frue en la mateno.",
                               "antaŭ la tagmezo en la urbo.",
                               "dum la granda festo.",
                               "kun tre granda plezuro.",
                               "ĉe la bordo de la rivero.",
                               "sen ia ajn kialo."};

QByteArray sentences(int n) {
    QByteArray text;
    for (int i = 0; i < n; ++i) {
        text += subjects[i % std::size(subjects)];
        text += ' ';
        text += verbs[i % std::size(verbs)];
        text += ' ';
        text += objects[i % std::size(objects)];
        text += ' ';
        text += endings[i % std::size(endings)];
        text += (i % 5 == 4) ? "\n\n" : " ";
    }
    return text;
}

double soundSeconds(const QString& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) return -1;
    sf_close(f);
    return double(info.frames) / info.samplerate;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return -1;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The time the save's file writer takes to encode the sound of a WAV file into `to` (its
// extension the format), given in blocks of the size the save reads its pipes in; -1 when it
// cannot.
bool writeBlocks(SoundFileWriter& writer, std::span<const qint16> samples, QString* error) {
    for (size_t at = 0; at < samples.size(); at += 1 << 17)
        if (!writer.write(samples.subspan(at, std::min<size_t>(1 << 17, samples.size() - at)),
                          error))
            return false;
    return true;
}

double encoding(const QString& wav, const QString& to) {
    SF_INFO in{};
    SNDFILE* from = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &in);
    if (!from) return -1;
    std::vector<qint16> samples(size_t(in.frames) * size_t(in.channels));
    sf_readf_short(from, samples.data(), in.frames);
    sf_close(from);
    QElapsedTimer clock;
    clock.start();
    SoundFileWriter writer;
    QString error;
    if (!writer.create(to, &error) || !writer.begin(in.samplerate, in.channels, &error) ||
        !writeBlocks(writer, samples, &error) || !writer.commit(&error)) {
        std::fprintf(stderr, "encoding %s: %s\n", qPrintable(to), qPrintable(error));
        return -1;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    QFile::remove(to);
    return seconds;
}

std::string local(const QString& s) {
    return QFile::encodeName(s).toStdString();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("bench_eo.txt"));
    const QString tiny = dir.filePath(QStringLiteral("tiny_eo.txt"));
    const QString whole = dir.filePath(QStringLiteral("whole.txt"));
    const QByteArray text = sentences(200);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // The reference reads the text as the pieces carry it: Esperanto letters in the x-system.
    QString x = QString::fromUtf8(text);
    const std::pair<const char16_t*, const char*> letters[] = {
        {u"ĉ", "cx"}, {u"ĝ", "gx"}, {u"ĥ", "hx"}, {u"ĵ", "jx"}, {u"ŝ", "sx"}, {u"ŭ", "ux"},
        {u"Ĉ", "Cx"}, {u"Ĝ", "Gx"}, {u"Ĥ", "Hx"}, {u"Ĵ", "Jx"}, {u"Ŝ", "Sx"}, {u"Ŭ", "Ux"}};
    for (const auto& [from, to] : letters)
        x.replace(QString::fromUtf16(from), QString::fromLatin1(to));
    if (!write(input, text) || !write(tiny, "Saluton.\n") || !write(whole, x.toUtf8())) {
        std::fprintf(stderr, "cannot write the texts into %s\n", local(dir.path()).c_str());
        return 1;
    }
    const std::string exporter = VELKO_EXPORT_PATH;
    const std::string processExporter = VELKO_EXPORT_PROCESSES_PATH;
    const QStringList formats = {"wav", "flac", "ogg", "opus", "mp3"};
    std::map<QString, std::vector<double>> times;
    std::map<QString, std::vector<double>> peaks;
    std::map<QString, std::vector<double>> cpu;
    bool cpuFromGroup = true;
    double speech = -1;
    const QString kept = dir.filePath(QStringLiteral("kept.wav")); // the save's own sound
    auto exportTo = [&](const QString& key, const QString& ext, const QString& from,
                        std::vector<std::string> extra = {},
                        const std::string& program = std::string()) {
        const QString out = dir.filePath(QStringLiteral("out_") + key + u'.' + ext);
        std::vector<std::string> args = {program.empty() ? exporter : program, local(from),
                                         local(out)};
        args.insert(args.end(), extra.begin(), extra.end());
        const MeasuredRun r = runMeasured(args);
        if (r.status != 0) {
            std::fprintf(stderr, "velko-export to %s failed (%d)\n", local(out).c_str(), r.status);
            std::exit(1);
        }
        times[key].push_back(r.seconds);
        peaks[key].push_back(double(r.peakKb));
        cpu[key].push_back(r.cpuSeconds);
        cpuFromGroup = cpuFromGroup && r.cpuFromGroup;
        if (key == u"wav") {
            speech = soundSeconds(out);
            QFile::remove(kept);
            QFile::rename(out, kept);
        }
        QFile::remove(out);
    };
    const std::string reference = local(dir.filePath(QStringLiteral("reference.wav")));
    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        for (const QString& f : formats)
            exportTo(f, f, input);
        for (const QString& f : {QStringLiteral("wav"), QStringLiteral("mp3")})
            exportTo(f + QStringLiteral("_processes"), f, input, {}, processExporter);
        exportTo(QStringLiteral("wav_jobs1"), QStringLiteral("wav"), input, {"--jobs", "1"});
        exportTo(QStringLiteral("wav_jobs2"), QStringLiteral("wav"), input, {"--jobs", "2"});
        exportTo(QStringLiteral("tiny"), QStringLiteral("wav"), tiny);
        const MeasuredRun w =
            runMeasured({synthesizer, "-v", "eo", "-p", "50", "-w", reference, "-f", local(whole)});
        times[QStringLiteral("espeak_w")].push_back(w.seconds);
        cpu[QStringLiteral("espeak_w")].push_back(w.cpuSeconds);
        cpuFromGroup = cpuFromGroup && w.cpuFromGroup;
        // Each encoder alone, on the sound the save made.
        for (const QString f : {"mp3", "ogg", "opus"})
            times[f + QStringLiteral("_encode")].push_back(
                encoding(kept, dir.filePath(QStringLiteral("encoded.") + f)));
        // One process's start alone, and with the voice loaded, over 20 starts.
        for (const auto& [key, args] :
             {std::pair<QString, std::vector<std::string>>{QStringLiteral("start"),
                                                           {synthesizer, "--version"}},
              {QStringLiteral("start_voice"), {synthesizer, "-q", "-v", "eo", "-p", "50", "x"}}}) {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < 20; ++i)
                runMeasured(args);
            times[key].push_back(double(clock.nsecsElapsed()) / 1e9 / 20);
        }
    }
    const double referenceSpeech = soundSeconds(QString::fromStdString(reference));
    auto med = [&](const char* key) { return median(times[QString::fromLatin1(key)]); };
    std::printf("@ export_sentences 200\n");
    std::printf("@ export_speech_s %.2f\n", speech);
    std::printf("@ export_reference_speech_s %.2f\n", referenceSpeech);
    for (const QString& f : formats) {
        const double t = median(times[f]);
        std::printf("@ export_%s_s %.3f\n", local(f).c_str(), t);
        std::printf("@ export_%s_x %.1f\n", local(f).c_str(), speech / t);
    }
    // Through the library beside espeak-ng -w, as speeds: above 1 the save is the faster.
    for (const char* f : {"wav", "mp3"}) {
        const std::string key = std::string(f) + "_processes";
        const double processes = med(key.c_str());
        std::printf("@ export_%s_processes_s %.3f\n", f, processes);
        std::printf("@ export_%s_processes_x %.1f\n", f, speech / processes);
        std::printf("@ export_%s_speed_over_espeak_w %.2f\n", f, med("espeak_w") / med(f));
        std::printf("@ export_%s_processes_speed_over_espeak_w %.2f\n", f,
                    med("espeak_w") / processes);
        std::printf("@ export_%s_library_over_processes %.2f\n", f, processes / med(f));
    }
    // Each encoded save beside its encoder alone on the same sound: the synthesis runs beside it.
    for (const char* f : {"mp3", "ogg", "opus"}) {
        const std::string key = std::string(f) + "_encode";
        std::printf("@ export_%s_encode_s %.3f\n", f, med(key.c_str()));
        std::printf("@ export_%s_over_encode %.2f\n", f, med(f) / med(key.c_str()));
    }
    // The cores at work: one piece at a time, and two.
    for (const char* jobs : {"1", "2"}) {
        const std::string key = std::string("wav_jobs") + jobs;
        std::printf("@ export_wav_jobs%s_s %.3f\n", jobs, med(key.c_str()));
        std::printf("@ export_wav_jobs%s_speed_over_espeak_w %.2f\n", jobs,
                    med("espeak_w") / med(key.c_str()));
    }
    // Processor time of every process of the save, beside espeak-ng -w's.
    auto medCpu = [&](const char* key) { return median(cpu[QString::fromLatin1(key)]); };
    std::printf("@ export_cpu_from_group %d\n", cpuFromGroup ? 1 : 0);
    std::printf("@ export_wav_cpu_s %.3f\n", medCpu("wav"));
    std::printf("@ export_espeak_w_cpu_s %.3f\n", medCpu("espeak_w"));
    std::printf("@ export_wav_cpu_over_espeak_w %.2f\n", medCpu("wav") / medCpu("espeak_w"));
    std::printf("@ export_mp3_cpu_s %.3f\n", medCpu("mp3"));
    // What a piece costs through the library, one at a time, beyond its share of espeak-ng -w.
    std::printf("@ export_jobs1_extra_ms_per_piece %.2f\n",
                (med("wav_jobs1") - med("espeak_w")) * 1000 / 200);
    std::printf("@ export_espeak_w_s %.3f\n", med("espeak_w"));
    std::printf("@ export_espeak_w_x %.1f\n", referenceSpeech / med("espeak_w"));
    std::printf("@ export_wav_over_espeak_w %.2f\n", med("wav") / med("espeak_w"));
    std::printf("@ export_start_ms %.2f\n", med("start") * 1000);
    std::printf("@ export_start_voice_ms %.2f\n", med("start_voice") * 1000);
    std::printf("@ export_tiny_s %.3f\n", med("tiny"));
    const double tinyPeak = median(peaks[QStringLiteral("tiny")]);
    double worst = 0;
    for (const QString& f : formats)
        worst = std::max(worst, median(peaks[f]));
    std::printf("@ export_tiny_peak_kb %.0f\n", tinyPeak);
    std::printf("@ export_peak_kb %.0f\n", worst);
    std::printf("@ export_peak_above_tiny_kb %.0f\n", worst - tinyPeak);
    std::printf("@ export_processes_peak_kb %.0f\n",
                std::max(median(peaks[QStringLiteral("wav_processes")]),
                         median(peaks[QStringLiteral("mp3_processes")])));
    return 0;
}

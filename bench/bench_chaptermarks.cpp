// Chapter marks of a one-file save beside the split save of the same book: velko-export saves a
// real EPUB (the calibre quick start guide) and a real PDF (the shared MIME-info specification)
// as one FLAC file with its chapter marks, and split into a FLAC file a chapter; a chapter's mark
// should lie where that chapter's own file begins, that is at the sum of the lengths of the files
// before it. Prints, for each book, the number of marks, the median and the worst distance in
// seconds, and how many marks are more than 0.5 s off. The speech is deterministic: one round.
// Usage: bench_chaptermarks (BENCH_EXPORT=path: that velko-export instead of this build's).
// Machine-readable figures are "@ key value" lines.
#include "bench/median.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <sndfile.h>
#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>
#include <vector>

namespace {
// The length of a sound file in seconds; negative when it cannot be read.
double secondsOf(const QString& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) return -1;
    sf_close(f);
    return info.samplerate > 0 ? double(info.frames) / info.samplerate : -1;
}

// The chapter marks of a FLAC file, in seconds, in order ("CHAPTER001=HH:MM:SS.mmm").
std::vector<double> marksOf(const QString& path) {
    std::vector<double> marks;
    TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
    if (!file.isValid() || !file.xiphComment()) return marks;
    const TagLib::Ogg::FieldListMap fields = file.xiphComment()->fieldListMap();
    for (int i = 1;; ++i) {
        const auto found = fields.find(
            QByteArray("CHAPTER" + QByteArray::number(i).rightJustified(3, '0')).constData());
        if (found == fields.end() || found->second.isEmpty()) break;
        const QStringList hms =
            QString::fromStdString(found->second.front().to8Bit(true)).split(u':');
        if (hms.size() != 3) break;
        marks.push_back(hms[0].toDouble() * 3600 + hms[1].toDouble() * 60 + hms[2].toDouble());
    }
    return marks;
}

bool exportBook(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // BENCH_EXPORT names another build of velko-export to measure (an older one, to compare).
    const QString program = qEnvironmentVariableIsSet("BENCH_EXPORT")
                                ? qEnvironmentVariable("BENCH_EXPORT")
                                : QStringLiteral(VELKO_EXPORT_PATH);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Saves `book` both ways and prints its figures under `key`.
bool measure(const QString& book, const char* key, const QTemporaryDir& dir) {
    const QString one = dir.filePath(QStringLiteral("%1.flac").arg(QString::fromUtf8(key)));
    const QString split = dir.filePath(QString::fromUtf8(key));
    if (!exportBook({book, one}) ||
        !exportBook({book, split, QStringLiteral("--split"), QStringLiteral("chapters"),
                     QStringLiteral("--format"), QStringLiteral("flac")}))
        return false;
    const std::vector<double> marks = marksOf(one);
    // The split files are numbered by part; a part with nothing to speak has no file and no
    // length.
    std::vector<double> starts(marks.size(), 0);
    const QStringList files =
        QDir(split).entryList({QStringLiteral("*.flac")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const int part = name.section(u' ', 0, 0).toInt();
        const double length = secondsOf(QDir(split).filePath(name));
        if (part < 1 || length < 0) return false;
        for (std::size_t i = std::size_t(part); i < starts.size(); ++i)
            starts[i] += length;
    }
    std::vector<double> errors;
    int late = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        errors.push_back(std::abs(marks[i] - starts[i]));
        if (errors.back() > 0.5) ++late;
    }
    const double worst = errors.empty() ? NAN : *std::max_element(errors.begin(), errors.end());
    std::printf("%s: %zu marks, %lld files; distance of a mark from its chapter's file: median "
                "%.3f s, worst %.3f s; %d marks more than 0.5 s off\n",
                key, marks.size(), static_cast<long long>(files.size()), median(errors), worst,
                late);
    std::printf("@ chaptermarks_%s_marks %zu\n", key, marks.size());
    std::printf("@ chaptermarks_%s_median_s %.3f\n", key, median(errors));
    std::printf("@ chaptermarks_%s_worst_s %.3f\n", key, worst);
    std::printf("@ chaptermarks_%s_off %d\n", key, late);
    return !marks.empty();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString shelf = QStringLiteral(VELKO_REAL_FIXTURES);
    if (!measure(shelf + QStringLiteral("/calibre-quick-start.epub"), "epub", dir) ||
        !measure(shelf + QStringLiteral("/shared-mime-info-database.pdf"), "pdf", dir)) {
        std::fprintf(stderr, "a save failed or has no chapter marks\n");
        return 1;
    }
    return 0;
}

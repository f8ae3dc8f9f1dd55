// Documents read as text: a generated EPUB of about 10 MB (some 23 MB of text) and a generated
// PDF of 300 pages, each read in a child run of this program, so that each peak memory is its
// own; a child that reads nothing gives the peak to compare with.
// Two ways of reading: readDocument, the whole document before anything can be shown; and the
// DocumentLoader as File uses it, which tells the first chunk as soon as its bytes are read
// while the rest is read on its thread. For the loader: the first chunk, the first sound of its
// first sentence (espeak-ng started as the reader starts it, with --stdout, meanwhile the book
// is still being read), the whole book read with its chunks found, the peak memory beside the
// book's text, and the time of Next on every chunk and of a jump to every chapter and to 200
// places spread over the text. The children take turns, one of each kind a round, and every
// figure is the median of its rounds (a worst time the worst of all rounds).
// Usage: bench_documents [rounds, 3 by default]; bench_documents --keep DIR writes the two
// documents into DIR (to profile a reading). Machine-readable figures are "@ key value" lines.
#include "bench/median.h"
#include "bench/peak_memory.h"
#include "engine/Phrase.h"
#include "reader/UnitCut.h"
#include "sources/documents/DocumentLoader.h"
#include "tests/support/DocumentMaker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
const int epubChapters = 210;
const int pdfPages = 300;

// A sentence of words made of syllables drawn by a fixed pseudo-random sequence from `i`, so that
// the text compresses about as a book's does; Esperanto letters included.
QString sentence(int i) {
    static const char16_t* const onsets[] = {u"b", u"c", u"ĉ", u"d", u"f", u"g", u"ĝ",  u"h",
                                             u"ĥ", u"j", u"ĵ", u"k", u"l", u"m", u"n",  u"p",
                                             u"r", u"s", u"ŝ", u"t", u"v", u"z", u"kr", u"st"};
    static const char16_t* const vowels[] = {u"a", u"e", u"i", u"o", u"u", u"aŭ", u"aj", u"oj"};
    quint32 x = quint32(i) * 2654435761u + 12345u;
    const auto next = [&](quint32 n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    QString s;
    const int words = 6 + int(next(10));
    for (int w = 0; w < words; ++w) {
        if (w) s += u' ';
        for (quint32 k = 0, n = 1 + next(3); k < n; ++k) {
            s += QStringView(onsets[next(24)]);
            s += QStringView(vowels[next(8)]);
        }
        if (next(4) == 0) s += u'n';
    }
    s[0] = s[0].toUpper();
    return s + u'.';
}

QByteArray epubBook() {
    QList<EpubChapter> chapters;
    int n = 0;
    for (int c = 1; c <= epubChapters; ++c) {
        QString body = QStringLiteral("<h1>Ĉapitro %1</h1>").arg(c);
        while (body.size() < 100000) {
            body += u"<p>"_s;
            for (int s = 0; s < 5; ++s)
                body += sentence(n++) + u' ';
            body += u"</p>\n"_s;
        }
        chapters.append({QStringLiteral("Ĉapitro %1").arg(c), body});
    }
    return makeEpub(chapters, QStringLiteral("Benko"), QStringLiteral("eo"));
}

// 300 A4 pages of text, a heading and paragraphs of wrapped lines on each, drawn by Qt.
bool writePdf(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Benko"));
    QPainter p(&writer);
    if (!p.isActive()) return false;
    QFont body(QStringLiteral("DejaVu Sans"), 10);
    QFont heading(QStringLiteral("DejaVu Sans"), 16, QFont::Bold);
    int n = 0;
    for (int page = 0; page < pdfPages; ++page) {
        if (page > 0) writer.newPage();
        p.setFont(heading);
        p.drawText(QPointF(60, 70), QStringLiteral("Ĉapitro %1").arg(page + 1));
        p.setFont(body);
        qreal y = 110;
        while (y < 780) {
            // A paragraph of four lines, a gap after it.
            for (int line = 0; line < 4 && y < 780; ++line, y += 13, n += 2)
                p.drawText(QPointF(60, y), sentence(n) + u' ' + sentence(n + 1));
            y += 10;
        }
    }
    return p.end();
}

int child(const QString& path) {
    QElapsedTimer t;
    t.start();
    qint64 textBytes = 0, chapters = 0;
    if (!path.isEmpty()) {
        QString error;
        const auto doc = readDocument(path, &error);
        if (!doc) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        textBytes = doc->text.size();
        chapters = doc->chapters.size();
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    std::printf("= ms %.3f\n= text_bytes %lld\n= chapters %lld\n= peak_kb %lld\n", ms,
                (long long)textBytes, (long long)chapters, peakKb());
    return 0;
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// When the first sound of a synthesizer's WAV stream on its standard output would be heard,
// playing begun as its first sound data came: the first sample above -40 dB, at its place in
// the stream after that moment, or when it came if that is later. -1 until then.
class FirstSound {
public:
    explicit FirstSound(const QElapsedTimer& clock) : clock_(clock) {}
    void take(const QByteArray& bytes) {
        if (heardMs_ >= 0) return;
        const double now = msSince(clock_);
        pending_ += bytes;
        const qsizetype header = 44;
        if (pending_.size() < header) return;
        const int rate = qFromLittleEndian<qint32>(pending_.constData() + 24);
        if (firstDataMs_ < 0 && pending_.size() > header) firstDataMs_ = now;
        for (; header + 2 * (sample_ + 1) <= pending_.size(); ++sample_) {
            const qint16 v = qFromLittleEndian<qint16>(pending_.constData() + header + 2 * sample_);
            if (std::abs(int(v)) > 328) {
                heardMs_ = std::max(now, firstDataMs_ + 1000.0 * double(sample_) / rate);
                return;
            }
        }
    }
    double heardMs() const { return heardMs_; }

private:
    const QElapsedTimer& clock_;
    QByteArray pending_;
    qint64 sample_ = 0;
    double firstDataMs_ = -1;
    double heardMs_ = -1;
};

// A reading through the DocumentLoader, as File starts it and Next and the chapters go on.
int loaderChild(const QString& path) {
    QElapsedTimer t;
    t.start();
    DocumentLoader loader;
    double firstChunkMs = -1, wholeMs = -1;
    std::optional<DocumentStream> stream;
    QString error;
    QProcess synth;
    FirstSound sound(t);
    QObject::connect(&synth, &QProcess::readyReadStandardOutput,
                     [&] { sound.take(synth.readAllStandardOutput()); });
    QObject::connect(&loader, &DocumentLoader::chunkReady, [&](const DocumentChunk& chunk) {
        firstChunkMs = msSince(t);
        // The first sentence, spoken as the reader would speak it.
        const qsizetype cut = cutUnit(chunk.text, chunk.caret);
        const QString unit = chunk.text.mid(chunk.caret, unitLength(cut, chunk.caret));
        const auto command = phraseCommand(unit, chunk.language.value_or(u"eo"_s), AsideMode::Plain,
                                           SpeechSettings());
        if (!command) return;
        QStringList args = command->args;
        args.insert(args.size() - 1, u"--stdout"_s);
        synth.start(u"/usr/bin/espeak-ng"_s, args);
    });
    QObject::connect(&loader, &DocumentLoader::finished, [&](const DocumentStream& s) {
        wholeMs = msSince(t);
        stream = s;
    });
    QObject::connect(&loader, &DocumentLoader::failed, [&](const QString& m) { error = m; });
    loader.load(path);
    while (error.isEmpty() && !(stream && synth.state() == QProcess::NotRunning))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!error.isEmpty() || sound.heardMs() < 0) {
        std::fprintf(stderr, "%s\n", error.isEmpty() ? "no sound" : qPrintable(error));
        return 1;
    }

    // Next on every chunk; a jump to every chapter and to places spread over the text.
    std::vector<double> next, jump;
    qsizetype shown = 0;
    QElapsedTimer e;
    for (qint64 c = 0; c < stream->chunkCount(); ++c) {
        e.start();
        shown += stream->chunkStep(c).text.size();
        next.push_back(msSince(e));
    }
    const auto jumpTo = [&](const ChunkPlace& place) {
        shown += stream->chunkStep(place.chunk).text.size() + place.caret;
        jump.push_back(msSince(e));
    };
    for (qsizetype i = 0; i < stream->document().chapters.size(); ++i) {
        e.start();
        jumpTo(stream->chapterPlace(i));
    }
    const qint64 size = stream->document().text.size();
    for (int i = 0; i < 200; ++i) {
        e.start();
        jumpTo(stream->placeOf(size * i / 200));
    }
    std::printf("= first_chunk_ms %.3f\n= first_sound_ms %.3f\n= whole_ms %.3f\n", firstChunkMs,
                sound.heardMs(), wholeMs);
    std::printf("= next_ms %.4f\n= next_max_ms %.4f\n= jump_ms %.4f\n= jump_max_ms %.4f\n",
                median(next), *std::max_element(next.begin(), next.end()), median(jump),
                *std::max_element(jump.begin(), jump.end()));
    std::printf("= chunks %lld\n= jumps %zu\n= text_bytes %lld\n= shown %lld\n= peak_kb %lld\n",
                (long long)stream->chunkCount(), jump.size(), (long long)size, (long long)shown,
                peakKb());
    return 0;
}

std::map<QString, double> runChild(const QString& self, const QString& mode, const QString& path) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {mode, path});
    p.waitForFinished(-1);
    std::map<QString, double> figures;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w.size() == 3 && w[0] == u"=") figures[w[1]] = w[2].toDouble();
    }
    return figures;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    // A child reads with Qt Core only, as the readers need no more; the parent draws the PDF.
    if (argc >= 2 && QByteArrayView(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    if (argc >= 3 && QByteArrayView(argv[1]) == "--loader") {
        QCoreApplication app(argc, argv);
        return loaderChild(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool keep = args.size() > 2 && args[1] == u"--keep";
    const int rounds = args.size() > 1 && !keep ? std::max(1, args[1].toInt()) : 3;
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir temporary;
    const QDir dir(keep ? args[2] : temporary.path());
    const QString epub = dir.filePath(QStringLiteral("benko.epub"));
    const QString pdf = dir.filePath(QStringLiteral("benko.pdf"));
    {
        QFile f(epub);
        if (!f.open(QIODevice::WriteOnly) || f.write(epubBook()) <= 0) return 1;
    }
    if (!writePdf(pdf)) return 1;
    if (keep) return 0;
    struct Kind {
        QString name, mode, path;
    };
    const Kind kinds[] = {{u"epub"_s, u"--child"_s, epub},
                          {u"pdf"_s, u"--child"_s, pdf},
                          {u"idle"_s, u"--child"_s, QString()},
                          {u"epub_loader"_s, u"--loader"_s, epub},
                          {u"pdf_loader"_s, u"--loader"_s, pdf}};
    const int kindCount = int(std::size(kinds));
    std::map<QString, double> sizes = {{QStringLiteral("epub"), QFileInfo(epub).size()},
                                       {QStringLiteral("pdf"), QFileInfo(pdf).size()}};
    std::map<QString, std::map<QString, std::vector<double>>> runs;
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < kindCount; ++k) {
            const Kind& kind = kinds[(r + k) % kindCount];
            std::fprintf(stderr, "round %d: %s\n", r + 1, qPrintable(kind.name));
            const auto figures = runChild(self, kind.mode, kind.path);
            if (!figures.count(QStringLiteral("peak_kb"))) return 1;
            for (const auto& [name, value] : figures)
                runs[kind.name][name].push_back(value);
        }
    std::printf("@ documents_rounds %d\n", rounds);
    const double idle = median(runs[QStringLiteral("idle")][QStringLiteral("peak_kb")]);
    std::printf("@ documents_idle_peak_kb %.0f\n", idle);
    for (const char* kind : {"epub", "pdf"}) {
        auto& f = runs[QString::fromLatin1(kind)];
        std::printf("@ documents_%s_file_bytes %.0f\n", kind, sizes[QString::fromLatin1(kind)]);
        std::printf("@ documents_%s_text_bytes %.0f\n", kind, median(f[u"text_bytes"_s]));
        std::printf("@ documents_%s_chapters %.0f\n", kind, median(f[u"chapters"_s]));
        std::printf("@ documents_%s_ms %.1f\n", kind, median(f[u"ms"_s]));
        const double peak = median(f[u"peak_kb"_s]);
        std::printf("@ documents_%s_peak_kb %.0f\n", kind, peak);
        std::printf("@ documents_%s_peak_extra_kb %.0f\n", kind, peak - idle);

        auto& l = runs[QString::fromLatin1(kind) + u"_loader"_s];
        const auto worst = [](const std::vector<double>& v) {
            return v.empty() ? std::numeric_limits<double>::quiet_NaN()
                             : *std::max_element(v.begin(), v.end());
        };
        std::printf("@ documents_%s_first_chunk_ms %.1f\n", kind, median(l[u"first_chunk_ms"_s]));
        std::printf("@ documents_%s_first_sound_ms %.1f\n", kind, median(l[u"first_sound_ms"_s]));
        std::printf("@ documents_%s_whole_ms %.1f\n", kind, median(l[u"whole_ms"_s]));
        const double loaderPeak = median(l[u"peak_kb"_s]);
        std::printf("@ documents_%s_loader_peak_kb %.0f\n", kind, loaderPeak);
        std::printf("@ documents_%s_loader_peak_extra_kb %.0f\n", kind, loaderPeak - idle);
        std::printf("@ documents_%s_loader_peak_text_ratio %.2f\n", kind,
                    (loaderPeak - idle) * 1024 / median(l[u"text_bytes"_s]));
        std::printf("@ documents_%s_chunks %.0f\n", kind, median(l[u"chunks"_s]));
        std::printf("@ documents_%s_next_ms %.3f\n", kind, median(l[u"next_ms"_s]));
        std::printf("@ documents_%s_next_max_ms %.3f\n", kind, worst(l[u"next_max_ms"_s]));
        std::printf("@ documents_%s_jumps %.0f\n", kind, median(l[u"jumps"_s]));
        std::printf("@ documents_%s_jump_ms %.3f\n", kind, median(l[u"jump_ms"_s]));
        std::printf("@ documents_%s_jump_max_ms %.3f\n", kind, worst(l[u"jump_max_ms"_s]));
    }
    std::printf("@ documents_pdf_pages %d\n", pdfPages);
    return 0;
}

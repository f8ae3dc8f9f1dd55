// Documents read as text: a generated EPUB of about 10 MB (some 23 MB of text) and a generated
// PDF of 300 pages, each read by readDocument in a child run of this program, so that each peak
// memory is its own; a child that reads nothing gives the peak to compare with. The three take
// turns, one child each a round, and every figure is the median of its rounds.
// Usage: bench_documents [rounds, 3 by default]. Machine-readable figures are "@ key value" lines.
#include "bench/median.h"
#include "sources/documents/DocumentText.h"
#include "tests/support/DocumentMaker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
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

// The peak resident memory of this program since it started. Not getrusage: its maximum carries
// over an exec from the parent that forked it, which holds the generated files.
long long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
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

std::map<QString, double> runChild(const QString& self, const QString& path) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QStringLiteral("--child"), path});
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
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir dir;
    const QString epub = dir.filePath(QStringLiteral("benko.epub"));
    const QString pdf = dir.filePath(QStringLiteral("benko.pdf"));
    {
        QFile f(epub);
        if (!f.open(QIODevice::WriteOnly) || f.write(epubBook()) <= 0) return 1;
    }
    if (!writePdf(pdf)) return 1;
    const QString files[] = {epub, pdf, QString()};
    std::map<QString, double> sizes = {{QStringLiteral("epub"), QFileInfo(epub).size()},
                                       {QStringLiteral("pdf"), QFileInfo(pdf).size()}};
    const QString kinds[] = {QStringLiteral("epub"), QStringLiteral("pdf"), QStringLiteral("idle")};
    std::map<QString, std::map<QString, std::vector<double>>> runs;
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3;
            std::fprintf(stderr, "round %d: %s\n", r + 1, qPrintable(kinds[which]));
            const auto figures = runChild(self, files[which]);
            if (!figures.count(QStringLiteral("peak_kb"))) return 1;
            for (const auto& [name, value] : figures)
                runs[kinds[which]][name].push_back(value);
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
    }
    std::printf("@ documents_pdf_pages %d\n", pdfPages);
    return 0;
}

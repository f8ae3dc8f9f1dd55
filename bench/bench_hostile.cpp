// Hostile documents: each small file that would take a reader gigabytes or hours if it were not
// bounded, read by readDocument in a child run of this program, so that each peak memory is its
// own; a child that reads nothing gives the peak to compare with. For each: the size of the
// file, the time of the reading, the peak memory, and what came of it (the text's bytes and the
// chapters, or the message that refused it).
// Usage: bench_hostile [--keep DIR] writes the documents into DIR (a temporary folder by default)
// and reads each once. Machine-readable figures are "@ key value" lines.
#include "bench/peak_memory.h"
#include "sources/documents/DocumentText.h"
#include "tests/support/HostileDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>

namespace {
struct Hostile {
    const char* key;   // the figures' name
    const char* file;  // written under this name
    const char* about; // the table's row
    std::function<QByteArray()> make;
};

const Hostile hostile[] = {
    {"entity_title", "titolo.epub", "EPUB title: an entity of 4 000 letters written 200 000 times",
     [] { return entityEpub(200000, 4000, true); }},
    {"entity_chapter", "capitro.epub", "EPUB chapter: the same entity in a paragraph",
     [] { return entityEpub(200000, 4000, false); }},
    {"tables", "tabeloj.html", "HTML: 20 000 tables, each in a cell of the one before",
     [] { return nestedTablesHtml(20000); }},
    {"fields", "kampoj.docx", "DOCX: 60 000 fields, each inside the one before",
     [] { return nestedFieldsDocx(60000); }},
    {"outline", "skizo.pdf", "PDF: an outline chain 100 000 items deep",
     [] { return outlineChainPdf(100000); }},
    {"spine", "spino.epub", "EPUB: a spine listing its chapter 1 000 000 times",
     [] { return longSpineEpub(1000000); }},
};

int child(const QString& path) {
    QElapsedTimer t;
    t.start();
    qint64 textBytes = 0, chapters = 0, titleChars = 0;
    QString error;
    if (!path.isEmpty()) {
        const auto doc = readDocument(path, &error);
        if (doc) {
            textBytes = doc->text.size();
            chapters = doc->chapters.size();
            titleChars = doc->title.size();
        }
    }
    std::printf("= ms %.1f\n= peak_kb %lld\n= text_bytes %lld\n= chapters %lld\n= title_chars "
                "%lld\n",
                double(t.nsecsElapsed()) / 1e6, peakKb(), (long long)textBytes, (long long)chapters,
                (long long)titleChars);
    if (!error.isEmpty()) std::printf("! %s\n", qPrintable(error));
    return 0;
}

struct Result {
    std::map<QString, double> figures;
    QString error;
};

Result runChild(const QString& self, const QString& path) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QStringLiteral("--child"), path});
    p.waitForFinished(-1);
    Result r;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w.size() == 3 && w[0] == u"=") r.figures[w[1]] = w[2].toDouble();
        if (line.startsWith(u"! ")) r.error = line.sliced(2);
    }
    return r;
}
} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && QByteArrayView(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        return child(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    QString dir = temporary.path();
    if (argc >= 3 && QByteArrayView(argv[1]) == "--keep") dir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(dir);
    const QString self = QCoreApplication::applicationFilePath();
    const Result base = runChild(self, QString());
    const double basePeak = base.figures.at(QStringLiteral("peak_kb"));
    std::printf("A child that reads nothing peaks at %.1f MB.\n\n", basePeak / 1024);
    std::printf("| Document | File | Read in | Peak memory (above the empty child) | What came "
                "of it |\n|---|---|---|---|---|\n");
    QString figures;
    for (const Hostile& h : hostile) {
        const QString path = dir + u'/' + QString::fromLatin1(h.file);
        const QByteArray bytes = h.make();
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
        f.close();
        const Result r = runChild(self, path);
        const auto at = [&](const char* k) { return r.figures.at(QString::fromLatin1(k)); };
        const QString outcome =
            r.error.isEmpty()
                ? QStringLiteral("%1 bytes of text, %2 chapters, a title of %3 characters")
                      .arg(at("text_bytes"))
                      .arg(at("chapters"))
                      .arg(at("title_chars"))
                : QStringLiteral("refused: \"%1\"").arg(r.error.section(u'/', -1));
        std::printf("| %s | %.1f KB | %.1f ms | %.1f MB (%.1f MB) | %s |\n", h.about,
                    double(bytes.size()) / 1024, at("ms"), at("peak_kb") / 1024,
                    (at("peak_kb") - basePeak) / 1024, qPrintable(outcome));
        figures += QStringLiteral("@ %1_ms %2\n@ %1_peak_mb %3\n")
                       .arg(QString::fromLatin1(h.key))
                       .arg(at("ms"), 0, 'f', 1)
                       .arg(at("peak_kb") / 1024, 0, 'f', 1);
    }
    std::printf("\n%s", qPrintable(figures));
    return 0;
}

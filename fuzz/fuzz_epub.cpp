// EPUB books: the container, package, navigation, NCX and two chapters come from the input as
// fields and are zipped, so that the reader gets past the archive; an input whose first byte is
// 0 is read as the archive itself.
#include "fuzz/documentcheck.h"
#include "tests/support/DocumentMaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const QString name = QStringLiteral("book.epub");
    QByteArray bytes;
    if (in.choice() == 0) {
        bytes = in.rest().toByteArray();
    } else {
        QList<ZipEntry> entries;
        for (const char* path : {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/nav.xhtml",
                                 "OEBPS/toc.ncx", "OEBPS/ch1.xhtml", "OEBPS/ch2.xhtml"})
            entries.append({QString::fromLatin1(path), in.field().toByteArray()});
        bytes = makeZip(entries);
    }
    QString error;
    checkDocument(readEpub(bytes, name, &error), name, error);
    return 0;
}

// ODT and DOCX documents: their parts come from the input as fields and are zipped, so that the
// readers get past the archive. The first byte chooses the format.
#include "fuzz/documentcheck.h"
#include "tests/support/DocumentMaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const bool word = in.choice() % 2;
    const QString name = QStringLiteral("document");
    QList<ZipEntry> entries;
    const auto parts =
        word ? std::initializer_list<const char*>{"word/document.xml", "word/styles.xml",
                                                  "docProps/core.xml", "_rels/.rels"}
             : std::initializer_list<const char*>{"content.xml", "meta.xml", "styles.xml"};
    for (const char* path : parts) {
        const QByteArrayView part = in.field();
        if (!part.isEmpty()) entries.append({QString::fromLatin1(path), part.toByteArray()});
    }
    QString error;
    const QByteArray bytes = makeZip(entries);
    checkDocument(word ? readDocx(bytes, name, &error) : readOdt(bytes, name, &error), name, error);
    return 0;
}

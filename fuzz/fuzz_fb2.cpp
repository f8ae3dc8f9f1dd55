// FB2 books, plain; an input whose first byte is 0 is zipped first.
#include "fuzz/documentcheck.h"
#include "tests/support/DocumentMaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || data[0] != 0) return fuzzReader(readFb2, data, size, "book.fb2");
    const QByteArray book(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const QByteArray zip = makeZip({{QStringLiteral("a.fb2"), book}});
    return fuzzReader(readFb2Zip, reinterpret_cast<const uint8_t*>(zip.constData()),
                      std::size_t(zip.size()), "book.fb2.zip");
}

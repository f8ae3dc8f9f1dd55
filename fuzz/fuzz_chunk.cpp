// The chunked file reader: chunks read one after another give back the file exactly, each ends
// at the first CR past chunkCrAfter or at the end of the file; decoding reads valid UTF-8 as Qt
// does, anything else one character per byte with ASCII as it was, and never lets a NUL through;
// the voice taken from a file name is a part of that name.
#include "fuzz/fuzzcheck.h"
#include "sources/chunkreader.h"
#include "sources/cp1252.h"

#include <QStringDecoder>
#include <QTemporaryFile>

namespace {
void checkDecode(QByteArrayView bytes) {
    const QString text = decodeChunk(bytes);
    FUZZ_CHECK(!text.contains(u'\0'));
    if (bytes.isValidUtf8()) {
        // Qt's own decoding (a mark at the start kept), with the letters, marks and NULs
        // rewritten.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString expected = decoder(bytes);
        const char16_t letters[] = u"ĈĜĤĴŜŬĉĝĥĵŝŭ";
        const char bases[] = "CGHJSUcghjsu";
        for (int i = 0; i < 12; ++i)
            expected.replace(QChar(letters[i]), QString(QLatin1Char(bases[i])) + u'x');
        expected.replace(QChar(0xFEFF), QStringLiteral("   ")).replace(QChar(0), u' ');
        FUZZ_CHECK(text == expected);
        return;
    }
    FUZZ_CHECK(text.size() == bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uint8_t(bytes[i]);
        if (b == 0) FUZZ_CHECK(text[i] == u' ');
        if (b > 0 && b < 128) FUZZ_CHECK(text[i] == QChar(char16_t(b)));
        // A byte above 127 is its own character, or part of a letter or a byte-order mark.
        if (b >= 128) FUZZ_CHECK(text[i] == cp1252Char(b) || text[i].unicode() < 128);
    }
}

void checkChunks(const QByteArray& content) {
    static QTemporaryFile file;
    if (!file.isOpen()) FUZZ_CHECK(file.open());
    FUZZ_CHECK(file.resize(0) && file.seek(0));
    FUZZ_CHECK(file.write(content) == content.size() && file.flush());

    ChunkFile reader;
    QString error;
    FUZZ_CHECK(reader.open(file.fileName(), &error));
    qint64 left = reader.size();
    FUZZ_CHECK(left == content.size());
    QByteArray joined;
    for (;;) {
        const ChunkFile::Chunk chunk = reader.readChunk(left);
        FUZZ_CHECK(!chunk.failed);
        // The first CR beyond chunkCrAfter ends the chunk; none may come before it.
        const qsizetype cr = chunk.bytes.indexOf('\r', chunkCrAfter + 1);
        joined += chunk.bytes;
        if (!chunk.endsAtLine) {
            FUZZ_CHECK(cr < 0);
            FUZZ_CHECK(chunk.bytes.size() == left);
            break;
        }
        FUZZ_CHECK(cr == chunk.bytes.size() - 1);
        left -= chunk.bytes.size();
        FUZZ_CHECK(left >= 0);
    }
    FUZZ_CHECK(joined == content);
}

void checkName(const QString& name) {
    const QString code = voiceCodeFromName(name);
    if (code.isEmpty()) return;
    // The code stands right after the last underscore, with four characters after it.
    const qsizetype bar = name.lastIndexOf(u'_');
    FUZZ_CHECK(bar >= 1);
    FUZZ_CHECK(QStringView(name).sliced(bar + 1).startsWith(code));
    FUZZ_CHECK(name.size() - bar - 1 - code.size() == 4);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFields in(data, size);
    const int repeat = in.choice();
    const QString name = QString::fromUtf8(in.field());
    const QByteArrayView bytes = in.rest();
    checkDecode(bytes);
    checkName(name);
    // Repeated to a few chunks' length, so the cut beyond chunkCrAfter is reached.
    QByteArray content = bytes.toByteArray();
    if (!content.isEmpty() && repeat % 4 != 0)
        content = content.repeated(int((chunkCrAfter * (repeat % 4)) / content.size() + 1));
    checkChunks(content);
    return 0;
}

// The chunked file reader: chunks read one after another give back the file exactly; each ends
// at the first CR past chunkCrAfter, at the end of the file, or at its size limit, where it is
// cut after its last LF, or else its last space, or else where no UTF-8 sequence is split.
// Decoding reads valid UTF-8 as Qt does and anything else as Windows-1252 byte for byte, the
// Esperanto letters, marks and NULs rewritten in both; the voice taken from a file name is a
// part of that name.
#include "fuzz/fuzzcheck.h"
#include "sources/ChunkReader.h"
#include "sources/Cp1252.h"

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
    // Windows-1252, byte for byte, but for the letters (two bytes each), the marks (three) and
    // NULs.
    static const struct {
        uchar lead, trail;
        char base;
    } letters[] = {{0xC4, 0x88, 'C'}, {0xC4, 0x9C, 'G'}, {0xC4, 0xA4, 'H'}, {0xC4, 0xB4, 'J'},
                   {0xC5, 0x9C, 'S'}, {0xC5, 0xAC, 'U'}, {0xC4, 0x89, 'c'}, {0xC4, 0x9D, 'g'},
                   {0xC4, 0xA5, 'h'}, {0xC4, 0xB5, 'j'}, {0xC5, 0x9D, 's'}, {0xC5, 0xAD, 'u'}};
    QString expected;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes[k]) : 0; };
        char base = 0;
        for (const auto& l : letters)
            if (i + 1 < bytes.size() && at(i) == l.lead && at(i + 1) == l.trail) base = l.base;
        if (base) {
            expected += QLatin1Char(base) + QStringLiteral("x");
            i += 2;
        } else if (i + 2 < bytes.size() && at(i) == 0xEF && at(i + 1) == 0xBB &&
                   at(i + 2) == 0xBF) {
            expected += QStringLiteral("   ");
            i += 3;
        } else {
            expected += at(i) == 0 ? QChar(u' ') : cp1252Char(at(i));
            ++i;
        }
    }
    FUZZ_CHECK(text == expected);
}

// Reads `content` chunk by chunk, each at most `limit` bytes (as the window reads at most
// chunkMaxBytes of a file), and checks every chunk against the content.
void checkChunks(const QByteArray& content, qint64 limit) {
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
    while (left > 0) {
        const qint64 allowed = std::min(left, limit);
        const QByteArrayView window = QByteArrayView(content).sliced(joined.size(), allowed);
        const ChunkFile::Chunk chunk = reader.readChunk(allowed);
        FUZZ_CHECK(!chunk.failed);
        FUZZ_CHECK(!chunk.bytes.isEmpty() && chunk.bytes.size() <= allowed);
        FUZZ_CHECK(window.startsWith(chunk.bytes));
        // The first CR beyond chunkCrAfter ends the chunk; none may come before it.
        const qsizetype cr = window.indexOf('\r', chunkCrAfter + 1);
        if (cr >= 0) {
            FUZZ_CHECK(chunk.endsAtLine && chunk.bytes.size() == cr + 1);
        } else if (chunk.cutByLimit) {
            // Cut after the last LF of what the limit allowed, or else its last space, or else
            // where the next chunk does not begin inside a UTF-8 sequence.
            FUZZ_CHECK(allowed < left);
            if (window.contains('\n')) {
                FUZZ_CHECK(chunk.bytes.size() == window.lastIndexOf('\n') + 1);
            } else if (window.contains(' ')) {
                FUZZ_CHECK(chunk.bytes.size() == window.lastIndexOf(' ') + 1);
            } else {
                // The cut splits no well-formed UTF-8 sequence of the content (a letter, a
                // mark), unless the chunk holds nothing but the beginning of one.
                const qsizetype cut = joined.size() + chunk.bytes.size();
                const auto at = [&](qsizetype k) { return uchar(content[k]); };
                for (qsizetype lead = cut - 1; lead >= std::max(joined.size(), cut - 3); --lead) {
                    if ((at(lead) & 0xC0) == 0x80) continue;
                    const qsizetype length = at(lead) >= 0xF0   ? 4
                                             : at(lead) >= 0xE0 ? 3
                                             : at(lead) >= 0xC0 ? 2
                                                                : 1;
                    bool whole = lead + length <= content.size();
                    for (qsizetype k = lead + 1; whole && k < lead + length; ++k)
                        whole = (at(k) & 0xC0) == 0x80;
                    FUZZ_CHECK(!whole || lead + length <= cut || lead == joined.size());
                    break;
                }
            }
        } else {
            FUZZ_CHECK(chunk.bytes.size() == left); // the rest of the file
        }
        joined += chunk.bytes;
        left -= chunk.bytes.size();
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
    // Repeated to a few chunks' length, so the cut beyond chunkCrAfter is reached; and read with
    // a small size limit as well, so that cutting at the limit is reached too.
    QByteArray content = bytes.toByteArray();
    if (!content.isEmpty() && repeat % 4 != 0)
        content = content.repeated(int((chunkCrAfter * (repeat % 4)) / content.size() + 1));
    checkChunks(content, chunkMaxBytes);
    checkChunks(bytes.toByteArray(), 1 + (repeat >> 2) % 64);
    return 0;
}

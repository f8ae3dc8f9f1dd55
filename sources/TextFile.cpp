#include "sources/TextFile.h"

#include "sources/Cp1252.h"
#include "sources/EsperantoLetters.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
// How much of a file its kind is judged by.
constexpr qsizetype utf16Sample = 4096;
} // namespace

Utf16 utf16Kind(QByteArrayView start) {
    if (start.startsWith("\xFF\xFE")) return Utf16::LittleEndian;
    if (start.startsWith("\xFE\xFF")) return Utf16::BigEndian;
    start = start.first(std::min(start.size(), utf16Sample) & ~qsizetype(1));
    const qsizetype pairs = start.size() / 2;
    if (pairs < 2) return Utf16::No;
    qsizetype zeroFirst = 0, zeroSecond = 0;
    for (qsizetype i = 0; i + 1 < start.size(); i += 2) {
        zeroFirst += start[i] == 0;
        zeroSecond += start[i + 1] == 0;
    }
    const auto pattern = [pairs](qsizetype zeros, qsizetype others) {
        return zeros * 4 >= pairs && others * 16 <= zeros;
    };
    if (pattern(zeroSecond, zeroFirst)) return Utf16::LittleEndian;
    if (pattern(zeroFirst, zeroSecond)) return Utf16::BigEndian;
    return Utf16::No;
}

std::optional<QString> utf16Text(QByteArrayView bytes) {
    const Utf16 kind = utf16Kind(bytes);
    if (kind == Utf16::No) return std::nullopt;
    // The decoder drops the byte-order mark. With one, the file says what it is, and a damaged
    // character becomes U+FFFD; without one, the bytes must decode cleanly.
    const bool marked = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    QStringDecoder decoder(kind == Utf16::LittleEndian ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16BE);
    QString text = decoder.decode(bytes);
    if (!marked && (decoder.hasError() || bytes.size() % 2 != 0)) return std::nullopt;
    return text;
}

std::optional<QByteArray> utf16AsUtf8(QByteArrayView bytes) {
    const std::optional<QString> text = utf16Text(bytes);
    if (!text) return std::nullopt;
    return text->toUtf8();
}

bool isUtf16File(const QString& path) {
    // Only an ordinary file is opened: a FIFO would block.
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && utf16Kind(file.read(utf16Sample)) != Utf16::No;
}

QString decodeTextFile(QByteArrayView bytes) {
    QString decoded;
    if (std::optional<QString> utf16 = utf16Text(bytes)) {
        decoded = std::move(*utf16);
    } else if (bytes.isValidUtf8()) {
        if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
        decoded = QString::fromUtf8(bytes);
    } else {
        decoded = fromCp1252(bytes);
    }
    // At most two characters for one: an Esperanto letter, or a lone CR or LF.
    QString text;
    text.reserve(decoded.size() + decoded.size() / 8);
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator) {
            if (c == u'\r' && i + 1 < decoded.size() && decoded[i + 1] == u'\n') ++i;
            text += u"\r\n";
        } else if (const char base = xSystemBase(c.unicode())) {
            text += QLatin1Char(base);
            text += u'x';
        } else {
            text += c.isNull() ? QChar(u' ') : c;
        }
    }
    return text;
}

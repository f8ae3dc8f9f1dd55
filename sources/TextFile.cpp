#include "sources/TextFile.h"

#include "sources/Cp1252.h"
#include "sources/EsperantoLetters.h"

QString decodeTextFile(QByteArrayView bytes) {
    QString decoded;
    if (bytes.isValidUtf8()) {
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

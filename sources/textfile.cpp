#include "sources/textfile.h"

#include "sources/cp1252.h"

namespace {
// The base letter a circumflexed or breved Esperanto letter is written with before "x".
char16_t esperantoBase(char16_t c) {
    switch (c) {
    case u'ĉ':
        return u'c';
    case u'ĝ':
        return u'g';
    case u'ĥ':
        return u'h';
    case u'ĵ':
        return u'j';
    case u'ŝ':
        return u's';
    case u'ŭ':
        return u'u';
    case u'Ĉ':
        return u'C';
    case u'Ĝ':
        return u'G';
    case u'Ĥ':
        return u'H';
    case u'Ĵ':
        return u'J';
    case u'Ŝ':
        return u'S';
    case u'Ŭ':
        return u'U';
    default:
        return 0;
    }
}
} // namespace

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
        } else if (const char16_t base = esperantoBase(c.unicode())) {
            text += QChar(base);
            text += u'x';
        } else {
            text += c.isNull() ? QChar(u' ') : c;
        }
    }
    return text;
}

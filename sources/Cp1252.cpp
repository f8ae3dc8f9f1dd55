/*
 * Converts between Windows-1252 bytes and UTF-16, one unit per byte, using one 32-entry table for
 * the bytes 0x80 to 0x9F. Every other byte is its own code point.
 */
#include "sources/Cp1252.h"

namespace {
// Code points of the bytes 0x80 to 0x9F.
constexpr char16_t high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QChar cp1252Char(unsigned char byte) {
    // Only this range differs from Latin-1; for example, byte 0x85 reads high[5].
    if (byte >= 0x80 && byte < 0xA0) return QChar(high[byte - 0x80]);
    return QChar(char16_t(byte));
}

QString fromCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = cp1252Char(uchar(bytes[i]));
    return out;
}

QByteArray toCp1252(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            // Units outside the Latin-1 ranges are found by linear search in the same table, so
            // only the code points it lists encode into 0x80 to 0x9F. A unit that is not found
            // keeps the "?" set above.
            for (int k = 0; k < 32; ++k) {
                if (high[k] == c) {
                    b = char(0x80 + k);
                    break;
                }
            }
        }
        d[i] = b;
    }
    return out;
}

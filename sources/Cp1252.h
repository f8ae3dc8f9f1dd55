#pragma once
#include <QByteArray>
#include <QString>

// Windows-1252, the single-byte code page that stands for the system's. Bytes 0 to 127 are
// ASCII; the five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map to the code
// point of the same number.
QChar cp1252Char(unsigned char byte);
QString fromCp1252(QByteArrayView bytes);
// Encodes into Windows-1252; a character the code page cannot hold becomes "?".
QByteArray toCp1252(QStringView text);

#pragma once
#include <QByteArrayView>
#include <QString>

// The text of a whole text file as the main box would hold it after loading: UTF-8 when the
// bytes are valid UTF-8 (a byte-order mark at the start dropped), Windows-1252 otherwise; the
// twelve Esperanto letters with diacritics in the x-system ("ĉ" as "cx", "Ĉ" as "Cx"); a NUL as
// a space; and every line break (CR LF, CR alone, LF alone, U+2029) as CR LF, the way the box
// reads its text back.
QString decodeTextFile(QByteArrayView bytes);

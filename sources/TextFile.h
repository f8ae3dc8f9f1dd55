#pragma once
#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether bytes that begin with `start` (the first few KiB of a file, or all of it) are UTF-16,
// as Windows' Notepad saves "Unicode": a byte-order mark (FF FE little-endian, FE FF big-endian),
// or, without one, the pattern of zero bytes that text in a Latin script leaves there: one byte
// of each pair zero for a good share of the pairs, the other almost never.
enum class Utf16 { No, LittleEndian, BigEndian };
Utf16 utf16Kind(QByteArrayView start);
// The text of UTF-16 bytes (their byte-order mark dropped), or nothing when they are not UTF-16
// by the rule above, or have no byte-order mark and do not decode cleanly (a lone surrogate, an
// odd length).
std::optional<QString> utf16Text(QByteArrayView bytes);
// The same as UTF-8, the stream a document's text is.
std::optional<QByteArray> utf16AsUtf8(QByteArrayView bytes);
// Whether the file at `path` begins as UTF-16 text does (false when it cannot be read): the
// window reads such a file whole, as a document, since File's chunks are cut at single bytes.
bool isUtf16File(const QString& path);

// The text of a whole text file as the main box would hold it after loading: UTF-16 when it is
// (above), else UTF-8 when the bytes are valid UTF-8 (a byte-order mark at the start dropped),
// Windows-1252 otherwise; the
// twelve Esperanto letters with diacritics in the x-system ("ĉ" as "cx", "Ĉ" as "Cx"); a NUL as
// a space; and every line break (CR LF, CR alone, LF alone, U+2029) as CR LF, the way the box
// reads its text back.
QString decodeTextFile(QByteArrayView bytes);

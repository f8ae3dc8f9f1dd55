#pragma once
// What every document reader promises, whatever it is given: a sentence that names the file when
// it fails; otherwise valid UTF-8 in lines that each end CR LF, hold text and begin and end with
// none of its spaces, blocks parted by one empty line, and chapters in order, each at the start
// of a line.
#include "fuzz/fuzzcheck.h"
#include "sources/ChunkReader.h"
#include "sources/documents/DocumentText.h"

#include <optional>

inline void checkDocument(const std::optional<DocumentText>& doc, const QString& name,
                          const QString& error) {
    if (!doc) {
        FUZZ_CHECK(error.startsWith(name + u' ') && error.endsWith(u'.'));
        FUZZ_CHECK(!error.contains(u'\n') && !error.contains(u'\r'));
        return;
    }
    const QByteArray& t = doc->text;
    FUZZ_CHECK(QByteArrayView(t).isValidUtf8());
    FUZZ_CHECK(t.isEmpty() || t.endsWith("\r\n"));
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            FUZZ_CHECK(i + 1 < t.size() && t[i + 1] == '\n');
            FUZZ_CHECK(i > 0 && t[i - 1] != ' '); // no end space
            // An empty line stands alone between two blocks: never first, never after another.
            if (t[i - 1] == '\n') FUZZ_CHECK(i >= 3 && t[i - 3] != '\n');
        } else if (t[i] == '\n') {
            FUZZ_CHECK(i > 0 && t[i - 1] == '\r');
        } else if (t[i] == ' ') {
            FUZZ_CHECK(i > 0 && t[i - 1] != '\n' && t[i - 1] != ' '); // folded, no start space
        }
    }
    qint64 previous = 0;
    for (const DocumentChapter& c : doc->chapters) {
        FUZZ_CHECK(c.offset >= previous && c.offset < t.size());
        FUZZ_CHECK(c.offset == 0 || t[c.offset - 1] == '\n');
        FUZZ_CHECK(!c.title.isEmpty() && !c.title.contains(u'\r') && !c.title.contains(u'\n'));
        FUZZ_CHECK(c.level >= 1);
        previous = c.offset;
    }
    if (!doc->chapters.isEmpty()) {
        const qint64 last = doc->chapters.last().offset;
        const ChunkPlace place = chunkPlaceOf(t, last);
        FUZZ_CHECK(place.chunkStart + place.offset == last);
    }
}

// Runs one reader over the input as a file named `name` and checks what it gives.
inline int fuzzReader(std::optional<DocumentText> (*read)(const QByteArray&, const QString&,
                                                          QString*, DocumentWatcher*),
                      const uint8_t* data, size_t size, const char* name) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = QString::fromLatin1(name);
    QString error;
    checkDocument(read(bytes, file, &error, nullptr), file, error);
    return 0;
}

#pragma once
// What the tests of the place store share: keys and places made from a number, the file's
// entries as the store writes them, and a store in a folder of its own with a clock of the test's.
#include "CoreSupport.h"
#include "reader/PlaceStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

inline FileKey key(int i) {
    return {u"/libroj/libro%1.epub"_s.arg(i), 1000 + i, 1700000000000 + i};
}

inline ReadingPlace place(int i) {
    return {i, 30000 * i, i % 500, 30000 * i + i % 500, i % 7};
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An entry of the file as the store writes it, with one field replaced by `field`: `value`.
inline QByteArray entryWith(const FileKey& k, const ReadingPlace& p, const QByteArray& field = {},
                            const QByteArray& value = {}) {
    QList<std::pair<QByteArray, QByteArray>> fields = {
        {"path", '"' + k.path.toUtf8() + '"'},
        {"size", QByteArray::number(k.size)},
        {"modified", QByteArray::number(k.modified)},
        {"chunk", QByteArray::number(p.chunk)},
        {"chunkStart", QByteArray::number(p.chunkStart)},
        {"caret", QByteArray::number(p.caret)},
        {"offset", QByteArray::number(p.offset)},
        {"chapter", QByteArray::number(p.chapter)}};
    QByteArray out = "{";
    for (const auto& [name, v] : fields)
        out += '"' + name + "\":" + (name == field ? value : v) + ',';
    out.chop(1);
    return out + '}';
}

inline QByteArray placesFile(const QList<QByteArray>& entries) {
    return "{\"places\":[" + entries.join(',') + "]}";
}

class PlaceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(u"velko"_s);
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    QString file() const { return folder + u"/places.json"_s; }

    QTemporaryDir dir;
    QString folder;
    qint64 now = 0;
    PlaceStore::Clock clock = [this] { return now; };
};

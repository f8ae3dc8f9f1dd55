// The place store among others: the files recorded last kept, a link in the file's place
// replaced and an unreadable file kept aside, two stores keeping each other's places.
#include "PlaceStoreTest.h"

#include <QFileInfo>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

TEST_F(PlaceStoreTest, KeepsTheFilesRecordedLast) {
    {
        PlaceStore store(folder, clock, 1000);
        for (int i = 0; i < PlaceStore::maxFiles + 5; ++i) {
            store.record(key(i), place(i));
            // The first file read again is recorded last once more.
            if (i == PlaceStore::maxFiles) store.record(key(0), place(0));
        }
    }
    PlaceStore store(folder, clock, 1000);
    EXPECT_EQ(store.placeOf(key(0)), place(0));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(store.placeOf(key(i)), std::nullopt) << i;
    for (int i = 6; i < PlaceStore::maxFiles + 5; ++i)
        EXPECT_EQ(store.placeOf(key(i)), place(i)) << i;
}

// A link in the store's place is replaced by the store, never written through; a file that cannot
// be read as a store is kept aside rather than written over.
TEST_F(PlaceStoreTest, ALinkIsReplacedAndAnUnreadableFileKeptAside) {
    const QString other = dir.filePath(u"other.json"_s);
    const QByteArray otherStore = placesFile({entryWith(key(1), place(1))});
    struct Case {
        const char* what;
        QByteArray otherBytes;   // what the link points to
        bool read;               // its place is taken in
        QByteArray damagedBytes; // what is kept aside ("": nothing)
        bool link;
    } const cases[] = {
        {"a link to a store", otherStore, true, "", true},
        {"a link to another file", "precious\n", false, "precious\n", true},
        {"a damaged file", "{\"places\":[", false, "{\"places\":[", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System))
            QFile::remove(folder + u'/' + name);
        if (c.link) {
            writeBytes(other, c.otherBytes);
            ASSERT_TRUE(QFile::link(other, file()));
        } else {
            writeBytes(file(), c.otherBytes);
        }
        {
            PlaceStore store(folder, clock, 1000);
            store.record(key(2), place(2));
            EXPECT_TRUE(store.writeNow());
        }
        const QFileInfo written(file());
        EXPECT_FALSE(written.isSymLink());
        EXPECT_TRUE(written.isFile());
        PlaceStore after(folder, clock, 1000);
        EXPECT_EQ(after.placeOf(key(2)), place(2));
        EXPECT_EQ(after.placeOf(key(1)), c.read ? std::optional(place(1)) : std::nullopt);
        if (c.link) {
            QFile f(other);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.otherBytes);
        }
        QFile damaged(file() + u".damaged"_s);
        EXPECT_EQ(damaged.exists(), !c.damagedBytes.isEmpty());
        if (damaged.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(damaged.readAll(), c.damagedBytes);
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  c.damagedBytes.isEmpty() ? 1 : 2);
    }
    // A second damaged file does not replace the first one kept aside.
    writeBytes(file(), "second");
    {
        PlaceStore store(folder, clock, 1000);
        store.record(key(3), place(3));
    }
    QFile second(file() + u".damaged.2"_s);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "second");
}

// Two windows, each with its own store of one file: neither loses the other's places, and where
// both have a place for one file, the one recorded last stays.
TEST_F(PlaceStoreTest, TwoStoresKeepEachOthersPlaces) {
    PlaceStore first(folder, clock, 1000), second(folder, clock, 1000);
    // Recorded a few milliseconds apart, so that the clock tells which came last.
    const auto later = [] { QThread::msleep(3); };
    first.record(key(1), place(1));
    later();
    second.record(key(2), place(2));
    EXPECT_EQ(PlaceStore(folder, clock, 1000).placeOf(key(1)), place(1));
    EXPECT_EQ(PlaceStore(folder, clock, 1000).placeOf(key(2)), place(2));
    later();
    first.record(key(2), place(5));
    EXPECT_TRUE(first.writeNow());
    later();
    // The second window's next write does not bring back its older place of key(2).
    now += 5000;
    second.record(key(3), place(3));
    PlaceStore after(folder, clock, 1000);
    EXPECT_EQ(after.placeOf(key(1)), place(1));
    EXPECT_EQ(after.placeOf(key(2)), place(5));
    EXPECT_EQ(after.placeOf(key(3)), place(3));
}

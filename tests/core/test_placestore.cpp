// Where each file's reading stands, kept in the user's state folder: over a restart, for the
// file as it was; a damaged store is no place and no failure; writes replace the file whole and
// come at most once an interval; the files recorded last are kept.
#include "PlaceStoreTest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// A store built without a folder uses defaultFolder(). That is XDG_STATE_HOME/velko when the
// variable holds an absolute path, and HOME/.local/state/velko when it is empty or relative, as
// the three cases check.
TEST_F(PlaceStoreTest, KeepsPlacesOverARestart) {
    // Both variables are saved so they can be put back at the end. HOME points at the temporary
    // folder so that the fallback lands there.
    const QByteArray home = qgetenv("HOME"), state = qgetenv("XDG_STATE_HOME");
    qputenv("HOME", dir.path().toUtf8());
    struct Case {
        const char* stateHome;
        QString folder;
    } cases[] = {
        {"/elsewhere", u"/elsewhere/velko"_s},
        {"", dir.path() + u"/.local/state/velko"_s},
        {"relative/state", dir.path() + u"/.local/state/velko"_s},
    };
    for (const Case& c : cases) {
        qputenv("XDG_STATE_HOME", c.stateHome);
        EXPECT_EQ(PlaceStore::defaultFolder(), c.folder) << c.stateHome;
    }
    // From here on, the default-constructed stores below read and write inside the temporary
    // folder.
    qputenv("XDG_STATE_HOME", dir.filePath(u"state"_s).toUtf8());
    ASSERT_EQ(PlaceStore::defaultFolder(), dir.filePath(u"state/velko"_s));
    {
        PlaceStore store;
        store.record(key(1), place(1));
        store.record(key(2), place(2));
        EXPECT_TRUE(store.writeNow());
    }
    {
        // A fresh store knows only what reached places.json, so opening one stands for a restart.
        PlaceStore again;
        EXPECT_TRUE(QFile::exists(dir.filePath(u"state/velko/places.json"_s)));
        EXPECT_EQ(again.placeOf(key(1)), place(1));
        EXPECT_EQ(again.placeOf(key(2)), place(2));
        EXPECT_EQ(again.placeOf(key(3)), std::nullopt);
    }
    qputenv("HOME", home);
    qputenv("XDG_STATE_HOME", state);
    // qgetenv gives a null array for an unset variable, and qputenv of that array leaves the
    // variable set but empty. So an XDG_STATE_HOME that was unset at the start is removed again.
    if (state.isNull()) qunsetenv("XDG_STATE_HOME");
}

TEST_F(PlaceStoreTest, AFileChangedSinceStartsAtTheBeginning) {
    const QString path = dir.filePath(u"rakonto.txt"_s);
    // Twelve bytes, with the CR and LF each counted, as the size check below expects.
    writeBytes(path, "Iam estis.\r\n");
    const std::optional<FileKey> before = fileKeyOf(path);
    ASSERT_TRUE(before.has_value());
    // A key holds the cleaned absolute path, the size in bytes and the modification time in
    // milliseconds since the epoch.
    EXPECT_EQ(before->path, QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    EXPECT_EQ(before->size, 12);
    {
        PlaceStore store(folder, clock, 1000);
        store.record(*before, place(1));
    }
    PlaceStore store(folder, clock, 1000);
    EXPECT_EQ(store.placeOf(*fileKeyOf(path)), place(1));

    // The same size written a second later.
    QFile f(path);
    // Opening for reading and writing does not truncate, so the twelve bytes stay and only the
    // time changes.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(before->modified + 1000),
                              QFileDevice::FileModificationTime));
    f.close();
    const std::optional<FileKey> touched = fileKeyOf(path);
    ASSERT_EQ(touched->size, before->size);
    // The path and size are the same but the time is a second later, so the stored place no longer
    // applies.
    EXPECT_EQ(store.placeOf(*touched), std::nullopt);
    // Grown, at the same time as before.
    writeBytes(path, "Iam estis. Kaj plu.\r\n");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is set back to the original, so only the size differs, now 21 bytes.
    ASSERT_TRUE(f.setFileTime(QDateTime::fromMSecsSinceEpoch(before->modified),
                              QFileDevice::FileModificationTime));
    f.close();
    const std::optional<FileKey> grown = fileKeyOf(path);
    ASSERT_EQ(grown->modified, before->modified);
    EXPECT_EQ(store.placeOf(*grown), std::nullopt);
    // A new place for it takes the old one's: one place a path.
    store.record(*grown, place(4));
    EXPECT_EQ(store.placeOf(*grown), place(4));
    EXPECT_EQ(store.placeOf(*before), std::nullopt);

    // A missing file, a directory and an empty path each give no key.
    EXPECT_EQ(fileKeyOf(dir.filePath(u"nenio.txt"_s)), std::nullopt);
    EXPECT_EQ(fileKeyOf(dir.path()), std::nullopt);
    EXPECT_EQ(fileKeyOf(QString()), std::nullopt);
}

TEST_F(PlaceStoreTest, ADamagedStoreIsNoPlaceAndNoFailure) {
    const QByteArray good = entryWith(key(2), place(2));
    const QByteArray whole = placesFile({entryWith(key(1), place(1)), good});
    // Damage that stops the whole document from parsing, or a wrong shape at its top, loses every
    // entry. Damage inside one entry loses only that entry.
    struct Case {
        const char* what;
        QByteArray bytes;
        bool keepsTheGoodEntry; // the entry of key(2) beside the damaged one is still read
    } cases[] = {
        {"empty", "", false},
        {"truncated", whole.first(whole.size() / 2), false},
        {"not JSON", QByteArray("\x00\xFF places", 8), false},
        {"an array at the top", "[" + good + "]", false},
        {"places not an array", "{\"places\":" + good + "}", false},
        {"an entry that is a number", placesFile({"17", good}), true},
        {"a path that is a number", placesFile({entryWith(key(1), place(1), "path", "5"), good}),
         true},
        {"a relative path",
         placesFile({entryWith(key(1), place(1), "path", "\"libro1.epub\""), good}), true},
        {"a size that is text", placesFile({entryWith(key(1), place(1), "size", "\"1001\""), good}),
         true},
        {"a chunk that is true", placesFile({entryWith(key(1), place(1), "chunk", "true"), good}),
         true},
        {"a fraction", placesFile({entryWith(key(1), place(1), "caret", "1.5"), good}), true},
        {"a missing field", placesFile({entryWith(key(1), place(1), "chapter", "null"), good}),
         true},
        {"a huge number", placesFile({entryWith(key(1), place(1), "offset", "1e300"), good}), true},
        {"the largest integer",
         placesFile({entryWith(key(1), place(1), "chunkStart", "9223372036854775807"), good}),
         true},
        {"a start beyond any stream",
         placesFile({entryWith(key(1), place(1), "chunkStart", "4611686018427387904"), good}),
         true},
        {"a caret beyond any chunk",
         placesFile({entryWith(key(1), place(1), "caret", "2000000"), good}), true},
        {"a negative offset", placesFile({entryWith(key(1), place(1), "offset", "-5"), good}),
         true},
        {"a negative chunk", placesFile({entryWith(key(1), place(1), "chunk", "-1"), good}), true},
        {"a negative chapter below none",
         placesFile({entryWith(key(1), place(1), "chapter", "-2"), good}), true},
        {"an offset before its chunk",
         placesFile({entryWith(key(1), place(1), "offset", "29999"), good}), true},
    };
    // Opens a store on whatever lies at the file's path and checks what it reads, then records
    // key(3) and writes. When that write is expected to succeed, a second store confirms the
    // damaged file was replaced, keeping key(2) only if it was read the first time.
    const auto check = [&](const char* what, bool keepsGood, bool writable) {
        SCOPED_TRACE(what);
        {
            PlaceStore store(folder, clock, 1000);
            // key(1) is absent in every case, because its own entry, the whole file or the read
            // itself is what fails.
            EXPECT_EQ(store.placeOf(key(1)), std::nullopt);
            EXPECT_EQ(store.placeOf(key(2)), keepsGood ? std::optional(place(2)) : std::nullopt);
            // The next write replaces the damaged file, when it can.
            store.record(key(3), place(3));
            EXPECT_EQ(store.writeNow(), writable);
        }
        if (!writable) return;
        PlaceStore after(folder, clock, 1000);
        EXPECT_EQ(after.placeOf(key(3)), place(3));
        EXPECT_EQ(after.placeOf(key(2)), keepsGood ? std::optional(place(2)) : std::nullopt);
    };
    for (const Case& c : cases) {
        writeBytes(file(), c.bytes);
        check(c.what, c.keepsTheGoodEntry, true);
    }

    // What is in the file's place cannot be read at all.
    QFile::remove(file());
    // With a directory at the file's path nothing is read and the write is expected to fail, so
    // check returns before reopening.
    ASSERT_TRUE(QDir().mkdir(file()));
    check("a directory", false, false);
    ASSERT_TRUE(QDir().rmdir(file()));

    // Opening a FIFO that has no writer blocks a reader. Here the store is expected to come back
    // with nothing read and to replace the FIFO when it writes.
    ASSERT_EQ(mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    check("a FIFO (which would block a reader)", false, true);

    QFile::remove(file());
    // Giving QFile::link the same path twice makes a symbolic link that points at itself, so it
    // never leads to a file.
    ASSERT_TRUE(QFile::link(file(), file()));
    check("a link to itself", false, true);

    writeBytes(file(), whole);
    // Mode 0 makes the good store unreadable, so neither key(1) nor key(2) is read. The write is
    // still expected to succeed.
    ASSERT_EQ(chmod(QFile::encodeName(file()).constData(), 0), 0);
    // Permission bits do not stop root from reading, so this case would read both keys and
    // contradict its expectations.
    if (geteuid() == 0)
        std::printf("(root reads a file without permissions: that case is not tried)\n");
    else
        check("without permission to read", false, true);
}

TEST_F(PlaceStoreTest, AFailedWriteLeavesTheLastGoodFile) {
    {
        PlaceStore store(folder, clock, 1000);
        store.record(key(1), place(1));
    }
    // Up to the end of the scope above, key(1) is written. Its bytes become the reference that the
    // failed write must leave untouched.
    const QByteArray good = [&] {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(good.isEmpty());

    // Files may grow no larger than the good one: the write of many more places fails midway.
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small = {rlim_t(good.size()), limit.rlim_max};
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    PlaceStore store(folder, clock, 1000);
    for (int i = 2; i < 100; ++i)
        store.record(key(i), place(i));
    const bool written = store.writeNow();
    // The limit and the handler are restored before any assertion, since a failed ASSERT leaves
    // the test at once.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // A failed write leaves the places pending, so they are not lost.
    EXPECT_TRUE(store.pending());
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), good);
    // Exactly one file remains, hidden ones counted: the failed write left no partial or temporary
    // file behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    EXPECT_EQ(PlaceStore(folder, clock, 1000).placeOf(key(1)), place(1));
    // Tried again, it is written.
    EXPECT_TRUE(store.writeNow());
    EXPECT_EQ(PlaceStore(folder, clock, 1000).placeOf(key(99)), place(99));
}

TEST_F(PlaceStoreTest, MakesTheFolder) {
    const QString deeper = dir.filePath(u"a/b/velko"_s);
    {
        PlaceStore store(deeper, clock, 1000);
        store.record(key(1), place(1));
        // The first record writes at once, so nothing pending means the missing a/b/velko folders
        // were made for it.
        EXPECT_FALSE(store.pending());
    }
    EXPECT_EQ(PlaceStore(deeper, clock, 1000).placeOf(key(1)), place(1));
}

TEST_F(PlaceStoreTest, WritesAtMostOnceAnInterval) {
    PlaceStore store(folder, clock, 5000);
    const auto written = [&](int i) {
        return PlaceStore(folder, clock, 5000).placeOf(key(1)) == place(i);
    };
    // The first place is written at once; those that follow within the interval wait for its end.
    now = 100;
    store.record(key(1), place(1));
    EXPECT_TRUE(written(1));
    now = 1000;
    // place(2) waits, and at 4000 place(3) takes its turn, so place(2) never reaches the disk.
    store.record(key(1), place(2));
    now = 4000;
    store.record(key(1), place(3));
    store.writeIfDue();
    // At 5099 the interval is still 1 ms short, so the write stays held.
    now = 5099;
    store.writeIfDue();
    EXPECT_TRUE(store.pending());
    EXPECT_TRUE(written(1));
    // At exactly 100 + 5000 the write is due, and only the latest waiting place is written.
    now = 5100;
    store.writeIfDue();
    EXPECT_FALSE(store.pending());
    EXPECT_TRUE(written(3));
    // A place recorded again as it is writes nothing.
    store.record(key(1), place(3));
    EXPECT_FALSE(store.pending());
    // Pause and Exit write at once, whatever the interval.
    now = 6000;
    store.record(key(1), place(4));
    EXPECT_TRUE(written(3));
    EXPECT_TRUE(store.writeNow());
    EXPECT_TRUE(written(4));
    // A record once the interval is over writes at once.
    now = 11000;
    store.record(key(1), place(5));
    EXPECT_TRUE(written(5));
}

TEST_F(PlaceStoreTest, TheIntervalsEndWritesWhatWaits) {
    // The clock here is the real monotonic time in milliseconds and the interval is 50 ms. The
    // second record therefore waits, and the store's own timer must write it while events are
    // served.
    PlaceStore store(folder, PlaceStore::Clock([] { return QDeadlineTimer::current().deadline(); }),
                     50);
    store.record(key(1), place(1));
    store.record(key(1), place(2));
    ASSERT_TRUE(store.pending());
    ASSERT_TRUE(serveEventsUntil([&] { return !store.pending(); }));
    EXPECT_EQ(PlaceStore(folder, clock, 50).placeOf(key(1)), place(2));
}

TEST_F(PlaceStoreTest, WritesWhatWaitsAsItEnds) {
    {
        // Both places are recorded within one interval, so place(2) is still waiting when the
        // store is destroyed, and the destructor writes it.
        PlaceStore store(folder, clock, 5000);
        store.record(key(1), place(1));
        store.record(key(1), place(2));
        ASSERT_TRUE(store.pending());
    }
    EXPECT_EQ(PlaceStore(folder, clock, 5000).placeOf(key(1)), place(2));
}

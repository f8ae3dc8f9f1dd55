#pragma once
#include "sources/ReadingPlace.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// Which file a place belongs to. A file whose size or modification time has changed is another
// file, whose reading starts afresh.
struct FileKey {
    QString path;        // absolute, cleaned
    qint64 size = 0;     // in bytes
    qint64 modified = 0; // milliseconds since the epoch
    bool operator==(const FileKey&) const = default;
};
// The key of the file at `path` as it is now; nothing when it is not a file.
std::optional<FileKey> fileKeyOf(const QString& path);

// A file's place as the store keeps it.
struct KeptPlace {
    FileKey key;
    ReadingPlace place;
    qint64 recorded = 0; // when, in milliseconds since the epoch
};

// The places where the readings of the files read last stand, kept in one small file in the
// user's state folder. It is read once, as the store starts: a missing, unreadable or damaged
// file (or entry) means no place, and the reading starts at the beginning. Writes replace the
// file whole (written beside it and renamed, never through a link in its place), so a failed
// write leaves the last good file; a file that cannot be read is first kept aside (".damaged").
// Each write takes in the places other windows have written since (per file, the one recorded
// last wins).
// A place recorded during a reading is written at most once every `intervalMs`: at once when the
// last write is that old, otherwise when the interval ends; writeNow() writes at once.
class PlaceStore : public QObject {
    Q_OBJECT
public:
    // How many files' places are kept: those recorded last.
    static constexpr int maxFiles = 200;
    static constexpr int defaultIntervalMs = 5000;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    // The store in `folder` (made when first written), on the monotonic clock.
    explicit PlaceStore(const QString& folder = defaultFolder(), QObject* parent = nullptr);
    // With the clock that times the writes given, and the interval between them.
    PlaceStore(const QString& folder, Clock clock, int intervalMs, QObject* parent = nullptr);
    // Writes what is still to be written.
    ~PlaceStore() override;

    // $XDG_STATE_HOME/velko, or ~/.local/state/velko where XDG_STATE_HOME is unset, empty or
    // not an absolute path (the XDG base directory rules; Qt 6.4 has no location for it).
    static QString defaultFolder();
    // The file the places are kept in.
    QString filePath() const;

    // Where the reading of the file `key` stands; nothing when it has no place (never read, or
    // changed since).
    std::optional<ReadingPlace> placeOf(const FileKey& key) const;
    // The reading of `key` stands at `place` from now on; its file becomes the one read last.
    void record(const FileKey& key, const ReadingPlace& place);
    // Writes at once what has not been written (Pause, Exit). False when it could not be
    // written; it is tried again at the next record or write.
    bool writeNow();
    // Writes what has not been written if the interval since the last write is over, and
    // otherwise waits for its end; the timer calls it.
    void writeIfDue();
    // Whether something recorded has not been written yet.
    bool pending() const { return pending_; }

    // Why the last write failed; empty when it succeeded.
    const QString& lastError() const { return lastError_; }

signals:
    // A write failed (a read-only state folder, a full disk): told once, the first time, with
    // the reason, so that the loss of places is not passed over in silence.
    void cannotWrite(const QString& reason);

private:
    using Entry = KeptPlace;
    void load();
    void merge(const QList<KeptPlace>& read);
    bool write();

    QString folder_;
    Clock clock_;
    int intervalMs_;
    QList<Entry> entries_; // the file recorded last first
    bool pending_ = false;
    std::optional<qint64> lastWrite_; // when the last write was tried
    QString lastError_;
    bool failureTold_ = false;
    QTimer timer_;
};

#include "reader/PlaceStore.h"

#include "sources/ChunkReader.h"
#include "sources/documents/DocumentText.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// The file is small (a few hundred bytes a file): anything much larger is no store of ours.
constexpr qint64 maxStoreBytes = qint64(4) << 20;

// A whole number that a qint64 holds, or nothing.
std::optional<qint64> integerOf(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const qint64 a = v.toInteger(0);
    return a == v.toInteger(1) ? std::optional<qint64>(a) : std::nullopt;
}

// An entry as written, or nothing when any field is missing, of the wrong type or out of what
// a place can be.
std::optional<std::pair<FileKey, ReadingPlace>> entryOf(const QJsonValue& v) {
    const QJsonObject o = v.toObject();
    const QJsonValue path = o.value("path"_L1);
    if (!path.isString() || !QDir::isAbsolutePath(path.toString())) return std::nullopt;
    const char* const names[] = {"size",  "modified", "chunk",  "chunkStart",
                                 "caret", "offset",   "chapter"};
    qint64 n[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const auto value = integerOf(o.value(QLatin1StringView(names[i])));
        if (!value) return std::nullopt;
        n[i] = *value;
    }
    const FileKey key{path.toString(), n[0], n[1]};
    const ReadingPlace place{n[2], n[3], n[4], n[5], n[6]};
    // The stream is the file, or a document's text, which is never longer than documentMaxBytes;
    // each chunk holds a byte at least and chunkMaxBytes at most, and its text no more
    // characters than it has bytes.
    const bool valid = key.size >= 0 && place.chunk >= 0 && place.chunkStart >= place.chunk &&
                       place.chunkStart <= std::max(key.size, documentMaxBytes) &&
                       place.caret >= 0 && place.caret <= chunkMaxBytes &&
                       place.offset >= place.chunkStart &&
                       place.offset - place.chunkStart <= chunkMaxBytes && place.chapter >= -1 &&
                       place.chapter <= std::numeric_limits<int>::max();
    if (!valid) return std::nullopt;
    return std::pair(key, place);
}

QJsonObject entryJson(const FileKey& key, const ReadingPlace& place) {
    return {{"path"_L1, key.path},
            {"size"_L1, key.size},
            {"modified"_L1, key.modified},
            {"chunk"_L1, place.chunk},
            {"chunkStart"_L1, place.chunkStart},
            {"caret"_L1, place.caret},
            {"offset"_L1, place.offset},
            {"chapter"_L1, place.chapter}};
}
} // namespace

std::optional<FileKey> fileKeyOf(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return std::nullopt;
    return FileKey{QDir::cleanPath(info.absoluteFilePath()), info.size(),
                   info.lastModified().toMSecsSinceEpoch()};
}

PlaceStore::PlaceStore(const QString& folder, QObject* parent)
    : PlaceStore(
          folder, [] { return QDeadlineTimer::current().deadline(); }, defaultIntervalMs, parent) {}

PlaceStore::PlaceStore(const QString& folder, Clock clock, int intervalMs, QObject* parent)
    : QObject(parent), folder_(folder), clock_(std::move(clock)), intervalMs_(intervalMs) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PlaceStore::writeIfDue);
    load();
}

PlaceStore::~PlaceStore() {
    if (pending_) write();
}

QString PlaceStore::defaultFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/velko"));
}

QString PlaceStore::filePath() const {
    return folder_ + QStringLiteral("/places.json");
}

void PlaceStore::load() {
    // Only an ordinary file is opened: a FIFO in its place would block.
    const QFileInfo info(filePath());
    if (!info.isFile() || info.size() > maxStoreBytes) return;
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(maxStoreBytes), &error);
    if (error.error != QJsonParseError::NoError) return;
    const QJsonArray places = doc.object().value("places"_L1).toArray();
    for (const QJsonValue& v : places) {
        const auto entry = entryOf(v);
        if (!entry) continue;
        const auto same = [&](const Entry& e) { return e.key.path == entry->first.path; };
        if (std::any_of(entries_.cbegin(), entries_.cend(), same)) continue;
        entries_.append({entry->first, entry->second});
        if (entries_.size() == maxFiles) break;
    }
}

std::optional<ReadingPlace> PlaceStore::placeOf(const FileKey& key) const {
    for (const Entry& e : entries_)
        if (e.key == key) return e.place;
    return std::nullopt;
}

void PlaceStore::record(const FileKey& key, const ReadingPlace& place) {
    if (!entries_.isEmpty() && entries_.first().key == key && entries_.first().place == place)
        return;
    entries_.removeIf([&](const Entry& e) { return e.key.path == key.path; });
    entries_.prepend({key, place});
    if (entries_.size() > maxFiles) entries_.resize(maxFiles);
    pending_ = true;
    writeIfDue();
}

bool PlaceStore::writeNow() {
    if (!pending_) return true;
    const bool written = write();
    if (!written) timer_.start(intervalMs_);
    return written;
}

void PlaceStore::writeIfDue() {
    if (!pending_) return;
    const qint64 wait = lastWrite_ ? *lastWrite_ + intervalMs_ - clock_() : 0;
    if (wait <= 0) {
        writeNow();
    } else if (!timer_.isActive()) {
        timer_.start(int(std::min<qint64>(wait, intervalMs_)));
    }
}

bool PlaceStore::write() {
    lastWrite_ = clock_();
    timer_.stop();
    QJsonArray places;
    for (const Entry& e : std::as_const(entries_))
        places.append(entryJson(e.key, e.place));
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"places"_L1, places}}).toJson(QJsonDocument::Compact);
    if (!QDir().mkpath(folder_)) return false;
    // Written beside the file and renamed over it once whole: a failure leaves the old one. The
    // buffer is flushed first, as Qt 6.4's commit() renames a file whose flush failed.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        return false;
    pending_ = false;
    return true;
}

#include "reader/PlaceStore.h"

#include "platform/FileReplace.h"

#include "sources/ChunkReader.h"
#include "sources/documents/DocumentText.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
std::optional<KeptPlace> entryOf(const QJsonValue& v) {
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
    // When the place was recorded (milliseconds since the epoch): older files have none.
    const auto recorded = o.contains("recorded"_L1) ? integerOf(o.value("recorded"_L1)) : 0;
    if (!recorded) return std::nullopt;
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
    return KeptPlace{key, place, *recorded};
}

QJsonObject entryJson(const FileKey& key, const ReadingPlace& place, qint64 recorded) {
    return {{"path"_L1, key.path},        {"recorded"_L1, recorded},
            {"size"_L1, key.size},        {"modified"_L1, key.modified},
            {"chunk"_L1, place.chunk},    {"chunkStart"_L1, place.chunkStart},
            {"caret"_L1, place.caret},    {"offset"_L1, place.offset},
            {"chapter"_L1, place.chapter}};
}

// What the file at `path` holds: nothing when there is no file, nullopt when it cannot be read
// as a store (an entry that cannot be read is left out).
std::optional<QList<KeptPlace>> readStore(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) return QList<KeptPlace>();
    // Only an ordinary file is opened: a FIFO in its place would block.
    if (!info.isFile() || info.size() > maxStoreBytes) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(maxStoreBytes), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value("places"_L1).isArray())
        return std::nullopt;
    QList<KeptPlace> entries;
    for (const QJsonValue& v : doc.object().value("places"_L1).toArray())
        if (const auto entry = entryOf(v)) entries.append(*entry);
    return entries;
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
    if (const auto read = readStore(filePath())) merge(*read);
}

void PlaceStore::merge(const QList<KeptPlace>& read) {
    // Per file, the place recorded last wins; ours where both were recorded at once.
    for (const KeptPlace& r : read) {
        const auto same = [&](const Entry& e) { return e.key.path == r.key.path; };
        const auto it = std::find_if(entries_.begin(), entries_.end(), same);
        if (it == entries_.end())
            entries_.append(r);
        else if (it->recorded < r.recorded)
            *it = r;
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.recorded > b.recorded; });
    if (entries_.size() > maxFiles) entries_.resize(maxFiles);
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
    // Never before the one recorded last, so that the order holds whatever the system clock does.
    const qint64 latest = entries_.isEmpty() ? 0 : entries_.first().recorded;
    entries_.prepend({key, place, std::max(QDateTime::currentMSecsSinceEpoch(), latest + 1)});
    if (entries_.size() > maxFiles) entries_.resize(maxFiles);
    pending_ = true;
    writeIfDue();
}

bool PlaceStore::writeNow() {
    if (!pending_) return true;
    const bool written = write();
    if (!written) {
        timer_.start(intervalMs_);
        if (!std::exchange(failureTold_, true)) emit cannotWrite(lastError_);
    }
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
    if (!makeFolderOf(filePath(), &lastError_)) return false;
    // Another window may have written places since: theirs are kept, and where both have a place
    // for one file, the one recorded last. A file that cannot be read is kept aside, not written
    // over (a directory in its place stays, and the write fails).
    const auto read = readStore(filePath());
    if (read)
        merge(*read);
    else if (!QFileInfo(filePath()).isDir())
        keepAside(filePath());
    QJsonArray places;
    for (const Entry& e : std::as_const(entries_))
        places.append(entryJson(e.key, e.place, e.recorded));
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{"places"_L1, places}}).toJson(QJsonDocument::Compact);
    // Written beside the file and renamed over it once whole: a failure leaves the old one, and
    // a link in its place is replaced, never written through.
    if (!replaceFileContent(filePath(), bytes, &lastError_)) return false;
    lastError_.clear();
    pending_ = false;
    return true;
}

/*
 * Holds a zip archive read from memory through libzip and refuses entries past its limits. open
 * must succeed before the other methods do anything: with no archive, contains is false, names is
 * empty, declaredSize is 0 and read returns nothing without touching error. Each read on one
 * opened archive adds that entry's expanded size to unpacked_, so the whole-document limit covers
 * every entry read since the last open. limitReached_ keeps whether any read failed on a limit.
 */
#include "sources/documents/ZipArchive.h"

#include "sources/documents/DocumentParts.h"
#include "sources/documents/DocumentText.h"

#include <QCoreApplication>
#include <algorithm>
#include <zip.h>

namespace {
// Whole mebibytes, rounded down by the shift: 3,145,727 bytes make "2 MiB".
QString mib(qint64 bytes) {
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}
} // namespace

void ZipArchive::Closer::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;

bool ZipArchive::open(QByteArrayView bytes, QString* error) {
    // Dropped first so that a failed open leaves no archive from an earlier call, and the total
    // for the new archive starts again from zero.
    archive_.reset();
    unpacked_ = 0;
    zip_error_t zerror;
    zip_error_init(&zerror);
    // The 0 tells libzip not to free the buffer, which stays the caller's; hence the rule that
    // `bytes` outlives the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerror);
    zip* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
    if (!archive) {
        // A source that libzip failed to open is still ours to free; once the open succeeds, the
        // archive owns the source.
        if (source) zip_source_free(source);
        // ZIP_ER_NOZIP separates data that is not a zip at all from a zip that is damaged; only
        // the second message carries libzip's own reason.
        const bool notZip = zip_error_code_zip(&zerror) == ZIP_ER_NOZIP;
        *error = notZip ? QCoreApplication::translate("Documents", "is not a zip archive")
                        : QCoreApplication::translate("Documents", "is a damaged zip archive (%1)")
                              .arg(QString::fromUtf8(zip_error_strerror(&zerror)));
        zip_error_fini(&zerror);
        return false;
    }
    zip_error_fini(&zerror);
    archive_.reset(archive);
    // An archive with too many entries is dropped, so later calls behave as if open had never
    // succeeded.
    if (zip_get_num_entries(archive, 0) > documentMaxEntries) {
        archive_.reset();
        *error = QCoreApplication::translate("Documents", "lists more than %1 entries")
                     .arg(documentMaxEntries);
        return false;
    }
    return true;
}

bool ZipArchive::contains(const QString& name) const {
    return archive_ && zip_name_locate(archive_.get(), name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipArchive::names() const {
    QStringList list;
    if (!archive_) return list;
    const zip_int64_t n = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(archive_.get(), i, 0))
            list.append(QString::fromUtf8(name));
    return list;
}

qint64 ZipArchive::declaredSize(const QString& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (!archive_ || zip_stat(archive_.get(), name.toUtf8().constData(), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return 0;
    // The cap keeps the hint within the entry limit: an entry that declares more than
    // documentEntryMaxBytes gives exactly that limit.
    return qint64(std::min<zip_uint64_t>(st.size, documentEntryMaxBytes));
}

std::optional<QByteArray> ZipArchive::read(const QString& name, QString* error) {
    if (!archive_) return std::nullopt;
    zip* archive = archive_.get();
    const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
    if (index < 0) {
        *error = QCoreApplication::translate("Documents", "is damaged: it has no %1").arg(name);
        return std::nullopt;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0) {
        *error = QCoreApplication::translate("Documents", "is damaged: its entry %1 cannot be read")
                     .arg(name);
        return std::nullopt;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *error =
            QCoreApplication::translate("Documents", "is encrypted: its entry %1 needs a password")
                .arg(name);
        return std::nullopt;
    }
    // What this entry may still unpack to: its own limit, and what the document has left.
    const qint64 allowed = std::min(documentEntryMaxBytes, documentMaxBytes - unpacked_);
    // The message blames the whole document when what it has left, not the entry limit, set
    // `allowed`. Both cases set limitReached_.
    const auto tooLarge = [&] {
        limitReached_ = true;
        *error = allowed < documentEntryMaxBytes
                     ? QCoreApplication::translate(
                           "Documents", "is too large: its entries unpack to more than %1 in all")
                           .arg(mib(documentMaxBytes))
                     : QCoreApplication::translate(
                           "Documents", "is too large: its entry %1 unpacks to more than %2")
                           .arg(name, mib(documentEntryMaxBytes));
        return std::nullopt;
    };
    // A declared size past the limit fails before any unpacking; an entry that declares no size is
    // still bounded by the loop below.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(allowed)) return tooLarge();

    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) {
        *error = QCoreApplication::translate("Documents",
                                             "is damaged: its entry %1 cannot be unpacked (%2)")
                     .arg(name, QString::fromUtf8(zip_strerror(archive)));
        return std::nullopt;
    }
    // The declared size only sizes the first read (a byte more, to see the end): the reading
    // stops at the limit whatever it said. Reads after it grow with what has come, so that a
    // small entry never takes a large block.
    QByteArray bytes;
    const qint64 block = 1 << 16;
    // Trace for an entry that declares 100 bytes: the first read asks for 101 and gets 100; next
    // has become 4096, so the second read asks for up to 4096, gets 0 and ends the loop.
    qint64 next = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) + 1 : 4096;
    for (;;) {
        const qsizetype at = bytes.size();
        // Never more than one byte past `allowed`: at the top of the loop the buffer holds at most
        // `allowed`, so `want` is at least 1, and an entry one byte too long is caught by the
        // check below.
        const qint64 want = std::min({next, block, allowed + 1 - at});
        // Set from the size before this read: after 20,000 bytes the next read asks for 20,000,
        // never less than 4096 and never more than one block.
        next = std::clamp<qint64>(at, 4096, block);
        bytes.resize(at + want);
        const zip_int64_t got = zip_fread(file, bytes.data() + at, zip_uint64_t(want));
        if (got < 0) {
            *error = QCoreApplication::translate("Documents",
                                                 "is damaged: its entry %1 cannot be unpacked (%2)")
                         .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            zip_fclose(file);
            return std::nullopt;
        }
        bytes.truncate(at + got);
        if (bytes.size() > allowed) {
            zip_fclose(file);
            return tooLarge();
        }
        if (got == 0) break;
    }
    zip_fclose(file);
    // The entries are XML: what counts is the text an entry can come to once its parser has
    // expanded the entities it declares.
    const qint64 expanded = xmlExpandedBound(bytes);
    // The expanded bound, not the raw size, is checked against what the document has left and
    // added to unpacked_, so later reads are charged for it.
    if (expanded > documentMaxBytes - unpacked_) {
        limitReached_ = true;
        *error = QCoreApplication::translate(
                     "Documents", "is too large: its entry %1 declares entities that expand to "
                                  "more than %2 in all")
                     .arg(name, mib(documentMaxBytes));
        return std::nullopt;
    }
    unpacked_ += expanded;
    return bytes;
}

#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct zip;

// A zip archive held in memory, read through libzip, with the limits of a document: at most
// documentMaxEntries entries, each unpacking to at most documentEntryMaxBytes and all of them
// together to at most documentMaxBytes, whatever sizes the archive declares.
class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive in `bytes`, which must outlive it. On failure `error` says what is wrong
    // in words that follow the file's name ("is not a zip archive").
    bool open(QByteArrayView bytes, QString* error);
    bool contains(const QString& name) const;
    // The names of the entries, in the archive's order.
    QStringList names() const;
    // The size the entry `name` says it unpacks to, at most documentEntryMaxBytes; 0 when it
    // says none or there is no such entry. Only a hint: reading stops at the limits whatever it
    // says.
    qint64 declaredSize(const QString& name) const;
    // The unpacked bytes of the entry `name`. On failure `error` says what is wrong in words
    // that follow the file's name ("is damaged: ... is not a zip entry it holds").
    std::optional<QByteArray> read(const QString& name, QString* error);
    // Whether a read has failed on the limits (an entry or all of them unpacking to too much):
    // a reader then fails rather than passing the entry over.
    bool limitReached() const { return limitReached_; }

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> archive_;
    qint64 unpacked_ = 0; // what the entries read so far unpacked to
    bool limitReached_ = false;
};

#pragma once
#include <QByteArray>
#include <taglib/tiostream.h>

// A file TagLib reads and writes through a descriptor of ours, that tells whether any of its
// reads, writes or truncations failed: TagLib's own file stream writes through stdio and passes
// over a write that fails (a full disk), which would leave a file cut short reported as saved.
// A file without a name (made with O_TMPFILE) is tagged this way too.
class FdStream : public TagLib::IOStream {
public:
    // `fd` stays open and ours; `name` is only what name() tells.
    FdStream(int fd, QByteArray name) : fd_(fd), name_(std::move(name)) {}

    // The errno of the first operation that failed; 0 when none did.
    int error() const { return error_; }

    TagLib::FileName name() const override { return name_.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0,
                unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return false; }
    bool isOpen() const override { return true; }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return long(pos_); }
    long length() override;
    void truncate(long length) override;

private:
    bool readAt(qint64 at, char* data, qint64 size);
    bool writeAt(qint64 at, const char* data, qint64 size);
    // Moves the bytes from `from` to the end of the file to `to`, the file's end moving with
    // them.
    void moveTail(qint64 from, qint64 to);

    int fd_;
    QByteArray name_;
    qint64 pos_ = 0;
    int error_ = 0;
};

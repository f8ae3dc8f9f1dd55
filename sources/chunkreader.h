#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

// The open-file slot that the two text-file readers share. The chunked reader keeps its file open
// here between chunks; the file is only ever opened for reading.
class ChunkFile {
public:
    bool open(const QString& path, QString* error);
    bool isOpen() const { return file_.isOpen(); }
    qint64 size() const { return file_.size(); }
    void close() { file_.close(); }
    QFile& file() { return file_; }

private:
    QFile file_;
};

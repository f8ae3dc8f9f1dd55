/*
 * Points the shared slot at a new path, closing any previous file, and opens it read-only.
 */
#include "sources/chunkreader.h"

bool ChunkFile::open(const QString& path, QString* error) {
    file_.close();
    file_.setFileName(path);
    if (file_.open(QIODevice::ReadOnly)) return true;
    if (error) *error = file_.errorString();
    return false;
}

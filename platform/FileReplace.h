#pragma once
#include <QByteArray>
#include <QString>

// Files written by replacing them whole: the new content goes into a file of our own beside the
// old one, which takes its name by an atomic rename. The name is replaced, never followed: a
// symbolic link in its place is replaced by the file, and whatever it pointed to is untouched;
// a failure leaves the old file as it was.

// Whether `a` and `b` name one file (through links too): the same device and inode. False when
// either does not exist.
bool sameFile(const QString& a, const QString& b);

// Makes the folder `path` is to be in, with those above it; false with the reason when it
// cannot.
bool makeFolderOf(const QString& path, QString* error);

// A hidden name of our own beside `path` (".NAME.XXXXXXXX.part", XXXXXXXX random), which may be
// taken already.
QString partNameBeside(const QString& path);

// Makes a new, empty file of our own beside `path`, with a hidden name of its own
// (a part name as above), and gives its name; `fd`, when given, receives it open for reading and
// writing, holding a lock that tells removeStaleParts() its writer is still there (otherwise it
// is closed). Empty, with the reason in `error`, when it cannot be made.
QString newFileBeside(const QString& path, int* fd, QString* error);

// Moves `temporary`, made by newFileBeside(), to `path` once its content is on the disk; it is
// removed when that fails.
bool replaceWith(const QString& temporary, const QString& path, QString* error);

// Writes `bytes` as the whole content of the file `path`, replacing it as above.
bool replaceFileContent(const QString& path, const QByteArray& bytes, QString* error);

// Renames a file the program cannot read, so that it is kept rather than written over:
// "NAME.damaged", or "NAME.damaged.2" and on when that is taken. False when it cannot be renamed.
bool keepAside(const QString& path);

// Removes from `folder` the part files (named as partNameBeside() names them) whose writer is gone:
// a save ended by force (kill -9, a power cut) leaves its part behind. A part whose writer still
// holds its lock stays, as does anything else.
void removeStaleParts(const QString& folder);

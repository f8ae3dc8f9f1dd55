#pragma once
#include "platform/Fd.h"

#include <QByteArray>

// An anonymous in-memory file (close-on-exec) holding `data`, positioned at its start: a
// child's standard input, or a request handed to another process. Invalid (errno set) when it
// cannot be made. `name` is what /proc shows for it.
Fd memoryFile(const QByteArray& data, const char* name);

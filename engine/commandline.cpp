#include "engine/commandline.h"

namespace {
bool separates(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}
} // namespace

QStringList splitArguments(QStringView tail) {
    QStringList args;
    QString current;
    bool inArgument = false; // something, possibly an empty quoted stretch, has been seen
    bool quoted = false;
    for (QChar c : tail) {
        if (c == u'"') {
            quoted = !quoted;
            inArgument = true;
        } else if (!quoted && separates(c)) {
            if (inArgument) {
                args.append(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    if (inArgument) args.append(current);
    return args;
}

QStringList commandArguments(const QString& command, const QString& enginePath) {
    QStringView tail(command);
    if (!enginePath.isEmpty() && tail.startsWith(enginePath)) tail = tail.mid(enginePath.size());
    return splitArguments(tail);
}

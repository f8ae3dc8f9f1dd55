#pragma once
// The dialogs of a benchmark: messages go to standard error, nothing is ever asked, and the end
// of the program is the end of the benchmark.
#include "platform/Dialogs.h"

#include <cstdio>
#include <cstdlib>

struct QuietDialogs : Dialogs {
    void message(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&) override { return {}; }
    void setBusyPointer(bool) override {}
    void endProgram(int code) override { std::exit(code); }
};

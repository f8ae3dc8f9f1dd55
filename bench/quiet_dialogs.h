#pragma once
// The dialogs of a benchmark: messages go to standard error, the file dialog gives `chosen` (or
// nothing), nothing else is ever asked, and the end of the program is the end of the benchmark.
#include "platform/Dialogs.h"

#include <cstdio>
#include <cstdlib>

struct QuietDialogs : Dialogs {
    std::optional<QString> chosen;
    void message(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override {
        return chosen;
    }
    std::optional<int> choose(const QString&, const QStringList&, int) override {
        return std::nullopt;
    }
    std::optional<QString> saveFile(const QString&, const QString&, const QString&,
                                    SaveOption*) override {
        return {};
    }
    std::unique_ptr<ProgressBox> progress(const QString&, std::function<void()>) override {
        return {};
    }
    void setBusyPointer(bool) override {}
    void endProgram(int code) override { std::exit(code); }
};

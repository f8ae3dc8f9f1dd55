#pragma once
// Shared test support: the test main (a QApplication on the offscreen platform), boxes answered
// by script, the stand-in synthesizer's log, and a window started against that stand-in.
#include "app/velkoForm.h"
#include "engine/Fshellsub.h"
#include "platform/Dialogs.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

// Texts in failure messages, readable, with line breaks and tabs shown as escapes.
inline void PrintTo(const QString& s, std::ostream* os) {
    QString t = s;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'\r', QStringLiteral("\\r"));
    t.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
    *os << '"' << t.toStdString() << '"';
}

class ScriptedDialogs : public Dialogs {
public:
    void message(const QString& text) override { messages.append(text); }
    QString input(const QString& prompt, const QString& title, const QString& answer) override;
    std::optional<QString> openFile(const QString& filterName, const QString& pattern) override;
    void setBusyPointer(bool busy) override { busyHistory.append(busy); }
    void endProgram(int code) override {
        ended = true;
        endCode = code;
    }

    QStringList messages;
    // Input box: each call records (prompt, title, default) and takes the next answer.
    QList<QStringList> inputCalls;
    std::deque<QString> inputAnswers;
    // Open-file dialog: the next answer (nullopt = cancelled); cancelled when none is queued.
    QStringList openFileFilters;
    std::deque<std::optional<QString>> openFileAnswers;
    QList<bool> busyHistory;
    bool ended = false;
    int endCode = -1;
};

// The stand-in synthesizer.
namespace fake {
QString path();
// How long each start "speaks", in milliseconds.
void setSpeakMs(int ms);
// crash, stdin, flood (much output), or empty for normal.
void setMode(const char* mode);
// Every argument list received since the last clear, in order.
QList<QStringList> log();
void clearLog();
// Waits (serving events) until the log holds at least n entries; false on time-out.
bool waitForLog(int n, int timeoutMs = 20000);
} // namespace fake

// The processes whose parent is this one, running or not yet reaped.
QList<int> childProcesses();

// A started window whose synthesizer is the stand-in.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    std::unique_ptr<Fshellsub> shell;
    std::unique_ptr<velkoForm> form;
};

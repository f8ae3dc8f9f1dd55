#pragma once
// The fixture of the end-to-end tests: one X server for the whole test program, and for every
// test a fresh run folder, a fresh log of the stand-in synthesizer and a program started in them.
#include "driver.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Texts in failure messages: UTF-8, with every control character shown as an escape.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"';
    for (const char c : s.toUtf8()) {
        if (c == '\\' || c == '"')
            *os << '\\' << c;
        else if (c >= 0 && c < 0x20)
            *os << "\\x"
                << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
        else
            *os << c;
    }
    *os << '"';
}

inline const QString startTitle =
    QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch:50  speed:175");

// The phrase command line as the synthesizer receives it: voice, pitch, then the text.
inline Args phrase(const char* voice, const char* pitch, const QString& text) {
    return {QStringLiteral("-v"), QString::fromUtf8(voice), QStringLiteral("-p"),
            QString::fromUtf8(pitch), text};
}
// What the program says, in English and without waiting, as it ends and for each key typed
// into the file-name box.
inline Args englishEcho(const QString& text) {
    return {QStringLiteral("-v"), QStringLiteral("en"), text};
}
inline const Args bye = englishEcho(QStringLiteral("Bye"));

// The X server of this test program, or null with the reason in xSessionError().
XSession* xSession();
QString xSessionError();
// Where screenshots are kept after the run.
QString artifactDir();

class E2E : public ::testing::Test {
protected:
    void SetUp() override;
    // Ends the program and everything it started.
    void TearDown() override;

    // Moves this test to an X server of its own, started afresh: nothing owns the clipboard
    // there and nothing another test started runs there. Call before starting the program.
    bool useOwnServer();

    // Starts the program built with the stand-in synthesizer; every start of the stand-in
    // "speaks" for `speakMs` milliseconds.
    bool startVelko(int speakMs = 0);
    // Starts a program with the environment of this test.
    bool startProgram(Velko& velko, const QString& program);

    QList<Args> log() const { return readFakeLog(logPath()); }
    QString logPath() const { return tmp.filePath(QStringLiteral("fake.log")); }
    // Waits until the log holds at least `n` entries.
    bool waitForLog(qsizetype n, int timeoutMs = 15000) const;
    // Waits until no synthesizer of the program is at work (running or waiting to be reaped):
    // the reading or Speak[File] has ended, and the focus has gone back where it puts it.
    bool waitUntilSpoken(int timeoutMs = 15000) const;
    // Writes `bytes` to a file named `name` in the test's folder; its path, or empty on failure.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // Types `path` into the file-name box and waits until every key has been echoed.
    bool typeIntoFileNameBox(const QString& path);
    // Types `text` into Text1 (a line break with the Return key) and puts the caret at its start.
    void typeIntoText1(const QString& text);
    // From now on every piece the stand-in is asked to say is spoken until released (or stopped);
    // call before the program starts.
    void holdPieces();
    // Ends the held piece whose text is `text`.
    void release(const QString& text);

    QTemporaryDir tmp;
    QProcessEnvironment env;
    std::unique_ptr<Velko> app;

private:
    std::unique_ptr<XSession> ownServer_;
};

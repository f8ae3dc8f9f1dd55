#include "e2e.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
XSession* session = nullptr;
QString sessionError;
const QString runMark = QStringLiteral("VELKO_E2E_RUN");
} // namespace

XSession* xSession() {
    return session;
}

QString xSessionError() {
    return sessionError;
}

QString artifactDir() {
    return QStringLiteral(E2E_ARTIFACT_DIR);
}

void E2E::SetUp() {
    ASSERT_NE(xSession(), nullptr) << xSessionError().toStdString();
    ASSERT_TRUE(tmp.isValid());
    env = xSession()->env();
    // A run folder of its own holds this test's single-instance lock.
    const QString runDir = tmp.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runDir));
    QFile::setPermissions(runDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runDir);
    // Each test starts as a first start (the user's choices are kept under XDG_CONFIG_HOME), and
    // in English (the C locale's), whatever the language of the machine.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.remove(QStringLiteral("LANGUAGE"));
    // The places of the files read are kept in the test's own folder, never the user's.
    env.insert(QStringLiteral("XDG_STATE_HOME"), tmp.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("FAKE_ESPEAK_LOG"), logPath());
    env.insert(QStringLiteral("FAKE_ESPEAK_MS"), QStringLiteral("0"));
    env.remove(QStringLiteral("FAKE_ESPEAK_MODE"));
    // Every process of this test inherits the mark, so none outlives the test.
    env.insert(runMark, tmp.path());
}

void E2E::TearDown() {
    app.reset();
    endProcessesMarked(runMark, tmp.path());
    ownServer_.reset();
}

bool E2E::useOwnServer() {
    ownServer_ = std::make_unique<XSession>();
    QString error;
    const bool started = ownServer_->start(&error);
    EXPECT_TRUE(started) << error.toStdString();
    env.insert(QStringLiteral("DISPLAY"), ownServer_->display());
    return started;
}

bool E2E::startProgram(Velko& velko, const QString& program) {
    QString error;
    const bool started = velko.start(program, &error);
    EXPECT_TRUE(started) << program.toStdString() << ": " << error.toStdString();
    return started;
}

bool E2E::startVelko(int speakMs) {
    env.insert(QStringLiteral("FAKE_ESPEAK_MS"), QString::number(speakMs));
    app = std::make_unique<Velko>(env);
    return startProgram(*app, QStringLiteral(VELKO_E2E_PATH));
}

bool E2E::waitForLog(qsizetype n, int timeoutMs) const {
    return waitUntil([&] { return log().size() >= n; }, timeoutMs);
}

bool E2E::waitUntilSpoken(int timeoutMs) const {
    // "Bye" is started detached, echoes speak on their own; a synthesizer kept ready for the next
    // piece waits for its text and speaks nothing.
    const qint64 pid = app->process().pid();
    return waitUntil([&] { return busyChildrenOf(pid).isEmpty(); }, timeoutMs);
}

QString E2E::writeFile(const QString& name, const QByteArray& bytes) const {
    const QString path = tmp.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
}

bool E2E::typeIntoFileNameBox(const QString& path) {
    const qsizetype before = log().size();
    app->click(place::Text2);
    app->type(path);
    return waitForLog(before + path.size());
}

void E2E::typeIntoText1(const QString& text) {
    app->click(place::Text1);
    // xdotool types a line break as a key the box does not take for one: Return is pressed.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) app->key({QStringLiteral("Return")});
        if (!lines[i].isEmpty()) app->type(lines[i]);
    }
    app->key({QStringLiteral("ctrl+Home")});
}

void E2E::holdPieces() {
    const QString folder = tmp.filePath(QStringLiteral("hold"));
    ASSERT_TRUE(QDir().mkpath(folder));
    env.insert(QStringLiteral("FAKE_ESPEAK_HOLD"), folder);
}

void E2E::release(const QString& text) {
    QFile mark(tmp.filePath(QStringLiteral("hold/") + text));
    EXPECT_TRUE(mark.open(QIODevice::WriteOnly)) << text.toStdString();
}

int main(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    XSession x;
    if (x.start(&sessionError)) session = &x;
    const int result = RUN_ALL_TESTS();
    session = nullptr;
    return result;
}

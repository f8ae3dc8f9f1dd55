/*
 * Builds and tears down the window for each test: SetUp clears the fake engine and calls restart,
 * which loads a fresh window with its lock and settings under the test's temporary folder and
 * waits until it is the active window.
 */
#include "WindowSupport.h"

#include <QApplication>
#include <QFile>
#include <QTest>

void FormTest::SetUp() {
    fake::reset();
    restart({fake::path()});
}

void FormTest::restart(const QStringList& engineLocations) {
    // The driver goes before the form, and the form before the synthesizer is replaced, since each
    // is built on a reference to the one before it.
    ui.reset();
    form.reset();
    synth = std::make_unique<SynthDriver>();
    form = std::make_unique<velkoForm>(*synth, dialogs);
    ui = std::make_unique<FormDriver>(*form);
    StartupConfig config;
    config.engineLocations = engineLocations;
    config.lockPath = lockPath();
    config.settingsPath = settingsPath();
    ASSERT_TRUE(form->Form_Load(config));
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
}

QString FormTest::lockPath() const {
    return tmp.filePath(QStringLiteral("velko.lock"));
}

QString FormTest::settingsPath() const {
    // A folder of its own, away from the files the tests list.
    return tmp.filePath(QStringLiteral("settings/velko.conf"));
}

QString FormTest::fixture(const QString& name, const QByteArray& bytes) {
    const QString path = tmp.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

void FormTest::TearDown() {
    fake::hold(false);
    ui.reset();
    form.reset();
    synth.reset();
}

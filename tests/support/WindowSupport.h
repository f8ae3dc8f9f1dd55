#pragma once
// The tests of the window: a started window whose synthesizer is the stand-in, driven through
// FormDriver, on Qt's offscreen platform.
#include "CoreSupport.h"
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "engine/SynthDriver.h"

#include <QTemporaryDir>
#include <memory>

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Ends the window and starts another like the one of SetUp, against `engineLocations`.
    void restart(const QStringList& engineLocations);
    // The single-instance lock the window holds.
    QString lockPath() const;
    // The file the window keeps the user's choices in: new for each test, kept over a restart.
    QString settingsPath() const;
    // A file of the test's own holding `bytes`: its path.
    QString fixture(const QString& name, const QByteArray& bytes);

    QTemporaryDir tmp;
    ScriptedDialogs dialogs;
    std::unique_ptr<SynthDriver> synth;
    std::unique_ptr<velkoForm> form;
    std::unique_ptr<FormDriver> ui;
};

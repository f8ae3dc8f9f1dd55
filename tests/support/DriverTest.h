#pragma once
#include "CoreSupport.h"
#include "engine/SynthDriver.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A driver whose synthesizer is the stand-in, with what it told of starts that failed.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        synth = std::make_unique<SynthDriver>();
        QObject::connect(synth.get(), &SynthDriver::startFailed,
                         [this](const QString& error) { failures.append(error); });
    }
    void TearDown() override { fake::hold(false); }
    QStringList failures; // what startFailed told
    std::unique_ptr<SynthDriver> synth;
    QTemporaryDir tmp;
};

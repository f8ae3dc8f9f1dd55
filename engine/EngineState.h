#pragma once
#include <QString>
#include <array>

class FormLink;

// The state of the engine driver and the screen reader: one instance for the life of the program,
// touched only on the user-interface thread.
struct EngineState {
    QString enginePath; // full path of the synthesizer, fixed once found

    QString pitchValue; // settings as written on the command line ("50", " 60")
    QString speedValue;

    int stopFlag = 0; // 0 reading, 1 stop, 9 paused
    int readBusy = 0; // 1 while a reading is in progress

    int asideMode = 0; // 1: markup mode, or an aside in progress
    QString tagVoice;  // voice specification last chosen by a tag
    static constexpr int aliasSlots = 101;
    std::array<QString, aliasSlots> aliasNames;
    std::array<QString, aliasSlots> aliasVoices;

    static constexpr int langSlots = 51;
    std::array<QString, langSlots> langLabels;
    std::array<QString, langSlots> langCodes;

    FormLink* mainWindow = nullptr;

    QString searchText;
    qint64 bytesLeft = 0; // bytes of the chunked file not read yet
};

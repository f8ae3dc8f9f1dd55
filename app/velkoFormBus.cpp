#include "app/velkoForm.h"

#include "platform/ReadingBus.h"
#include "reader/OutsideRequests.h"

#include <utility>

void velkoForm::readFileGiven(const QString& path) {
    // The file is opened once the reading under way has ended: its end puts the caret back at the
    // top, which would lose the place File shows.
    if (afterReading([this, path] { readFileGiven(path); })) return;
    givenFile_ = path;
    fileReading_->open(path);
}

void velkoForm::connectGivenFile() {
    // Another file shown (File pressed meanwhile) is not read by itself.
    connect(fileReading_, &FileReading::fileNamed, this, [this](const QString& path) {
        if (path != givenFile_) givenFile_.clear();
    });
    // A document's first chunk comes later, from its reading. The reading starts once the
    // handlers of the chunk have drawn it.
    connect(fileReading_, &FileReading::chunkShown, this, [this] {
        if (givenFile_.isEmpty() ||
            std::exchange(givenFile_, QString()) != fileReading_->fileName())
            return;
        QMetaObject::invokeMethod(this, &velkoForm::speak_Click, Qt::QueuedConnection);
    });
    connect(fileReading_, &FileReading::failed, this, [this] { givenFile_.clear(); });
}

void velkoForm::serveBus(ReadingBus& bus) {
    connect(&bus, &ReadingBus::asked, this, &velkoForm::takeRequest);
    connect(&session_, &ReadingSession::stateChanged, &bus, [&bus](ReadingState state) {
        if (const std::optional<QString> told = stateForOthers(state)) bus.tellState(*told);
    });
}

void velkoForm::takeRequest(const ReadingRequest& request) {
    switch (request.kind) {
    case ReadingRequest::Kind::Speak:
        readGiven(request.argument);
        break;
    case ReadingRequest::Kind::Read:
        readFileGiven(request.argument);
        break;
    case ReadingRequest::Kind::Pause:
        pauseGiven();
        break;
    }
}

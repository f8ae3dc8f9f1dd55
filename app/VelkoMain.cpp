#include "app/Translator.h"
#include "app/velkoForm.h"
#include "engine/SynthDriver.h"
#include "platform/ExitSignals.h"
#include "platform/ReadingBus.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/QtDialogs.h"
#include "reader/OutsideRequests.h"
#include "reader/SavedSettings.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {
// How long a request waits for an instance that is starting to offer the service: a start on a
// loaded machine included.
constexpr int serviceWaitMs = 60000;

void printLine(std::FILE* to, const QString& text) {
    std::fputs(qPrintable(text + u'\n'), to);
}
} // namespace

int main(int argc, char** argv) {
    // Owned here, and destroyed through this owner when the program ends early (QtDialogs).
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELKO"));
    // The user's settings are kept under this name (~/.config/velko/velko.conf).
    QApplication::setOrganizationName(QStringLiteral("velko"));
    // The interface in the language of the system's locale (LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG), before the window sets its texts.
    installTranslator(QLocale::system());

    const VelkoCommandLine line =
        parseVelkoCommandLine(QApplication::arguments(), QDir::currentPath());
    const QString lockPath = SingleInstance::defaultLockPath();
    switch (line.action) {
    case VelkoCommandLine::Action::Help:
        std::fputs(qPrintable(line.text), stdout);
        return 0;
    case VelkoCommandLine::Action::Error:
        printLine(stderr, QStringLiteral("velko: ") + line.text);
        return 2;
    case VelkoCommandLine::Action::Request: {
        // Another instance holds the lock: it runs, or is starting and offers the service soon.
        const bool instanceRuns = [&] {
            SingleInstance probe(lockPath);
            return !probe.acquired() && probe.error().isEmpty();
        }();
        const HandOver handed = handOverReading(QDBusConnection::sessionBus(), line.request,
                                                instanceRuns, serviceWaitMs);
        if (handed.outcome == HandOver::Outcome::Delivered) return 0;
        if (handed.outcome == HandOver::Outcome::Failed) {
            printLine(stderr, QStringLiteral("velko: ") + handed.error);
            return 1;
        }
        // Nothing reads that a pause would stop: no window is started for it.
        if (line.request.kind == ReadingRequest::Kind::Pause) return 0;
        break;
    }
    case VelkoCommandLine::Action::Window:
        break;
    }

    QtDialogs dialogs;
    dialogs.setApplication(&app);
    SynthDriver driver;
    velkoForm form(driver, dialogs);
    dialogs.setParent(&form);

    StartupConfig config;
    config.engineLocations = QString::fromUtf8(VELKO_ENGINE_LOCATIONS).split(u';');
    config.lockPath = lockPath;
    config.settingsPath = SavedSettings::userFile();
    if (!form.Form_Load(config)) return 1;

    // Other programs hand text over through the session bus; without one, the window works alone.
    ReadingBus bus;
    form.serveBus(bus);
    if (QString error; !bus.offer(QDBusConnection::sessionBus(), &error))
        printLine(
            stderr,
            QStringLiteral("velko: %1: %2").arg(QString::fromLatin1(readingBusService), error));

    ExitSignals signals_;
    QObject::connect(&signals_, &ExitSignals::requested, &form, &velkoForm::Form_Terminate);
    form.show();
    // Started to do a request, this program does it itself once the window runs.
    if (line.action == VelkoCommandLine::Action::Request)
        QTimer::singleShot(0, &form,
                           [&form, request = line.request] { form.takeRequest(request); });
    return app->exec();
}

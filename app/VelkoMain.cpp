#include "app/Translator.h"
#include "app/velkoForm.h"
#include "engine/SynthDriver.h"
#include "platform/ExitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/widgets/QtDialogs.h"
#include "reader/SavedSettings.h"

#include <QApplication>
#include <QLocale>
#include <memory>

int main(int argc, char** argv) {
    // Owned here, and destroyed through this owner when the program ends early (QtDialogs).
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELKO"));
    // The user's settings are kept under this name (~/.config/velko/velko.conf).
    QApplication::setOrganizationName(QStringLiteral("velko"));
    // The interface in the language of the system's locale (LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG), before the window sets its texts.
    installTranslator(QLocale::system());
    QtDialogs dialogs;
    dialogs.setApplication(&app);
    SynthDriver driver;
    velkoForm form(driver, dialogs);
    dialogs.setParent(&form);

    StartupConfig config;
    config.engineLocations = QString::fromUtf8(VELKO_ENGINE_LOCATIONS).split(u';');
    config.lockPath = SingleInstance::defaultLockPath();
    config.settingsPath = SavedSettings::userFile();
    if (!form.Form_Load(config)) return 1;

    ExitSignals signals_;
    QObject::connect(&signals_, &ExitSignals::requested, &form, &velkoForm::Form_Terminate);
    form.show();
    return app->exec();
}

#include "app/Translator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace {
// The translation installed last; a translator takes itself out of the application as it goes.
std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

bool install(const QLocale& locale) {
    auto translator = std::make_unique<QTranslator>();
    // velko_eo.qm, velko_en.qm, ... among the program's resources.
    if (!translator->load(locale, QStringLiteral("velko"), QStringLiteral("_"),
                          QStringLiteral(":/i18n")))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}
} // namespace

bool installTranslator(const QLocale& locale) {
    removeTranslator();
    if (install(locale)) return true;
    // The program's own texts are notes in several languages (a Japanese message, voice names
    // misspelt): every other locale, C and POSIX among them, gets the English translation.
    install(QLocale(QLocale::English, QLocale::UnitedStates));
    return false;
}

void removeTranslator() {
    installed().reset();
}

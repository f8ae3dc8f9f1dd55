#include "reader/SavedSettings.h"

#include "engine/LanguageTable.h"
#include "engine/SpeechSettings.h"
#include "platform/FileReplace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString voiceKey = QStringLiteral("speech/voice");
const QString pitchKey = QStringLiteral("speech/pitch");
const QString speedKey = QStringLiteral("speech/speed");
const QString followWordsKey = QStringLiteral("speech/followWords");
const QString screenReaderKey = QStringLiteral("access/screenReader");
const QString globalKeyKey = QStringLiteral("desktop/globalKey");
const QString keepInTrayKey = QStringLiteral("desktop/keepInTray");
const QString useNames[] = {QStringLiteral("automatic"), QStringLiteral("on"),
                            QStringLiteral("off")};

// How long the choices are still before they are written.
constexpr int quietMs = 500;
} // namespace

std::optional<int> keptWholeNumber(const QVariant& value, int min, int max) {
    bool ok = false;
    qlonglong n = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        n = value.toLongLong(&ok);
        break;
    case QMetaType::QString:
        n = value.toString().toLongLong(&ok, 10);
        break;
    default:
        return std::nullopt;
    }
    if (!ok || n < min || n > max) return std::nullopt;
    return int(n);
}

std::optional<bool> keptFlag(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

std::optional<int> keptLanguageRow(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString code = value.toString();
    const LanguageTable& table = languageTable();
    for (int row = 0; row < languageCount; ++row)
        if (table.langCodes[size_t(row)] == code) return row;
    return std::nullopt;
}

std::optional<ScreenReaderUse> keptScreenReaderUse(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    for (int i = 0; i < 3; ++i)
        if (value.toString() == useNames[i]) return ScreenReaderUse(i);
    return std::nullopt;
}

SavedSettings::SavedSettings(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    // Only an ordinary file is read: a FIFO in its place would block.
    if (QFileInfo(path_).isFile()) {
        const QSettings file(path_, QSettings::IniFormat);
        for (const QString& key : {voiceKey, pitchKey, speedKey, followWordsKey, screenReaderKey,
                                   globalKeyKey, keepInTrayKey})
            if (file.contains(key)) values_.insert(key, file.value(key));
        // Kept aside now: Qt keeps what it read of a file, and does not read it again (nor tell
        // of its damage) while the file is unchanged.
        if (file.status() != QSettings::NoError) keepAside(path_);
    }
    writeSoon_.setSingleShot(true);
    writeSoon_.setInterval(quietMs);
    connect(&writeSoon_, &QTimer::timeout, this, &SavedSettings::flush);
}

SavedSettings::~SavedSettings() {
    flush();
}

QString SavedSettings::userFile() {
    // The native format's name on Linux, velko.conf, holds the same INI text.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QCoreApplication::organizationName(), QStringLiteral("velko"))
        .fileName();
}

std::optional<int> SavedSettings::languageRow() const {
    return keptLanguageRow(values_.value(voiceKey));
}

std::optional<int> SavedSettings::pitch() const {
    return keptWholeNumber(values_.value(pitchKey), pitchMin, pitchMax);
}

std::optional<int> SavedSettings::speed() const {
    return keptWholeNumber(values_.value(speedKey), speedMin, speedMax);
}

std::optional<bool> SavedSettings::followWords() const {
    return keptFlag(values_.value(followWordsKey));
}

void SavedSettings::setFollowWords(bool on) {
    keep(followWordsKey, on);
}

std::optional<ScreenReaderUse> SavedSettings::screenReaderUse() const {
    return keptScreenReaderUse(values_.value(screenReaderKey));
}

void SavedSettings::setScreenReaderUse(ScreenReaderUse use) {
    keep(screenReaderKey, useNames[int(use)]);
}

std::optional<QString> SavedSettings::globalKey() const {
    const QVariant value = values_.value(globalKeyKey);
    // A list or a number is damage, not a key.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

void SavedSettings::setGlobalKey(const QString& portableText) {
    keep(globalKeyKey, portableText);
}

std::optional<bool> SavedSettings::keepInTray() const {
    return keptFlag(values_.value(keepInTrayKey));
}

void SavedSettings::setKeepInTray(bool on) {
    keep(keepInTrayKey, on);
}

void SavedSettings::setLanguageRow(int row) {
    if (row < 0 || row >= languageCount) return;
    // The voice code, not the row: it means the same voice whatever the menu's order.
    keep(voiceKey, languageTable().langCodes[size_t(row)]);
}

void SavedSettings::setPitch(int value) {
    keep(pitchKey, value);
}

void SavedSettings::setSpeed(int value) {
    keep(speedKey, value);
}

void SavedSettings::keep(const QString& key, const QVariant& value) {
    values_.insert(key, value);
    pending_.insert(key, value);
    writeSoon_.start();
}

void SavedSettings::flush() {
    writeSoon_.stop();
    if (pending_.isEmpty()) return;
    // Whatever the file holds now stays (another window may have written since), under the
    // changes made here. A file that cannot be read is kept aside rather than written over.
    QVariantMap all;
    const QFileInfo old(path_);
    if (old.isFile()) {
        const QSettings file(path_, QSettings::IniFormat);
        if (file.status() == QSettings::NoError) {
            for (const QString& key : file.allKeys())
                if (!key.isEmpty()) all.insert(key, file.value(key));
        } else {
            keepAside(path_);
        }
    } else if (old.isSymLink() || (old.exists() && !old.isDir())) {
        keepAside(path_);
    }
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        all.insert(it.key(), it.value());
    // Written into a file of our own beside it, which then replaces it: never through a link.
    QString reason;
    if (!makeFolderOf(path_, &reason)) return failed(reason);
    const QString temporary = newFileBeside(path_, nullptr, &reason);
    if (temporary.isEmpty()) return failed(reason);
    {
        QSettings file(temporary, QSettings::IniFormat);
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            file.setValue(it.key(), it.value());
        file.sync();
        if (file.status() != QSettings::NoError) {
            QFile::remove(temporary);
            return failed(
                QCoreApplication::translate("SavedSettings", "%1 cannot be written").arg(path_));
        }
    }
    if (!replaceWith(temporary, path_, &reason)) return failed(reason);
    lastError_.clear();
    pending_.clear();
}

void SavedSettings::failed(const QString& reason) {
    lastError_ = reason;
    if (!std::exchange(failureTold_, true)) emit cannotWrite(reason);
}

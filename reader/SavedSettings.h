#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <optional>

// How a kept value is read back. Each gives nothing for a value it cannot take whole, so that a
// damaged settings file leaves the default in place of what is damaged, and only there.
// A whole number within [min, max]: an integer, or a text of decimal digits with an optional
// sign; not a fraction, a list or a number too large to hold.
std::optional<int> keptWholeNumber(const QVariant& value, int min, int max);
// A yes-or-no: a bool, or the text "true" or "false" (any case), as the file writes a bool.
std::optional<bool> keptFlag(const QVariant& value);
// Whether a screen reader is in use: found out by the program, or said by the user.
enum class ScreenReaderUse { Automatic, On, Off };
// One of "automatic", "on" and "off", exactly.
std::optional<ScreenReaderUse> keptScreenReaderUse(const QVariant& value);
// A voice: the row of the language table (0 to 34) whose voice code the text is, exactly.
std::optional<int> keptLanguageRow(const QVariant& value);

// The user's choices, kept from one start of the program to the next in a settings file (INI):
// the voice chosen from the language menu, the pitch and the speed. What the file holds is read
// once, when this is made. A choice is written a moment after the last change (a bar sends a
// change for every step it moves, and each write of the file waits for the disk), by flush(), and
// when this goes. A file that cannot be read or written keeps nothing: the program works the same
// without it (lastError() tells why a write failed). A write replaces the file whole (a file of
// our own beside it, renamed over it: never written through a link), keeps the keys the file
// holds then, and keeps a file it cannot read aside (".damaged") rather than writing over it.
// Another choice (a yes-or-no such as following each word) is one key more, read through the
// kept* functions above and written through keep().
class SavedSettings : public QObject {
    Q_OBJECT
public:
    // The choices kept in the file at `path`.
    explicit SavedSettings(const QString& path, QObject* parent = nullptr);
    ~SavedSettings() override;

    // The user's own file: velko.conf in the folder of the application's organization among
    // the user's settings ($XDG_CONFIG_HOME/velko/velko.conf, ~/.config by default).
    static QString userFile();
    const QString& path() const { return path_; }

    // Each choice as kept; nothing when none was kept or what was kept is damaged, and the
    // program's start-up default stands.
    std::optional<int> languageRow() const;
    std::optional<int> pitch() const;
    std::optional<int> speed() const;
    // Whether each word is followed as it is heard.
    std::optional<bool> followWords() const;
    std::optional<ScreenReaderUse> screenReaderUse() const;
    // The key that reads the selection of any program, as QKeySequence's portable text
    // ("Ctrl+Alt+S"); an empty text when the user chose no key.
    std::optional<QString> globalKey() const;
    // Whether closing the window keeps the program in the tray.
    std::optional<bool> keepInTray() const;

    // A choice the user made: read back at once, written to the file soon.
    void setLanguageRow(int row);
    void setPitch(int value);
    void setSpeed(int value);
    void setFollowWords(bool on);
    void setScreenReaderUse(ScreenReaderUse use);
    void setGlobalKey(const QString& portableText);
    void setKeepInTray(bool on);

    // Writes every change still waiting, now (the program ends without running destructors).
    void flush();
    // True while a change waits to be written.
    bool pending() const { return !pending_.isEmpty(); }
    // Why the last write failed; empty when it succeeded.
    const QString& lastError() const { return lastError_; }

signals:
    // A write failed (a read-only settings folder, a full disk): told once, the first time,
    // with the reason, so that choices that will not be kept are not passed over in silence.
    void cannotWrite(const QString& reason);

private:
    void failed(const QString& reason);
    void keep(const QString& key, const QVariant& value);

    QString path_;
    QVariantMap values_;  // as read, with every change since
    QVariantMap pending_; // the changes not written yet
    QString lastError_;
    bool failureTold_ = false;
    QTimer writeSoon_;
};

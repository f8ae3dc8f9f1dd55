#pragma once
#include "reader/PieceCursor.h"

#include <QObject>
#include <QStringList>

// The reader's stop state: a reading goes on only while it is Reading. After Stop the caret goes
// to the top; after Paused it stays where Pause put it.
enum class StopFlag : int { Reading = 0, Stop = 1, Paused = 9 };

// Where a reading stands. A reading runs in Reading, and goes on to its end unless asked to stop
// (Stopping) or to pause (Pausing) before its next unit; it ends in Idle (read to the end, or
// never begun), Stopped or Paused.
enum class ReadingState { Idle, Reading, Pausing, Stopping, Paused, Stopped };

// How the unit being read is shown in the text: selected, as the reader always has; or marked
// without touching the selection and the caret, so that a screen reader does not announce every
// unit over the reading.
enum class UnitShown { Selection, Mark };

// One reading session: the voice and its label, the pitch and speed, what the markup reader
// keeps, the options of the likeliest next piece, and where the reading stands. No widgets: the
// window shows what it announces and asks it for what to do.
class ReadingSession : public QObject {
    Q_OBJECT
public:
    // English, pitch "50" and speed "175", as every start begins.
    explicit ReadingSession(QObject* parent = nullptr);

    // --- voice, pitch and speed ---
    const QString& voiceCode() const { return voicing_.voice; }
    const QString& voiceLabel() const { return voiceLabel_; }
    const SpeechSettings& settings() const { return voicing_.settings; }
    // The language table's row `row` (0 to 34): its label and its voice code.
    void chooseLanguage(int row);
    // The voice a file's name asks for (a name like story_eo.txt), when it is a row of the table
    // other than the first; false, and nothing changed, when it asks for none.
    bool takeVoiceFromFileName(const QString& path);
    // The voice a document's language asks for ("eo", "pt-PT", "de-AT" as "de", "en-GB" as
    // "en"), looked for in every row of the table, the first included: unlike a name, a
    // document's "en" asks for English. False, and nothing changed, when it is none of the
    // table's.
    bool takeVoiceFromLanguage(const QString& language);
    // Chooses the voice of a document that has been read: the one its file's name asks for,
    // else its language's, else the voice stays. Returns what the status line says of it once,
    // naming the voice that reads: when the document names no language (and the name none), or
    // names one that has no voice. Empty when the name or the language chose the voice.
    QString takeDocumentVoice(const QString& path, const QString& language);
    // A bar's value, written as the bars write it: sign-padded (" 60").
    void setPitch(int value);
    void setSpeed(int value);
    // Settings given as text ("40", "200"), as velko-export is given them.
    void setSettings(const SpeechSettings& settings);
    // The window's title for these settings, in the user's language (the voice's label
    // translated; voiceLabel() stays the table's own).
    QString title() const;

    // --- what the pieces are made with ---
    // The live voicing of the reading: markup tags write its voice.
    Voicing& voicing() { return voicing_; }
    MarkupState& markup() { return voicing_.markup; }
    // The options of the piece likeliest to be spoken next, for a synthesizer made ready ahead
    // of it: after a piece, that piece's; after a change of voice, pitch or speed, those of plain
    // text in the new settings.
    const QStringList& likelyOptions() const { return likely_; }

    // --- the reading ---
    ReadingState state() const { return state_; }
    // The one place where the state changes; stateChanged() follows when it did.
    void setState(ReadingState state);
    bool readBusy() const;
    StopFlag stopFlag() const;
    // A piece is about to be spoken: the command box shows it, and it is the likeliest next.
    void announcePiece(const SynthCommand& command);
    struct Range {
        int start = 0;
        int length = 0;
    };
    // What the user had selected when the reading began (an empty length when nothing was): during
    // a reading the selection may be the unit being read.
    Range userSelection;
    // The unit being read (or last read).
    Range currentUnit;
    UnitShown unitShown = UnitShown::Selection;
    // Why the last reading stopped because its sound could not be played; empty otherwise.
    QString soundLost;

signals:
    // The voice, pitch or speed changed (not by a markup tag): the title and the synthesizer
    // made ready follow.
    void settingsChanged();
    void stateChanged(ReadingState state);
    void pieceStarted(const SynthCommand& command);
    void likelyOptionsChanged(const QStringList& options);

private:
    void settingsMoved();

    Voicing voicing_;
    QString voiceLabel_;
    QStringList likely_;
    ReadingState state_ = ReadingState::Idle;
};

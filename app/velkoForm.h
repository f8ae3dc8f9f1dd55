#pragma once
#include "engine/SpeechExport.h"
#include "platform/Dialogs.h"
#include "platform/ProgressPace.h"
#include "platform/widgets/WidgetTextViews.h"
#include "reader/FileReading.h"
#include "reader/ReadingSession.h"
#include "reader/SavedSettings.h"
#include "reader/ScreenReader.h"

#include <QElapsedTimer>
#include <QKeyCombination>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class Announcer;
class Dialogs;
class ScreenReaderWatch;
class BookSave;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class ReadingBus;
struct ReadingRequest;
class SingleInstance;
class SoundPlayer;
class SoundServerWatch;
class GlobalKey;
class PortalShortcut;
class QSystemTrayIcon;
class SynthDriver;
class SynthWorkers;
class WordFollower;

struct StartupConfig {
    QStringList engineLocations; // synthesizer install locations, tried in order
    QString lockPath;            // the single-instance lock
    // The file the user's voice, pitch and speed are kept in from one start to the next
    // (SavedSettings::userFile() for the program); empty: nothing is kept.
    QString settingsPath;
};

// The program's one window. It holds the controls and wires them to the logic below it; every
// handler is thin and calls one action routine.
class velkoForm : public QMainWindow {
    Q_OBJECT
public:
    velkoForm(SynthDriver& driver, Dialogs& dialogs, QWidget* parent = nullptr);
    ~velkoForm() override;

    // Start-up; false when the program is to end (second instance, no synthesizer).
    bool Form_Load(const StartupConfig& config);
    // The window torn down by any path but the exit sequence: runs the exit sequence.
    void Form_Terminate();

    // The reading the window shows and drives.
    ReadingSession& session() { return session_; }

    // Text handed over from outside the window (another program's selection, a command): put
    // into the box as Paste puts it and read from the top; a reading under way ends first.
    void readGiven(const QString& text);
    // Pauses the reading under way, if any.
    void pauseGiven();
    // A file handed over from outside: opened as File opens it (a reading under way ends first),
    // and read from where File puts the caret once its text is shown.
    void readFileGiven(const QString& path);
    // Does what another program asked for through `bus`, and tells it how the reading stands.
    void serveBus(ReadingBus& bus);
    void takeRequest(const ReadingRequest& request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The tests drive the window through this, as a user would.
    friend class FormDriver;

    void buildControls();
    void buildMenus();
    // Names and descriptions for assistive technology, shortcuts, Enter on buttons.
    void buildAccess();
    // The status line, the checked voice and what follows the reading's state.
    void buildStatus();
    // The reading as a screen reader's user needs it: the unit marked rather than selected (so
    // that the screen reader does not read it over the reading), no key echo of the program's
    // own (the screen reader echoes keys), unless the user chose otherwise in the menu.
    void applyScreenReaderMode();
    bool screenReaderMode() const;
    bool keyEcho() const;
    // Shows a short text in the status line, which a screen reader speaks.
    void announce(const QString& text);
    void readingStateChanged(ReadingState state);
    // Word mode as the menu item has it, once no reading is under way (the one under way goes on
    // as it began); on only where the library speaks as the synthesizer in use.
    void applyFollowWords();

    // --- start-up, exit and settings ---
    void owari_Click();
    void Command1_Click();
    void gengo_Click(int Index);
    void HScrollP_Change();
    void HScrollS_Change();
    void TTLsettei();
    // The voice, pitch and speed kept from the last start, each set as its choice sets it.
    void restoreSettings();

    // --- screen reader ---
    void speak_Click();
    void Command6_Click();

    // --- command box ---
    void Text4_KeyPress(int KeyAscii);

    // --- paste ---
    void pst_Click();
    void pasteText();
    void Text1_KeyDown(int KeyCode, int Shift);
    void Text1_MouseDown(int Button, int Shift, int X, int Y);
    void clipFix(TextView& box);
    bool clipFixW(TextView& box);
    bool clipFixA(TextView& box);

    // --- chunked file reader ---
    void Command5_Click();
    void CommandNxt_Click();
    void haltReading();
    void readFL2(ChunkWanted kbn);
    // Draws what the file read announces: its name, a chunk, the rest of a document, a failure.
    void connectFileReading();
    void fileNamed(const QString& path);
    void chunkShown(const ShownChunk& chunk);
    void fileReadingFailed(FileReading::Failure failure, const QString& message);

    // --- documents, their chapters, and where each file's reading stands ---
    void chapters_Click();
    void fromStart_Click();
    // Says that the reading goes on from a kept place.
    void announceContinued(const ReadingPlace& place);

    // --- file-name box, line reader, whole-file speaking ---
    void Text2_KeyPress(int KeyAscii);
    void Text2_KeyDown(int KeyCode, int Shift);
    void mesSpeak2(const QString& a, const QString& v);
    void readflSB();
    void flspeak_Click();

    // --- search ---
    void kenfk_Click(int Index);

    // --- saving the speech as a sound file ---
    void saveSpeech_Click();
    // The document's speech as a file a chapter, in a folder named after the file chosen.
    void saveChapters_Click();

    // --- pronunciation rules ---
    // Reads the user's rules (beside the settings file) into the session.
    void loadRules(const QString& settingsPath);
    void pronunciation_Click();
    // Starts `save` (a child of the window) and shows its progress, or says why it cannot start.
    void startSave(BookSave* save, const QString& shownName);
    void speechSaved(SpeechExport::Outcome outcome, const QString& error);
    void cancelSave();

    SynthDriver& driver_;
    Dialogs& dialogs_;

    // --- controls ---
    QPlainTextEdit* mainText_ = nullptr;
    QPushButton* pasteButton_ = nullptr;
    QPushButton* speakButton_ = nullptr;
    QPushButton* fileButton_ = nullptr;
    QLineEdit* fileNameBox_ = nullptr;
    QPushButton* speakFileButton_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QLineEdit* sizeBox_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QLineEdit* commandBox_ = nullptr;
    QScrollBar* pitchBar_ = nullptr;
    QScrollBar* speedBar_ = nullptr;
    QLabel* pitchLabel_ = nullptr;
    QLabel* speedLabel_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QLineEdit* bytesLeftBox_ = nullptr;
    QAction* exitMenuEntry_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QList<QAction*> languageItems_;
    QMenu* searchMenu_ = nullptr;
    QList<QAction*> searchItems_;
    QMenu* audioMenu_ = nullptr;
    QAction* saveSpeechItem_ = nullptr;
    QAction* saveChaptersItem_ = nullptr;
    QAction* pronunciationItem_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* chaptersItem_ = nullptr;
    QAction* fromStartItem_ = nullptr;
    QMenu* screenReaderMenu_ = nullptr;
    QList<QAction*> screenReaderItems_; // in ScreenReaderUse's order
    QAction* keyEchoItem_ = nullptr;
    QAction* followWordsItem_ = nullptr;
    QActionGroup* languageGroup_ = nullptr;
    Announcer* statusLine_ = nullptr;

    // The text boxes as the logic reads them: every line break as CR LF.
    std::unique_ptr<PlainTextView> mainView_;
    std::unique_ptr<LineTextView> fileNameView_, sizeView_, commandView_, bytesLeftView_;

    // --- what the window keeps ---
    QString searchText_;
    // The file read with File or the file-name box, its document, and the places kept.
    FileReading* fileReading_ = nullptr;

    // Whether a screen reader is in use, as the user chose (kept between runs), automatic being
    // as the desktop says; whether the program echoes keys (unset: only without a screen reader).
    ScreenReaderWatch* screenReaderWatch_ = nullptr;
    ScreenReaderUse screenReaderUse_ = ScreenReaderUse::Automatic;
    std::optional<bool> keyEchoChoice_;
    ReadingState lastState_ = ReadingState::Idle;
    bool statusShowsReading_ = false; // until something else is announced

    // The reading: the voice, settings and markup it is made with, and where it stands.
    ReadingSession session_;
    std::unique_ptr<ScreenReader> reader_;
    // Word mode, made when first turned on: the library's voice processes, the sound, and what
    // plays the pieces through them (in this order, so that it goes first).
    std::unique_ptr<SynthWorkers> workers_;
    std::unique_ptr<SoundPlayer> player_;
    std::unique_ptr<WordFollower> follower_;
    // Whether the sound server answers, for the espeak-ng VELKO is built with; none for another.
    std::unique_ptr<SoundServerWatch> soundWatch_;
    std::unique_ptr<SingleInstance> instance_;
    // The user's choices kept for the next start; none when the start-up named no file.
    std::unique_ptr<SavedSettings> saved_;
    // The save in progress, if any (a child of the window), and its progress box.
    QPointer<BookSave> saving_;
    QString savePath_;
    ProgressPace savePace_; // when the save's progress is said
    QElapsedTimer saveClock_;
    bool saveIsSelection_ = false; // the save holds the user's selection alone
    // The word the search selected last: a selection the user did not make.
    std::optional<ReadingSession::Range> foundSelection_;
    std::unique_ptr<ProgressBox> saveProgress_;
    // The user's pronunciation rules file, and what was wrong with it when read; empty when
    // nothing is kept.
    QString rulesPath_;
    QStringList rulesProblems_;
    // When a reading is under way: ends it, and has `then` done once it has ended (of several
    // requests made meanwhile, the last); false, with nothing done, when none is.
    bool afterReading(std::function<void()> then);
    void waitForIdle();
    // What was handed over while a reading was under way: done once that reading has ended.
    std::function<void()> pendingGiven_;
    bool givenWaits_ = false;
    // A file handed over is read once its text is shown: its path until then.
    void connectGivenFile();
    QString givenFile_;

    // --- reading from anywhere: the global key and the tray (velkoFormDesktop.cpp) ---
    void buildDesktop();
    // The kept key (Ctrl+Alt+S at first) and tray choice, after the settings are read.
    void restoreDesktop();
    // Grabs the chosen key; a key another program holds is said once, when it is refused.
    void applyGlobalKey();
    void globalKeyPressed();
    // Reads the selection of any program (the clipboard's text when nothing is selected).
    void readSelection();
    void globalKey_Click();
    void showFromTray();
    // Whether closing hides the window in the tray rather than ending the program.
    bool closeHidesInTray() const;
    GlobalKey* globalKey_ = nullptr;      // only on X11
    PortalShortcut* portalKey_ = nullptr; // only on Wayland, through the desktop portal
    // How the desktop answered the key asked of it (a PortalShortcut::Outcome).
    void portalKeyAnswered(int outcome);
    bool portalKeyBound_ = false;
    std::optional<QKeyCombination> globalKeyChoice_;
    QAction* globalKeyItem_ = nullptr;
    QAction* keepInTrayItem_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QList<QAction*> trayItems_; // read the selection, pause, show, exit
};

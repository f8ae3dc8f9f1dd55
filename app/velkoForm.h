#pragma once
#include "app/settings.h"
#include "engine/PhraseSpeaker.h"
#include "engine/SpeechExport.h"
#include "engine/SpeechSettings.h"
#include "platform/Dialogs.h"
#include "platform/WidgetTextViews.h"
#include "reader/ScreenReader.h"
#include "reader/markup.h"
#include "sources/filereaders.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <memory>

class Dialogs;
class SpeechSave;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class SingleInstance;
class SynthDriver;

struct StartupConfig {
    QStringList engineLocations; // synthesizer install locations, tried in order
    QString lockPath;            // the single-instance lock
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

    // --- start-up, exit and settings ---
    void owari_Click();
    void Command1_Click();
    void gengo_Click(int Index);
    void HScrollP_Change();
    void HScrollS_Change();
    void TTLsettei();
    // Makes a synthesizer ready for the next piece with the settings as they now are.
    void prepareSynthesizer();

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
    void readFL2(int kbn);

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
    void speechSaved(SpeechExport::Outcome outcome, const QString& error);
    void cancelSave();

    SynthDriver& driver_;
    Dialogs& dialogs_;

    // --- controls ---
    QPlainTextEdit* mainText = nullptr;
    QPushButton* pasteButton = nullptr;
    QPushButton* speakButton = nullptr;
    QPushButton* fileButton = nullptr;
    QLineEdit* fileNameBox = nullptr;
    QPushButton* speakFileButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* exitButton = nullptr;
    QLineEdit* sizeBox = nullptr;
    QLabel* sizeLabel = nullptr;
    QLineEdit* commandBox = nullptr;
    QScrollBar* pitchBar = nullptr;
    QScrollBar* speedBar = nullptr;
    QLabel* pitchLabel = nullptr;
    QLabel* speedLabel = nullptr;
    QPushButton* nextButton = nullptr;
    QLineEdit* bytesLeftBox = nullptr;
    QAction* exitMenuEntry = nullptr;
    QMenu* languageMenu = nullptr;
    QList<QAction*> languageItems;
    QMenu* searchMenu = nullptr;
    QList<QAction*> searchItems;
    QMenu* audioMenu = nullptr;
    QAction* saveSpeechItem = nullptr;

    // The text boxes as the logic reads them: every line break as CR LF.
    std::unique_ptr<PlainTextView> mainView;
    std::unique_ptr<LineTextView> fileNameView, sizeView, commandView, bytesLeftView;

    // --- what the program keeps ---
    QString voiceCode;  // the current voice, passed after "-v"
    QString voiceLabel; // the current language as the title shows it
    QString fileName;   // the current text file
    SpeechSettings speech;
    LanguageTable languages;
    MarkupState markup;
    QString searchText;
    FileSlot files;

    std::unique_ptr<PhraseSpeaker> phrases;
    std::unique_ptr<ScreenReader> reader;
    std::unique_ptr<SingleInstance> instance_;
    // The save in progress, if any (a child of the window), and its progress box.
    QPointer<SpeechSave> saving_;
    std::unique_ptr<ProgressBox> saveProgress_;
};

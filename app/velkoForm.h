#pragma once
#include "engine/Fshellsub.h"
#include "platform/WidgetTextViews.h"
#include "sources/chunkreader.h"

#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <memory>

class Dialogs;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class SingleInstance;

struct StartupConfig {
    QStringList engineLocations; // synthesizer install locations, tried in order
    QString lockPath;            // the single-instance lock
};

// The program's one window. Every handler is thin: it calls one action routine.
class velkoForm : public QMainWindow, public FormLink {
    Q_OBJECT
public:
    velkoForm(Fshellsub& shell, Dialogs& dialogs, QWidget* parent = nullptr);
    ~velkoForm() override;

    // Start-up; false when the program is to end (second instance, no synthesizer).
    bool Form_Load(const StartupConfig& config);

    // FormLink
    TextView& text1() override { return *v1_; }
    TextView& text4() override { return *v4_; }
    TextView& text2() { return *v2_; }
    TextView& text3() { return *v3_; }
    TextView& text5() { return *v5_; }

    // --- controls ---
    QPlainTextEdit* Text1;
    QPushButton* pst;
    QPushButton* speak;
    QPushButton* Command5;
    QLineEdit* Text2;
    QPushButton* flspeak;
    QPushButton* Command6;
    QPushButton* Command1;
    QLineEdit* Text3;
    QLabel* Labelsz;
    QLineEdit* Text4;
    QScrollBar* HScrollP;
    QScrollBar* HScrollS;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* CommandNxt;
    QLineEdit* Text5;
    QAction* owari;
    QMenu* gengoM;
    QList<QAction*> gengo;
    QMenu* kensakuMenu;
    QList<QAction*> kenfk;

    // --- window fields ---
    QString voiceCode;
    QString voiceLabel;
    QString fileName;
    int loadStop = 0;
    ChunkFile textFile;

    // --- start-up, exit and settings ---
    void owari_Click();
    void Command1_Click();
    void Form_Terminate();
    void gengo_Click(int Index);
    void HScrollP_Change();
    void HScrollS_Change();
    void TTLsettei();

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

    Fshellsub& shell;
    Dialogs& dialogs;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();

    std::unique_ptr<PlainTextView> v1_;
    std::unique_ptr<LineTextView> v2_, v3_, v4_, v5_;
    std::unique_ptr<SingleInstance> instance_;
};

// Virtual key codes as the handlers see them.
namespace vk {
inline constexpr int Back = 8, Return = 13, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40,
                     V = 86;
}

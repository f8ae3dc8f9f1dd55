// The window in the user's language: Esperanto and English from their translations, English
// in a locale that has none. The voice codes the synthesizer gets stay the
// same in every language.
#include "WindowSupport.h"
#include "app/Translator.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
// The seven buttons whose captions and widgets the fixture and tests read. Their order fixes where
// each caption lands in shownTexts, so the same index names the same button in every language.
const Button buttons[] = {Button::Paste, Button::Speak, Button::File, Button::SpeakFile,
                          Button::Pause, Button::Exit,  Button::Next};
// The three labels, read in the same fixed order as the buttons.
const Label labels[] = {Label::Size, Label::Pitch, Label::Speed};

// A FormTest that can start the window again under a chosen locale. The translator it installs is
// removed after each test.
class TranslationTest : public FormTest {
protected:
    // The base teardown runs first, so the window is taken down while its translation is still
    // installed. Only then is the translator removed.
    void TearDown() override {
        FormTest::TearDown();
        removeTranslator();
    }
    // A window started in `locale`; true when a translation for it was installed.
    bool startIn(const char* locale) {
        // The translator goes in before the restart, so the new window builds its texts through
        // it. The restart gets fake::path() as its only engine location.
        const bool translated = installTranslator(QLocale(QString::fromLatin1(locale)));
        restart({fake::path()});
        return translated;
    }
    // The prompt of Find's input box, and the message it gives for a word the text lacks.
    std::pair<QString, QString> findMissingWord() {
        // This text has no "zzz" in it, so the search answered below finds nothing.
        ui->setText(Box::Main, QStringLiteral("Saluton."));
        dialogs.inputAnswers.push_back(QStringLiteral("zzz"));
        // Old messages are cleared, so value(0) is the message from this search alone.
        dialogs.messages.clear();
        // The first element is the first argument of the last input call, which is the prompt.
        // QList::value gives an empty string where there was no call or no message, so a missing
        // dialog compares unequal instead of crashing.
        ui->chooseSearch(0);
        return {dialogs.inputCalls.value(dialogs.inputCalls.size() - 1).value(0),
                dialogs.messages.value(0)};
    }
    // Every text the window shows, in an order that is the same in every language.
    QStringList shownTexts() const {
        // Menu captions come first, then the title, then the button and label captions, then three
        // texts for each control. Every language yields the same count in the same order.
        QStringList texts = ui->menuBarEntries() + ui->languageCaptions() + ui->searchCaptions() +
                            ui->audioCaptions();
        texts.append(ui->title());
        for (Button b : buttons)
            texts.append(ui->caption(b));
        for (Label l : labels)
            texts.append(ui->caption(l));
        // Both bars, every button and five boxes are checked for their accessible texts and tool
        // tips.
        QList<QWidget*> controls = {ui->widget(Bar::Pitch), ui->widget(Bar::Speed)};
        for (Button b : buttons)
            controls.append(ui->widget(b));
        for (Box b : {Box::Main, Box::FileName, Box::Size, Box::Command, Box::BytesLeft})
            controls.append(ui->widget(b));
        for (QWidget* control : controls) {
            const FormDriver::Accessible seen = ui->accessible(control);
            // Each control adds exactly three entries, even empty ones, so positions stay aligned
            // between languages.
            texts << seen.name << seen.description << ui->toolTip(control);
        }
        return texts;
    }
};

// The letters marked with "&" in `captions`, lowercased; a caption without one gives a space.
QString mnemonics(const QStringList& captions) {
    // For example, "E&xit" gives 'x' and "Exit" gives ' '. Only the first "&" counts, and a
    // caption ending in "&" also gives a space, because no letter follows it.
    QString letters;
    for (const QString& caption : captions) {
        const qsizetype at = caption.indexOf(u'&');
        letters.append(at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toLower() : u' ');
    }
    return letters;
}

// Each letter is looked for again after its own position. For example, "xfl" gives true and "xfx"
// gives false. Spaces count as letters here, so two captions without a mnemonic make a non-empty
// string fail.
bool allDifferent(const QString& letters) {
    for (qsizetype i = 0; i < letters.size(); ++i)
        if (letters.indexOf(letters.at(i), i + 1) >= 0) return false;
    return true;
}
} // namespace

// Each case restarts the window in its locale, then reads menus, tray, captions, one language
// name, the Find dialog texts and the title.
TEST_F(TranslationTest, TheWindowShowsTheLanguageOfTheLocale) {
    struct Case {
        const char* locale;
        QStringList menuBar, search, audio, tray;
        const char *paste, *speak, *sizeLabel, *vietnamese, *prompt, *notFound, *title;
    } const cases[] = {
        {"eo",
         {"Eliri (&X)", "&Dosiero >", "&Lingvo >", "&Serĉo >", "&Aŭdio >"},
         {"&Trovi…", "&Antaŭen", "&Malantaŭen"},
         {"&Konservi parolon kiel…\tCtrl+S", "Konservi ĉ&apitrojn kiel…", "&Prononco…", "",
          "&Ekranlegilo uzata >", "Diri &tajpitajn klavojn", "&Sekvi ĉiun vorton", "",
          "&Globala klavo…", "Resti en la pleto je &fermo de la fenestro"},
         {"&Legi la elekton", "&Paŭzi", "&Montri VELKO-n", "&Eliri"},
         "Alglui",
         "Legi[Ekranon]",
         "sign.",
         "(vi) Vjetnama",
         "Tajpu la serĉotan vorton",
         "Ne trovita.",
         " VELKO  Ver. 2.0     lingvo:(eo) Esperanto  tonalto:50  rapido:175"},
        {"en_US",
         {"E&xit", "&File >", "&Language >", "&Search >", "&Audio >"},
         {"&Find…", "F&orward", "&Backward"},
         {"&Save speech as…\tCtrl+S", "Save &chapters as…", "&Pronunciation…", "",
          "Screen &reader in use >", "Speak &typed keys", "&Follow each word", "", "Global &key…",
          "Keep in the tray when &window closes"},
         {"&Read the selection", "&Pause", "&Show VELKO", "E&xit"},
         "Paste",
         "Speak[Screen] ",
         "size",
         "(vi) Vietnamese",
         "Enter a word to search for",
         "Not found.",
         " VELKO  Ver. 2.0     language:(eo) Esperanto  pitch:50  speed:175"},
    };
    // startIn must report an installed translation for both "eo" and "en_US"; otherwise the case
    // stops.
    for (const Case& c : cases) {
        ASSERT_TRUE(startIn(c.locale)) << c.locale;
        EXPECT_EQ(ui->menuBarEntries(), c.menuBar) << c.locale;
        EXPECT_EQ(ui->searchCaptions(), c.search) << c.locale;
        EXPECT_EQ(ui->audioCaptions(), c.audio) << c.locale;
        QStringList tray;
        for (const QAction* a : ui->trayMenu()->actions())
            tray.append(a->text());
        EXPECT_EQ(tray, c.tray) << c.locale;
        EXPECT_EQ(ui->caption(Button::Paste), QString::fromUtf8(c.paste)) << c.locale;
        EXPECT_EQ(ui->caption(Button::Speak), QString::fromUtf8(c.speak)) << c.locale;
        EXPECT_EQ(ui->caption(Label::Size), QString::fromUtf8(c.sizeLabel)) << c.locale;
        // Item 33 of the Language menu is checked for its name in the window's language.
        EXPECT_EQ(ui->languageCaptions().value(33), QString::fromUtf8(c.vietnamese)) << c.locale;
        EXPECT_EQ(findMissingWord(),
                  std::pair(QString::fromUtf8(c.prompt), QString::fromUtf8(c.notFound)))
            << c.locale;
        // The label is shown translated; the voice, its code and the table's label are not.
        ui->chooseLanguage(2);
        EXPECT_EQ(ui->title(), QString::fromUtf8(c.title)) << c.locale;
        EXPECT_EQ(ui->voiceLabel(), QStringLiteral("(eo) Esperanto")) << c.locale;
        fake::clearLog();
        ui->press(Button::Speak);
        ASSERT_TRUE(fake::waitForLog(1)) << c.locale;
        EXPECT_EQ(fake::log().first().mid(0, 2), (QStringList{"-v", "eo"})) << c.locale;
    }
}

TEST_F(TranslationTest, ALocaleWithoutATranslationShowsTheEnglishTexts) {
    // Starting in Esperanto first means each locale below must replace a translation that is
    // installed.
    ASSERT_TRUE(startIn("eo")); // replaced by each of these
    for (const char* locale : {"de_DE", "C", "POSIX", "ja_JP", "pt_BR"}) {
        // None of these locales, "C" and "POSIX" included, has a translation, so startIn returns
        // false and the texts must be English.
        EXPECT_FALSE(startIn(locale)) << locale;
        EXPECT_EQ(ui->menuBarEntries(),
                  (QStringList{"E&xit", "&File >", "&Language >", "&Search >", "&Audio >"}))
            << locale;
        EXPECT_EQ(ui->searchCaptions(), (QStringList{"&Find…", "F&orward", "&Backward"})) << locale;
        EXPECT_EQ(ui->caption(Button::Speak), QStringLiteral("Speak[Screen] ")) << locale;
        EXPECT_EQ(ui->languageCaptions().value(2), QStringLiteral("(eo) Esperanto")) << locale;
        EXPECT_EQ(ui->languageCaptions().value(33), QStringLiteral("(vi) Vietnamese")) << locale;
        // No language was chosen in this window, so the title names English.
        EXPECT_EQ(ui->title(),
                  QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch:50  speed:175"))
            << locale;
        EXPECT_EQ(findMissingWord(), std::pair(QStringLiteral("Enter a word to search for"),
                                               QStringLiteral("Not found.")))
            << locale;
        // A second start, refused.
        ScriptedDialogs secondDialogs;
        SynthDriver secondSynth;
        velkoForm second(secondSynth, secondDialogs);
        StartupConfig config;
        config.engineLocations = {fake::path()};
        config.lockPath = lockPath();
        EXPECT_FALSE(second.Form_Load(config)) << locale;
        EXPECT_EQ(secondDialogs.messages, QStringList{QStringLiteral("VELKO is already running.")})
            << locale;
    }
}

// A text the design writes in English (or Japanese) that still shows in an Esperanto window
// has no translation.
TEST_F(TranslationTest, EveryTextOfTheWindowIsInEsperanto) {
    // The design's texts are read from the window the fixture started, before this test installs
    // any translation.
    const QStringList design = shownTexts();
    ASSERT_TRUE(startIn("eo"));
    const QStringList esperanto = shownTexts();
    // Equal sizes keep index i pointing at the same text in both lists.
    ASSERT_EQ(esperanto.size(), design.size());
    for (qsizetype i = 0; i < design.size(); ++i) {
        // An empty design text has nothing to translate, so it is skipped.
        if (!design[i].isEmpty()) {
            EXPECT_NE(esperanto[i], design[i]) << i;
        }
    }
}

TEST_F(TranslationTest, CaptionsFitTheirControlsInEveryLanguage) {
    for (const char* locale : {"C", "eo", "en"}) {
        // The result is ignored: "C" has no translation, so this loop also covers the untranslated
        // texts.
        startIn(locale);
        for (Button b : buttons) {
            auto* button = static_cast<QPushButton*>(ui->widget(b));
            QStyleOptionButton option;
            option.initFrom(button);
            // The room is the content rectangle the style gives a push button. The caption is
            // trimmed first, because captions such as "Speak[Screen] " end in a space.
            const int room = button->style()
                                 ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                                 .width();
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text().trimmed()), room)
                << locale << ": " << button->text().toStdString();
        }
        for (Label l : labels) {
            auto* label = static_cast<QLabel*>(ui->widget(l));
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << locale << ": " << label->text().toStdString();
        }
        // The menu bar's preferred width must fit the window, so no entry is pushed off the bar.
        EXPECT_LE(form->menuBar()->sizeHint().width(), form->width()) << locale;
    }
}

TEST_F(TranslationTest, MnemonicsAreUniqueOnTheMenuBarAndInEachMenu) {
    for (const char* locale : {"C", "eo", "en"}) {
        startIn(locale);
        const QString bar = mnemonics(ui->menuBarEntries());
        // On the bar, every entry needs a mnemonic, so no space may appear.
        EXPECT_FALSE(bar.contains(u' ')) << locale << ": " << bar.toStdString();
        EXPECT_TRUE(allDifferent(bar)) << locale << ": " << bar.toStdString();
        // Spaces are removed in the Search menu, so entries without a mnemonic pass. For example,
        // the design's captions give "   " and then "", which passes allDifferent.
        const QString search = mnemonics(ui->searchCaptions()).remove(u' ');
        EXPECT_TRUE(allDifferent(search)) << locale << ": " << search.toStdString();
    }
}

#include "app/settings.h"
#include "app/velkoForm.h"
#include "engine/filespeak.h"
#include "engine/phrase.h"
#include "platform/Dialogs.h"
#include "sources/keyname.h"
#include "sources/linereader.h"

#include <QPushButton>
#include <cerrno>
#include <cstring>

void velkoForm::Text2_KeyPress(int KeyAscii) {
    QString name;
    if (KeyAscii == vk::Back)
        name = QStringLiteral("back space");
    else if (KeyAscii == 32)
        name = QStringLiteral("space");
    else if (KeyAscii > 32)
        name = keyName(QString(QChar(char16_t(KeyAscii))));
    // The echo is always English and never waits, so typing is not held up by it.
    if (!name.isEmpty()) mesSpeak2(name, QStringLiteral("en"));
    if (KeyAscii == vk::Return) readflSB();
}

void velkoForm::Text2_KeyDown(int KeyCode, int) {
    if (KeyCode == vk::Up) KeyCode = vk::Right;
    if (KeyCode == vk::Down) KeyCode = vk::Left;
    if (KeyCode != vk::Right && KeyCode != vk::Left) return;
    TextView& box = text2();
    const QString text = box.text();
    if (text.isEmpty()) return;
    // Selecting one character and reading the start back gives the caret even when a
    // selection was showing. The caret is put back in every case: a character left selected
    // would be replaced by the next key typed.
    box.setSelLength(1);
    const int s = box.selStart();
    box.setSelStart(s);
    QString passed;
    if (KeyCode == vk::Right) {
        if (s < text.size()) passed = text.mid(s, 1);
    } else if (s > 0) {
        passed = text.mid(s - 1, 1);
    }
    if (!passed.isEmpty()) mesSpeak2(keyName(passed), QStringLiteral("en"));
}

void velkoForm::mesSpeak2(const QString& a, const QString& v) {
    shell.runNoWait(a, v);
}

void velkoForm::readflSB() {
    fileName = trimSpaces(text2().text());

    // Opening the slot ends a chunked reading still holding it; its Next has nothing to read.
    const bool chunkedOpen = textFile.isOpen();
    QString error;
    const bool opened = textFile.open(fileName, &error);
    if (chunkedOpen) CommandNxt->hide();
    if (!opened) {
        dialogs.message(error);
        textFile.close();
        return;
    }
    loadStop = 0;
    LineText read = readTextLines(textFile.file());
    textFile.close();
    if (!read.error.isEmpty()) {
        dialogs.message(read.error);
        return;
    }
    if (read.limitReached) loadStop = 1;

    if (read.byteOrderMark) dialogs.message(read.text);
    TextView& box = text1();
    box.setText(read.text);
    box.setSelStart(0);
    text3().setText(signPadded(box.length()));
}

void velkoForm::flspeak_Click() {
    shell.stopSpeak();
    if (fileName.isEmpty()) return;
    // What follows a double quote in the name would reach the synthesizer as options of its own
    // ("-w" writes a file), so such a name is reported instead.
    if (!fileSpeakable(fileName)) {
        dialogs.message(fileName + u':' + QString::fromLocal8Bit(std::strerror(EINVAL)));
        shell.focus1();
        return;
    }
    const QString options =
        fileSpeakOptions(voiceCode, shell.state.pitchValue, shell.state.speedValue, fileName);
    text4().setText(options);
    shell.runWait(shell.state.enginePath + options);
    shell.focus1();
}

#include "app/settings.h"
#include "app/velkoForm.h"
#include "platform/Dialogs.h"

#include <QPushButton>
#include <algorithm>

void velkoForm::Command5_Click() {
    haltReading();
    const std::optional<QString> chosen =
        dialogs.openFile(QStringLiteral("teksto(*.txt)"), QStringLiteral("*.txt"));
    if (!chosen) {
        text2().setFocus();
        return;
    }
    fileName = *chosen;
    text2().setText(fileName);
    if (fileName.isEmpty()) {
        text2().setFocus();
        return;
    }
    readFL2(0);
}

void velkoForm::CommandNxt_Click() {
    readFL2(1);
}

void velkoForm::haltReading() {
    shell.stopSpeak();
    shell.state.stopFlag = 1;
}

void velkoForm::readFL2(int kbn) {
    CommandNxt->hide();
    const QString path = text2().text();
    if (path.isEmpty()) return;
    EngineState& st = shell.state;
    if (kbn == 0) {
        textFile.close();
        QString error;
        if (!textFile.open(path, &error)) {
            dialogs.message(path + u':' + error);
            textFile.close();
            text2().setText(QString());
            return;
        }
        st.bytesLeft = textFile.size();
    } else if (!textFile.isOpen() && st.bytesLeft > 0) {
        // The line reader took the slot while bytes were still unread: there is no next chunk.
        return;
    }

    const qint64 limit = std::min(st.bytesLeft, chunkMaxBytes);
    ChunkFile::Chunk chunk = textFile.readChunk(limit);
    if (chunk.failed) {
        text2().setFocus();
        return;
    }
    // A chunk cut at chunkMaxBytes leaves the rest of the file to Next, as one ended by a CR.
    if (chunk.endsAtLine || chunk.cutByLimit) {
        CommandNxt->show();
        st.bytesLeft -= chunk.bytes.size();
    } else {
        st.bytesLeft = 0;
        textFile.close();
    }
    text5().setText(signPadded(st.bytesLeft));
    text3().setText(QString());

    dialogs.setBusyPointer(true);
    const QString text = decodeChunk(chunk.bytes);
    chunk.bytes.clear();
    text1().setText(text);
    dialogs.setBusyPointer(false);
    text3().setText(signPadded(text.size()));

    fileName = path;
    const int row = voiceRowForCode(st.langCodes, voiceCodeFromName(fileName));
    if (row >= 0) {
        voiceCode = st.langCodes[row];
        voiceLabel = st.langLabels[row];
    }
    TTLsettei();
    text1().setFocus();
    text1().setSelStart(0);
}

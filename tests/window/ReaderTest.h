#pragma once
// The fixture of the reading's window tests: every start of the synthesizer is kept with what the
// main box showed at that moment, and a test may act while a piece is spoken.
#include "WindowSupport.h"

#include <functional>

namespace {
const QString crlf = QStringLiteral("\r\n");
const QChar paragraph = QChar::ParagraphSeparator; // a line break as the box selects it

// One start of the synthesizer, and what the main box showed at that moment.
struct Heard {
    Launch launch;    // the arguments it got, and its input
    QStringList args; // its options, the text it was handed last
    int selStart = -1;
    int selLength = -1;
    QString selected; // the box's own selected text
    bool focus = false;
    QStringList marked; // what the box shows marked beside its selection

    QString text() const { return launchText(launch); }
};

class ReaderTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        if (HasFatalFailure()) return;
        QObject::connect(synth.get(), &SynthDriver::processStarted, form.get(),
                         [this](const Launch& launch) {
                             Heard h;
                             h.launch = launch;
                             h.args = launch.args;
                             if (launch.input) {
                                 h.args.removeAll(QStringLiteral("--stdin"));
                                 h.args.append(launchText(launch));
                             }
                             h.selStart = ui->view(Box::Main).selStart();
                             h.selLength = ui->view(Box::Main).selLength();
                             h.selected = ui->mainSelectedText();
                             h.focus = ui->hasFocus(Box::Main);
                             h.marked = ui->markedTexts();
                             heard.append(h);
                             // Acts while the piece is spoken, as a user would.
                             if (whileSpoken) whileSpoken(h);
                         });
    }

    void setText(const QString& text) { ui->setText(Box::Main, text); }
    void press(Button button) { ui->press(button); }
    QStringList texts() const {
        QStringList out;
        for (const Heard& h : heard)
            out.append(h.text());
        return out;
    }
    void setMarkupState() {
        MarkupState& m = ui->markup();
        m.aliasNames[0] = QStringLiteral("a");
        m.aliasVoices[0] = QStringLiteral("eo");
        m.asideMode = AsideMode::OwnPitch;
    }
    bool markupStateKept() const {
        const MarkupState& m = ui->markup();
        return m.aliasNames[0] == u"a" && m.aliasVoices[0] == u"eo" &&
               m.asideMode == AsideMode::OwnPitch;
    }
    bool markupStateReset() const {
        const MarkupState& m = ui->markup();
        for (int k = 0; k < MarkupState::aliasSlots; ++k)
            if (!m.aliasNames[k].isEmpty() || !m.aliasVoices[k].isEmpty()) return false;
        return m.asideMode == AsideMode::Plain;
    }

    QList<Heard> heard;
    std::function<void(const Heard&)> whileSpoken;
};
} // namespace

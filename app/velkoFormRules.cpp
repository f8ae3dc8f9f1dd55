#include "app/PronunciationDialog.h"
#include "app/velkoForm.h"

#include "engine/Phrase.h"
#include "engine/SynthDriver.h"
#include "reader/RulesFile.h"

#include <QFileInfo>

void velkoForm::loadRules(const QString& settingsPath) {
    rulesPath_ = rulesFileBeside(settingsPath);
    QString error;
    const RulesRead read = readRulesFile(rulesPath_, &error);
    rulesProblems_ = read.problems;
    if (!error.isEmpty()) rulesProblems_.prepend(error);
    session_.voicing().rules = std::make_shared<const PronunciationRules>(read.rules);
}

void velkoForm::pronunciation_Click() {
    const std::shared_ptr<const PronunciationRules> rules = session_.voicing().rules;
    // Try: the example as the voice reads it, then through the rule alone, each as a piece of a
    // reading in the voice of the rule (the reading's voice for a rule for every voice).
    auto tryRule = [this](const QString& example, const PronunciationRule& rule) {
        const QString voice = rule.voice.isEmpty() ? session_.voiceCode() : rule.voice;
        const PronunciationRules alone({rule});
        const TextRewrite rewrite = [&](const QString& text, QList<SpokenSpan>* replaced) {
            return alone.apply(text, voice, replaced);
        };
        for (const TextRewrite& how : {TextRewrite(), rewrite})
            if (const std::optional<SynthCommand> c =
                    phraseCommand(example, voice, AsideMode::Plain, session_.settings(), how))
                driver_.runWait(*c);
    };
    auto* dialog =
        new PronunciationDialog(rules ? rules->rules() : QList<PronunciationRule>(),
                                std::exchange(rulesProblems_, {}), dialogs_, tryRule, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The next piece is made with the new rules; a reading goes on with them.
        session_.voicing().rules = std::make_shared<const PronunciationRules>(dialog->rules());
        QString error;
        if (!rulesPath_.isEmpty() && !writeRulesFile(rulesPath_, dialog->rules(), &error))
            dialogs_.message(error);
    });
    dialog->open();
}

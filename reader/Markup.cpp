#include "reader/Markup.h"

#include "engine/CommandLine.h"
#include "engine/SynthCommand.h"

namespace {
const QString header = QStringLiteral("#VELKO#");

bool beginsWithHeader(const QString& s) {
    if (s.size() < header.size()) return false;
    for (qsizetype i = 0; i < header.size(); ++i)
        if (s[i].toUpper() != header[i]) return false;
    return true;
}

// A voice specification without the options that would make the synthesizer write a file, as
// the command box would show what is left. Unchanged when it holds none.
QString withoutWriting(const QString& spec) {
    const QStringList args = splitArguments(withoutStrayQuote(spec));
    const QStringList kept = withoutFileWriting(args);
    return kept == args ? spec : joinArguments(kept);
}

// A tag with "=" defines an alias (the first definition of a name stays); a longer tag names a
// voice; a tag of at most one character uses an alias. Only voice tags and found aliases change
// tagVoice. A voice never keeps an option that would make the synthesizer write a file.
void applyTag(MarkupState& st, const QString& tag) {
    if (const qsizetype eq = tag.indexOf(u'='); eq >= 0) {
        const QString name = tag.left(eq);
        for (int k = 0; k < MarkupState::aliasSlots; ++k) {
            // An empty name matches the first free slot, so it is never stored.
            if (st.aliasNames[k] == name) return;
            if (st.aliasNames[k].isEmpty()) {
                st.aliasNames[k] = name;
                st.aliasVoices[k] = withoutWriting(tag.mid(eq + 1));
                return;
            }
        }
        return;
    }
    if (tag.size() >= 2) {
        st.tagVoice = withoutWriting(tag);
        return;
    }
    for (int k = 0; k < MarkupState::aliasSlots; ++k) {
        if (st.aliasNames[k] == tag) {
            st.tagVoice = st.aliasVoices[k];
            return;
        }
        if (st.aliasNames[k].isEmpty()) return;
    }
}

// Position of the first of the two characters in `s`, or -1.
qsizetype firstOf(const QString& s, QChar a, QChar b) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] == a || s[i] == b) return i;
    return -1;
}
} // namespace

void tagSpeak(MarkupState& st, const QString& unit, QString& voice, const Speaker& speak) {
    QString s = trimSpaces(unit);
    if (beginsWithHeader(s)) {
        st.asideMode = AsideMode::OwnPitch;
        s.remove(0, header.size());
    }
    if (st.asideMode == AsideMode::Plain) {
        asideSpeak(st, unit, voice, speak);
        return;
    }
    while (!s.isEmpty()) {
        const qsizetype open = s.indexOf(u"<<");
        if (open < 0) {
            speak(s, voice);
            return;
        }
        speak(s.left(open), voice);
        s.remove(0, open + 2);
        // A "<<" without its ">>" is dropped; the text after it is spoken as it stands.
        if (const qsizetype close = s.indexOf(u">>"); close >= 0) {
            const QString tag = s.left(close);
            s.remove(0, close + 2);
            applyTag(st, tag);
            voice = st.tagVoice;
        }
    }
}

void asideSpeak(MarkupState& st, const QString& unit, QString& voice, const Speaker& speak) {
    QString s = unit;
    while (!s.isEmpty()) {
        const qsizetype open = firstOf(s, u'(', u'<');
        if (open < 0) {
            speak(s, voice);
            return;
        }
        if (open > 0) speak(s.left(open), voice);
        // The aside carries its own pitch, so the window's is left out while it is spoken.
        st.asideMode = AsideMode::OwnPitch;
        s.remove(0, open + 1);
        const qsizetype close = firstOf(s, u')', u'>');
        if (close < 0) {
            speak(s, voice + QStringLiteral(" -p 30"));
            return;
        }
        speak(s.left(close + 1), voice + QStringLiteral(" -p 30"));
        s.remove(0, close + 1);
        st.asideMode = AsideMode::Plain;
    }
}

void MarkupState::reset() {
    asideMode = AsideMode::Plain;
    for (QString& name : aliasNames)
        name.clear();
    for (QString& v : aliasVoices)
        v.clear();
}

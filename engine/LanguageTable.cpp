/*
 * Holds the language menu's 35 rows as untranslated caption and label pairs, and builds from them,
 * once, the table of labels and voice codes. QT_TRANSLATE_NOOP only marks each text for the
 * translation tools, so each row keeps its text as written here. shownLanguageText translates a
 * text on demand, while fillLanguageTable cuts codes from the label as written, so a translation
 * never reaches a voice code.
 */
#include "engine/LanguageTable.h"

#include <QCoreApplication>

// Each row is {caption, label}, with the menu text first. The array's size is languageCount, which
// must stay below langSlots (51) so that the empty end row still fits in the table.
const LanguageRow languageRows[languageCount] = {
    {QT_TRANSLATE_NOOP("LanguageTable", "(en) English"),
     QT_TRANSLATE_NOOP("LanguageTable", "(en) English")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(en-us) American Englis"),
     QT_TRANSLATE_NOOP("LanguageTable", "(en-us) American English")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(eo) Esperanato"),
     QT_TRANSLATE_NOOP("LanguageTable", "(eo) Esperanto")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(af) Afrikaans"),
     QT_TRANSLATE_NOOP("LanguageTable", "(af) Afrikaans")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(bs) Bosnian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(bs) Bosnian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(ca) Catalan:"),
     QT_TRANSLATE_NOOP("LanguageTable", "(ca) Catalan")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(zh) Chinese(PinYin)"),
     QT_TRANSLATE_NOOP("LanguageTable", "(zh) Chinese(PinYin)")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(hr) Croatian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(hr) Croatian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(cs) Czech"),
     QT_TRANSLATE_NOOP("LanguageTable", "(cs) Czech")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(nl) Dutch"),
     QT_TRANSLATE_NOOP("LanguageTable", "(nl) Dutch")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(fi) Finnish"),
     QT_TRANSLATE_NOOP("LanguageTable", "(fi) Finnish")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(fr) French"),
     QT_TRANSLATE_NOOP("LanguageTable", "(fr) French")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(de) German"),
     QT_TRANSLATE_NOOP("LanguageTable", "(de) German")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(hu) Hungarian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(hu) Hungarian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(is) Icelandic"),
     QT_TRANSLATE_NOOP("LanguageTable", "(is) Icelandic")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(id) Indonesian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(id) Indonesian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(it)Italian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(it) Italian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(ku) Kurdish"),
     QT_TRANSLATE_NOOP("LanguageTable", "(ku) Kurdish")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(la) Latin"),
     QT_TRANSLATE_NOOP("LanguageTable", "(la) Latin")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(lv) Latvia"),
     QT_TRANSLATE_NOOP("LanguageTable", "(lv) Latvian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(jbo) Lojban"),
     QT_TRANSLATE_NOOP("LanguageTable", "(jbo) Lojban")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(no) Norwegian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(no) Norwegian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(pl) Polish"),
     QT_TRANSLATE_NOOP("LanguageTable", "(pl) Polish")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(pt) Portuguese - Brazil"),
     QT_TRANSLATE_NOOP("LanguageTable", "(pt) Portuguese - Brazil")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(pt-pt) Portuguese - European"),
     QT_TRANSLATE_NOOP("LanguageTable", "(pt-pt) Portuguese - European")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(ro) Romanian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(ro) Romanian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(sr) Serbian"),
     QT_TRANSLATE_NOOP("LanguageTable", "(sr) Serbian")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(sk) Slovak"),
     QT_TRANSLATE_NOOP("LanguageTable", "(sk) Slovak")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(es) Spanish"),
     QT_TRANSLATE_NOOP("LanguageTable", "(es) Spanish")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(es-la) Spanish - Latin America"),
     QT_TRANSLATE_NOOP("LanguageTable", "(es-la) Spanish - Latin America")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(sv) Swedish"),
     QT_TRANSLATE_NOOP("LanguageTable", "(sv) Swedish")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(sw) Swahili"),
     QT_TRANSLATE_NOOP("LanguageTable", "(sw) Swahili")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(tr) Turkish"),
     QT_TRANSLATE_NOOP("LanguageTable", "(tr) Turkish")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(vi) Viatnamese"),
     QT_TRANSLATE_NOOP("LanguageTable", "(vi) Viatnamese")},
    {QT_TRANSLATE_NOOP("LanguageTable", "(cy) Welsh"),
     QT_TRANSLATE_NOOP("LanguageTable", "(cy) Welsh")},
};

void fillLanguageTable(LanguageTable& table) {
    for (int i = 0; i < languageCount; ++i)
        table.langLabels[i] = QString::fromUtf8(languageRows[i].label);
    // Row 35 is cleared so that the scan below stops there; rows 36 to 50 keep their default empty
    // strings.
    table.langLabels[languageCount].clear();
    int row = 0;
    // The loop relies on every one of the 35 labels being non-empty; an empty label would end the
    // table early.
    while (!table.langLabels[row].isEmpty()) {
        const QString& label = table.langLabels[row];
        // For "(en-us) American English", indexOf('(') is 0, so part is "en-us) American English",
        // and cutting it at ')' (index 5) gives "en-us". Without a '(', indexOf gives -1, so part
        // is the whole label; without a ')', left(-1) keeps all of part.
        const QString part = label.mid(label.indexOf(u'(') + 1);
        table.langCodes[row] = part.left(part.indexOf(u')'));
        ++row;
    }
    // The end row's code is cleared too, so both columns end at the same row.
    table.langCodes[row].clear();
}

const LanguageTable& languageTable() {
    // A function-local static is initialized once, on the first call, and C++ makes that
    // initialization thread-safe; every later call returns the same table.
    static const LanguageTable table = [] {
        LanguageTable t;
        fillLanguageTable(t);
        return t;
    }();
    return table;
}

QString shownLanguageText(const char* text) {
    // languageContext must match the context named in each QT_TRANSLATE_NOOP above, or no
    // translation is found.
    return QCoreApplication::translate(languageContext, text);
}

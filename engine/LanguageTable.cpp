#include "engine/LanguageTable.h"

const LanguageRow languageRows[languageCount] = {
    {"(en) English", "(en) English"},
    {"(en-us) American Englis", "(en-us) American English"},
    {"(eo) Esperanato", "(eo) Esperanto"},
    {"(af) Afrikaans", "(af) Afrikaans"},
    {"(bs) Bosnian", "(bs) Bosnian"},
    {"(ca) Catalan:", "(ca) Catalan"},
    {"(zh) Chinese(PinYin)", "(zh) Chinese(PinYin)"},
    {"(hr) Croatian", "(hr) Croatian"},
    {"(cs) Czech", "(cs) Czech"},
    {"(nl) Dutch", "(nl) Dutch"},
    {"(fi) Finnish", "(fi) Finnish"},
    {"(fr) French", "(fr) French"},
    {"(de) German", "(de) German"},
    {"(hu) Hungarian", "(hu) Hungarian"},
    {"(is) Icelandic", "(is) Icelandic"},
    {"(id) Indonesian", "(id) Indonesian"},
    {"(it)Italian", "(it) Italian"},
    {"(ku) Kurdish", "(ku) Kurdish"},
    {"(la) Latin", "(la) Latin"},
    {"(lv) Latvia", "(lv) Latvian"},
    {"(jbo) Lojban", "(jbo) Lojban"},
    {"(no) Norwegian", "(no) Norwegian"},
    {"(pl) Polish", "(pl) Polish"},
    {"(pt) Portuguese - Brazil", "(pt) Portuguese - Brazil"},
    {"(pt-pt) Portuguese - European", "(pt-pt) Portuguese - European"},
    {"(ro) Romanian", "(ro) Romanian"},
    {"(sr) Serbian", "(sr) Serbian"},
    {"(sk) Slovak", "(sk) Slovak"},
    {"(es) Spanish", "(es) Spanish"},
    {"(es-la) Spanish - Latin America", "(es-la) Spanish - Latin America"},
    {"(sv) Swedish", "(sv) Swedish"},
    {"(sw) Swahili", "(sw) Swahili"},
    {"(tr) Turkish", "(tr) Turkish"},
    {"(vi) Viatnamese", "(vi) Viatnamese"},
    {"(cy) Welsh", "(cy) Welsh"},
};

void fillLanguageTable(LanguageTable& table) {
    for (int i = 0; i < languageCount; ++i)
        table.langLabels[i] = QString::fromUtf8(languageRows[i].label);
    table.langLabels[languageCount].clear();
    int row = 0;
    while (!table.langLabels[row].isEmpty()) {
        const QString& label = table.langLabels[row];
        const QString part = label.mid(label.indexOf(u'(') + 1);
        table.langCodes[row] = part.left(part.indexOf(u')'));
        ++row;
    }
    table.langCodes[row].clear();
}

const LanguageTable& languageTable() {
    static const LanguageTable table = [] {
        LanguageTable t;
        fillLanguageTable(t);
        return t;
    }();
    return table;
}

#pragma once
#include <QString>
#include <QStringList>
#include <array>

// The 35 languages of the language menu: what the menu shows, and the label the title shows.
// Both texts are kept exactly as the program has always shown them; the user's language shows
// them through its translation (context "LanguageTable"), while the voice code is always cut
// from the label as written here.
struct LanguageRow {
    const char* caption;
    const char* label;
};
inline constexpr int languageCount = 35;
extern const LanguageRow languageRows[languageCount];

// The language table: row i holds the title's label of menu item i and the voice code cut out of
// it. Rows 0 to 34 are used; row 35 holds empty texts and ends every scan of the table.
struct LanguageTable {
    static constexpr int langSlots = 51;
    std::array<QString, langSlots> langLabels;
    std::array<QString, langSlots> langCodes;
};

// Stores the 35 labels and the empty end row, then cuts each voice code out of its label: the
// text between the first "(" and the next ")".
void fillLanguageTable(LanguageTable& table);

// The table, filled once on first use: every scan of it sees the same rows.
const LanguageTable& languageTable();

// The translation context of the captions and labels.
inline constexpr char languageContext[] = "LanguageTable";
// A caption or label of the table as the user's language writes it: its translation, or the
// text itself when there is none.
QString shownLanguageText(const char* text);

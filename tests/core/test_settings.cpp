/*
 * Checks the language table that fillLanguageTable fills, the menu captions in languageRows, the
 * sign-padded number text, and the title a ReadingSession builds from its settings. The table
 * tests read rows by index: codes run from row 0 to 34, and every label from row 35 up to
 * langSlots is empty.
 */
#include "engine/LanguageTable.h"
#include "platform/NumberText.h"
#include "reader/ReadingSession.h"

#include <gtest/gtest.h>

TEST(LanguageTable, CodesAreCutFromLabels) {
    LanguageTable st;
    fillLanguageTable(st);
    struct Row {
        int row;
        const char* label;
        const char* code;
    } rows[] = {
        {0, "(en) English", "en"},
        {1, "(en-us) American English", "en-us"},
        {2, "(eo) Esperanto", "eo"},
        {5, "(ca) Catalan", "ca"},
        {6, "(zh) Chinese(PinYin)", "zh"},
        {16, "(it) Italian", "it"},
        {19, "(lv) Latvian", "lv"},
        {20, "(jbo) Lojban", "jbo"},
        {24, "(pt-pt) Portuguese - European", "pt-pt"},
        {34, "(cy) Welsh", "cy"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(st.langLabels[r.row], QString::fromUtf8(r.label)) << r.row;
        EXPECT_EQ(st.langCodes[r.row], QString::fromUtf8(r.code)) << r.row;
    }
}

TEST(LanguageTable, EndsAtRow35) {
    LanguageTable st;
    fillLanguageTable(st);
    int rows = 0;
    // Counting stops at the first empty code, so 35 means rows 0 to 34 all have codes and row 35
    // has none.
    while (!st.langCodes[rows].isEmpty())
        ++rows;
    EXPECT_EQ(rows, 35);
    EXPECT_TRUE(st.langLabels[35].isEmpty());
    for (int i = 36; i < LanguageTable::langSlots; ++i)
        EXPECT_TRUE(st.langLabels[i].isEmpty());
}

TEST(LanguageTable, MenuCaptionsDifferFromLabelsWhereTheyAlwaysHave) {
    QList<int> differ;
    for (int i = 0; i < languageCount; ++i)
        if (QString::fromUtf8(languageRows[i].caption) != QString::fromUtf8(languageRows[i].label))
            differ.append(i);
    // Only these five rows have a caption unlike their label.
    EXPECT_EQ(differ, (QList<int>{1, 2, 5, 16, 19}));
    EXPECT_STREQ(languageRows[2].caption, "(eo) Esperanato");
    EXPECT_STREQ(languageRows[1].caption, "(en-us) American Englis");
}

TEST(SignPadded, LeavesRoomForTheSign) {
    // signPadded puts a space where a minus sign would go: 60 gives " 60", and -3 gives "-3".
    EXPECT_EQ(signPadded(60), QStringLiteral(" 60"));
    EXPECT_EQ(signPadded(0), QStringLiteral(" 0"));
    EXPECT_EQ(signPadded(175), QStringLiteral(" 175"));
    EXPECT_EQ(signPadded(-3), QStringLiteral("-3"));
}

TEST(Title, IsComposedFromTheSettings) {
    ReadingSession session;
    EXPECT_EQ(session.title(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch:50  speed:175"));
    session.setPitch(60);
    EXPECT_EQ(session.title(),
              QStringLiteral(" VELKO  Ver. 2.0     language:(en) English  pitch: 60  speed:175"));
    // The title shows the label of row 2, not its menu caption.
    session.chooseLanguage(2);
    // Speed stays at 175, yet the title changes from "175" to " 175": a value that has been set is
    // padded, and the default is not.
    session.setSpeed(175);
    EXPECT_EQ(
        session.title(),
        QStringLiteral(" VELKO  Ver. 2.0     language:(eo) Esperanto  pitch: 60  speed: 175"));
}

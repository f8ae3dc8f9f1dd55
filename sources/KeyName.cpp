/*
 * Maps a one-character string to a spoken name by a linear search of a fixed table, checked before
 * the capital-letter rule.
 */
#include "sources/KeyName.h"

namespace {
struct Named {
    char16_t key;
    const char* name;
};

// Compared in this order; the first match gives the name.
constexpr Named names[] = {
    {u'\\', "back slash"},   {u'_', "underscore"},  {u'^', "circumflex"},
    {u',', "comma"},         {u'.', "dot"},         {u';', "semi colon"},
    {u' ', "space"},         {u'<', "less than"},   {u'>', "grater than"},
    {u'(', "left paren"},    {u')', "right paren"}, {u'"', "quote"},
    {u'|', "vertical bar"},  {u'[', "bracket"},     {u']', "bracket"},
    {u'{', "brace"},         {u'}', "brace"},       {u'\'', "single quotation mark"},
    {u'?', "question mark"}, {u'`', "grave mark"},
};
} // namespace

QString keyName(const QString& key) {
    // Strings of any other length, the empty one included, skip every lookup and are returned as
    // given.
    if (key.size() == 1) {
        const char16_t c = key.at(0).unicode();
        for (const Named& n : names)
            if (n.key == c) return QString::fromLatin1(n.name);
        // Only ASCII A to Z get this prefix: "Q" becomes "capital, Q", while lower-case and
        // accented capitals fall through unchanged.
        if (c >= u'A' && c <= u'Z') return QStringLiteral("capital, ") + key;
    }
    return key;
}

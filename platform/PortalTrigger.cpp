// The portal's text of a key: the keysym names of xkbcommon, which the desktop's portal reads.
#include "platform/GlobalKeyMap.h"
#include "platform/PortalShortcut.h"

#include <QStringList>

namespace {
// The names of the printable ASCII keysyms from the space on; a letter or digit is itself.
const QStringList asciiNames =
    QStringLiteral(
        "space exclam quotedbl numbersign dollar percent ampersand apostrophe parenleft parenright "
        "asterisk plus comma minus period slash 0 1 2 3 4 5 6 7 8 9 colon semicolon less equal "
        "greater question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft "
        "backslash bracketright asciicircum underscore grave")
        .split(u' ');
const QStringList braces = QStringLiteral("braceleft bar braceright asciitilde").split(u' ');
// The Latin-1 keysyms from the no-break space to the sharp s (the letters' lower-case names are
// their own, lower-cased).
const QStringList latin1Names =
    QStringLiteral(
        "nobreakspace exclamdown cent sterling currency yen brokenbar section diaeresis copyright "
        "ordfeminine guillemotleft notsign hyphen registered macron degree plusminus twosuperior "
        "threesuperior acute mu paragraph periodcentered cedilla onesuperior masculine "
        "guillemotright onequarter onehalf threequarters questiondown Agrave Aacute Acircumflex "
        "Atilde Adiaeresis Aring AE Ccedilla Egrave Eacute Ecircumflex Ediaeresis Igrave Iacute "
        "Icircumflex Idiaeresis ETH Ntilde Ograve Oacute Ocircumflex Otilde Odiaeresis multiply "
        "Oslash Ugrave Uacute Ucircumflex Udiaeresis Yacute THORN ssharp")
        .split(u' ');
// The keys of editing and moving.
struct Named {
    quint32 keysym;
    const char* name;
};
constexpr Named named[] = {
    {0xff1b, "Escape"},    {0xff09, "Tab"},    {0xff08, "BackSpace"},   {0xff0d, "Return"},
    {0xff8d, "KP_Enter"},  {0xff63, "Insert"}, {0xffff, "Delete"},      {0xff13, "Pause"},
    {0xff61, "Print"},     {0xff50, "Home"},   {0xff57, "End"},         {0xff51, "Left"},
    {0xff52, "Up"},        {0xff53, "Right"},  {0xff54, "Down"},        {0xff55, "Page_Up"},
    {0xff56, "Page_Down"}, {0xff67, "Menu"},   {0xff14, "Scroll_Lock"},
};
constexpr quint32 keysymF1 = 0xffbe, keysymF35 = 0xffe0;

std::optional<QString> nameOf(quint32 keysym) {
    if (keysym >= 0x20 && keysym <= 0x60) return asciiNames[keysym - 0x20].toLower();
    if (keysym >= 'a' && keysym <= 'z') return QString(QChar(keysym));
    if (keysym >= 0x7b && keysym <= 0x7e) return braces[keysym - 0x7b];
    // A Latin-1 letter is named as its lower-case keysym, as an ASCII letter is.
    if (keysym >= 0xa0 && keysym <= 0xdf)
        return keysym >= 0xc0 && keysym != 0xd7 ? latin1Names[keysym - 0xa0].toLower()
                                                : latin1Names[keysym - 0xa0];
    if (keysym == 0xf7) return QStringLiteral("division");
    if (keysym == 0xff) return QStringLiteral("ydiaeresis");
    if (keysym >= keysymF1 && keysym <= keysymF35)
        return QStringLiteral("F%1").arg(keysym - keysymF1 + 1);
    for (const Named& n : named)
        if (n.keysym == keysym) return QString::fromLatin1(n.name);
    return std::nullopt;
}
} // namespace

std::optional<QString> portalTriggerOf(QKeyCombination key) {
    const std::optional<quint32> keysym = keysymOf(key.key());
    const std::optional<QString> name = keysym ? nameOf(*keysym) : std::nullopt;
    if (!name) return std::nullopt;
    QStringList parts;
    const Qt::KeyboardModifiers m = key.keyboardModifiers();
    if (m & Qt::ControlModifier) parts << QStringLiteral("CTRL");
    if (m & Qt::AltModifier) parts << QStringLiteral("ALT");
    if (m & Qt::ShiftModifier) parts << QStringLiteral("SHIFT");
    if (m & Qt::MetaModifier) parts << QStringLiteral("LOGO");
    parts << *name;
    return parts.join(u'+');
}

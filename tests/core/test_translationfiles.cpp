// The translations as written: every text translated, with the same placeholders, and a
// mnemonic wherever the program's own text has one.
#include "CoreSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {
// finished stays true unless the translation element carries a type attribute.
struct Message {
    QString context, source, translation;
    bool finished = true;
};

QList<Message> messagesIn(const QString& path) {
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") context = xml.readElementText();
        if (xml.name() == u"message") messages.append({context, {}, {}});
        if (xml.name() == u"source") messages.last().source = xml.readElementText();
        if (xml.name() == u"translation") {
            // Any type attribute counts as not finished, whatever its value.
            messages.last().finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            messages.last().translation = xml.readElementText();
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Only % followed by a single digit is matched. The list is sorted, so a translation may put its
// placeholders in a different order.
QStringList placeholders(const QString& text) {
    static const QRegularExpression number(QStringLiteral("%\\d"));
    QStringList found;
    for (const QRegularExpressionMatch& m : number.globalMatch(text))
        found.append(m.captured());
    found.sort();
    return found;
}
} // namespace

TEST(TranslationFiles, EveryTextIsTranslatedWithItsPlaceholdersAndMnemonic) {
    for (const char* language : {"eo", "en"}) {
        const QString path =
            QStringLiteral(TRANSLATIONS_DIR "/velko_%1.ts").arg(QString::fromLatin1(language));
        const QList<Message> messages = messagesIn(path);
        EXPECT_GT(messages.size(), 100) << path.toStdString();
        for (const Message& m : messages) {
            const std::string where = language + (" " + m.context + ": " + m.source).toStdString();
            EXPECT_TRUE(m.finished) << where;
            EXPECT_FALSE(m.translation.trimmed().isEmpty()) << where;
            EXPECT_EQ(placeholders(m.translation), placeholders(m.source)) << where;
            // A mnemonic takes at most one &. When the source has one, the translation must have
            // exactly one.
            EXPECT_LE(m.translation.count(u'&'), 1) << where;
            if (m.source.contains(u'&')) {
                EXPECT_EQ(m.translation.count(u'&'), 1) << where;
            }
        }
    }
}

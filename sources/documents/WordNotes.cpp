#include "sources/documents/WordNotes.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

bool readWordNotes(const QByteArray& part, QHash<QString, QStringList>& notes) {
    QXmlStreamReader xml(part);
    QString id;   // of the note we are in; empty outside one, and in a separator
    QString line; // the paragraph being read
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView n = xml.qualifiedName();
        if (token == QXmlStreamReader::StartElement) {
            if (n == u"w:footnote" || n == u"w:endnote") {
                const auto a = xml.attributes();
                const QStringView type = a.value("w:type"_L1);
                // Separators and continuation notices are the page's, not the note's.
                id =
                    type.isEmpty() || type == u"normal" ? a.value("w:id"_L1).toString() : QString();
            } else if (id.isEmpty()) {
                continue;
            } else if (n == u"w:t") {
                line += xml.readElementText();
            } else if (n == u"w:tab") {
                line += u' ';
            } else if (n == u"w:del" || n == u"w:delText" || n == u"mc:Fallback") {
                xml.skipCurrentElement(); // deleted changes, a drawing's older copy
            }
        } else if (token == QXmlStreamReader::EndElement && !id.isEmpty()) {
            if (n == u"w:p") {
                if (!line.trimmed().isEmpty()) notes[id].append(line);
                line.clear();
            } else if (n == u"w:footnote" || n == u"w:endnote") {
                id.clear();
            }
        }
    }
    return !xml.hasError();
}

#include "sources/documents/DocumentParts.h"

#include "sources/Cp1252.h"
#include "sources/documents/HtmlTextWriter.h"
#include "sources/documents/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>

using namespace Qt::StringLiterals;

std::optional<DocumentText> documentFailed(QString* error, const QString& name,
                                           const QString& what) {
    // The file's name, then what is wrong with it: "%1 is damaged: ...".
    if (error) *error = QCoreApplication::translate("Documents", "%1 %2.").arg(name, what);
    return std::nullopt;
}

QString skippedPartsNotice(const QString& name, const QStringList& parts) {
    // A few named; a book with thousands of broken pages does not make a notice of thousands.
    constexpr qsizetype named = 3;
    QString list = parts.first(std::min(parts.size(), named)).join(QStringLiteral(", "));
    if (parts.size() > named)
        list = QCoreApplication::translate("Documents", "%1 and %2 more")
                   .arg(list, QString::number(parts.size() - named));
    return QCoreApplication::translate(
               "Documents", "%1: passed over what cannot be read (%2); the rest is read.")
        .arg(name, list);
}

QString documentTooLong() {
    return QCoreApplication::translate("Documents", "holds more than %1 MiB of text")
        .arg(documentMaxBytes >> 20);
}

std::optional<QByteArray> requiredPart(ZipArchive& zip, const QString& path, const QString& format,
                                       QString* why) {
    if (zip.contains(path)) return zip.read(path, why);
    *why = QCoreApplication::translate("Documents", "is not %1: it has no %2").arg(format, path);
    return std::nullopt;
}

QString xmlProblem(const QXmlStreamReader& xml) {
    // The parser's message may quote the file (an encoding's name), line breaks and all: the
    // message stays one line.
    const QString why = xml.errorString().simplified();
    return QStringLiteral("line %1, column %2: %3")
        .arg(xml.lineNumber())
        .arg(xml.columnNumber())
        .arg(why.endsWith(u'.') ? why.chopped(1) : why);
}

QString UndeclaredEntities::resolveUndeclaredEntity(const QString& name) {
    const QString html = htmlEntityText(name);
    // The replacement is read as markup: "&amp;" gives the "&" that the name follows.
    return html.isEmpty() ? QStringLiteral("&amp;") + name + u';' : html;
}

namespace {
const QString opsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");

// Whether `bytes` is well-formed XML as readXhtml reads it; if not, `problem` says where and why.
bool wellFormed(const QByteArray& bytes, QString* problem) {
    QXmlStreamReader xml(bytes);
    UndeclaredEntities entities;
    xml.setEntityResolver(&entities);
    while (!xml.atEnd())
        xml.readNext();
    if (!xml.hasError()) return true;
    *problem = xmlProblem(xml);
    return false;
}
} // namespace

qint64 xmlExpandedBound(const QByteArray& bytes) {
    // The DTD comes before the first element: reading up to it is reading the prolog alone.
    QXmlStreamReader xml(bytes);
    qint64 perReference = 0;
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
        if (xml.tokenType() != QXmlStreamReader::DTD) continue;
        for (const QXmlStreamEntityDeclaration& d : xml.entityDeclarations()) {
            const QStringView value = d.value();
            perReference = std::max<qint64>(
                perReference, value.contains(u'&') ? xml.entityExpansionLimit() : value.size());
        }
    }
    if (perReference == 0) return bytes.size();
    return bytes.size() + qint64(std::count(bytes.begin(), bytes.end(), '&')) * perReference;
}

bool readXhtml(const QByteArray& bytes, HtmlTextWriter& writer, QString* problem) {
    // Checked before anything is written: a page that is not XML is read whole another way.
    if (!wellFormed(bytes, problem)) return false;
    QXmlStreamReader xml(bytes);
    UndeclaredEntities entities;
    xml.setEntityResolver(&entities);
    // The text is looked at token by token: a page may hold more than a document may.
    while (!xml.atEnd() && !writer.stopped()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes a = xml.attributes();
            HtmlAttributes attributes{
                a.value("id"_L1).toString(), a.value(opsNamespace, "type"_L1).toString(),
                a.value("role"_L1).toString(),
                a.value("aria-hidden"_L1).trimmed().compare(u"true", Qt::CaseInsensitive) == 0};
            if (!writer.start(xml.name().toString().toLower(), attributes))
                xml.skipCurrentElement();
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.end(xml.name().toString().toLower());
            break;
        case QXmlStreamReader::Characters:
            writer.text(xml.text());
            break;
        case QXmlStreamReader::EntityReference: {
            // Undeclared where a DTD might declare it: HTML's, or kept as written.
            const QString html = htmlEntityText(xml.name());
            writer.text(html.isEmpty() ? u'&' + xml.name().toString() + u';' : html);
            break;
        }
        default:
            break;
        }
    }
    if (!xml.hasError()) return true;
    *problem = xmlProblem(xml);
    return false;
}

QByteArray asUtf8(const QByteArray& bytes) {
    if (!QByteArrayView(bytes).isValidUtf8()) return fromCp1252(bytes).toUtf8();
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

QString archivePath(const QString& base, QStringView href) {
    const qsizetype hash = href.indexOf(u'#');
    const QString path =
        QUrl::fromPercentEncoding(href.first(hash < 0 ? href.size() : hash).toUtf8());
    if (path.startsWith(u'/')) return QDir::cleanPath(path.sliced(1));
    return QDir::cleanPath(base.isEmpty() ? path : base + u'/' + path);
}

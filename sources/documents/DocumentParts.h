#pragma once
// What the document readers share: their messages, XML problems, XHTML bodies, HTML entities.
#include "sources/documents/DocumentText.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <QXmlStreamEntityResolver>

class DocumentBuilder;
class HtmlTextWriter;
class ZipArchive;
class QXmlStreamReader;

// Sets `error` to "<name> <what>." and returns nothing, for a reader to return.
std::optional<DocumentText> documentFailed(QString* error, const QString& name,
                                           const QString& what);
// The notice of the parts of `name` passed over because they could not be read (their paths).
QString skippedPartsNotice(const QString& name, const QStringList& parts);
// What a reader says of a document whose text outgrows documentMaxBytes.
QString documentTooLong();
// The part `path` of a zip document, which makes it one of its format (`format`: "an EPUB
// book"). Nothing when the archive lacks it or it cannot be read, with `why` saying so in words
// that follow the file's name.
std::optional<QByteArray> requiredPart(ZipArchive& zip, const QString& path, const QString& format,
                                       QString* why);
// Where and why an XML reading failed: "line 3, column 7: ...".
QString xmlProblem(const QXmlStreamReader& xml);
// The text HTML gives the named character reference `name` ("nbsp" gives U+00A0), as gumbo
// reads it; empty when HTML has no such name.
QString htmlEntityText(QStringView name);
// The most characters the XML in `bytes` can come to with the entities its DTD declares
// expanded: its size when it declares none. The parser expands them itself, a whole run of text
// at once, so the bound is known before reading: every '&' may start a reference, and each
// gives at most its entity's text (the parser's expansion limit when that refers to others).
qint64 xmlExpandedBound(const QByteArray& bytes);
// Reads an XHTML document through `writer`, entities of HTML known and any other undeclared
// entity kept as written ("&foo;"). False when it is not well-formed XML, with `problem` saying
// where and why, and nothing written.
bool readXhtml(const QByteArray& bytes, HtmlTextWriter& writer, QString* problem);
// Reads the body of an HTML page (UTF-8) through `writer` as a browser parses it, broken markup
// included; stops when `out` has. False when the parser gives no document.
bool readHtmlBody(const QByteArray& utf8, HtmlTextWriter& writer, const DocumentBuilder& out);
// Resolves an XML document's undeclared entities: HTML's named references as HTML reads them,
// any other kept as its text ("&foo;"), as a lenient reader of books does.
class UndeclaredEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override;
};
// The bytes as UTF-8: valid UTF-8 as it is (a byte-order mark dropped), anything else read as
// Windows-1252.
QByteArray asUtf8(const QByteArray& bytes);
// A path inside an archive: `href` (percent-encoded, its #fragment dropped) taken from the
// folder `base`.
QString archivePath(const QString& base, QStringView href);

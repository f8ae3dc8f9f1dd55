// OpenDocument text (.odt) and Word (.docx): zip archives of XML parts. The text comes from the
// main part (content.xml, word/document.xml), the headings from its paragraph kinds and styles,
// the title, author and language from the metadata and style parts.
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"
#include "sources/documents/WordNotes.h"
#include "sources/documents/ZipArchive.h"

#include <QCoreApplication>
#include <QHash>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {
const QString odfText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString odfOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString odfTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString odfStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString odfFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");

bool is(const QXmlStreamReader& xml, const QString& ns, QStringView local) {
    return xml.name() == local && xml.namespaceUri() == ns;
}

// A language and its country as BCP 47 writes them ("en-US"); the country "none" is none.
QString languageTag(QStringView language, QStringView country) {
    if (language.isEmpty() || language == u"none") return QString();
    if (country.isEmpty() || country == u"none") return language.toString();
    return language.toString() + u'-' + country.toString();
}

// The parts of a zip document the readers share: an optional part read whole, or nothing.
class Parts {
public:
    Parts(ZipArchive& zip, QString& why) : zip_(zip), why_(why) {}
    // The part's bytes; empty when the archive has no such part. False when it has it but it
    // cannot be read.
    bool optional(const QString& path, QByteArray* bytes) {
        bytes->clear();
        if (!zip_.contains(path)) return true;
        auto read = zip_.read(path, &why_);
        if (!read) return false;
        *bytes = std::move(*read);
        return true;
    }

private:
    ZipArchive& zip_;
    QString& why_;
};

QString malformed(const QString& part, const QXmlStreamReader& xml) {
    return QCoreApplication::translate("Documents", "is damaged: %1 is not well-formed XML (%2)")
        .arg(part, xmlProblem(xml));
}

// Dublin Core title, creator and language of a metadata part (meta.xml, docProps/core.xml);
// `creatorAlso` names a second element that gives the author when dc:creator is missing.
bool readCoreMetadata(const QByteArray& part, const QString& path, QStringView creatorAlso,
                      DocumentText& doc, QString* why) {
    QXmlStreamReader xml(part);
    QString otherCreator;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        QString* field = name == u"title"      ? &doc.title
                         : name == u"creator"  ? &doc.author
                         : name == u"language" ? &doc.language
                         : name == creatorAlso ? &otherCreator
                                               : nullptr;
        if (!field) continue;
        const QString value = DocumentBuilder::folded(xml.readElementText());
        if (field->isEmpty()) *field = value;
    }
    if (xml.hasError()) {
        *why = malformed(path, xml);
        return false;
    }
    if (doc.author.isEmpty()) doc.author = otherCreator;
    return true;
}

// The language of an ODF styles.xml: the default paragraph style's, or else the first any
// style gives.
QString odfLanguage(const QByteArray& styles) {
    QXmlStreamReader xml(styles);
    QString first;
    bool inDefault = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && is(xml, odfStyle, u"default-style"))
            inDefault = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (is(xml, odfStyle, u"default-style"))
            inDefault = a.value(odfStyle, "family"_L1) == u"paragraph";
        if (!is(xml, odfStyle, u"text-properties")) continue;
        const QString tag =
            languageTag(a.value(odfFo, "language"_L1), a.value(odfFo, "country"_L1));
        if (tag.isEmpty()) continue;
        if (inDefault) return tag;
        if (first.isEmpty()) first = tag;
    }
    return first;
}

// Whether an ODF text element holds what is not read in its place: notes, comments, deleted
// changes, generated indexes and tables of contents, forms and the declarations.
bool odfLeftOut(const QXmlStreamReader& xml) {
    const QString ns = xml.namespaceUri().toString();
    const QStringView n = xml.name();
    if (ns == odfOffice) return n == u"annotation" || n == u"forms";
    if (ns != odfText) return n == u"title" || n == u"desc"; // the descriptions of drawings
    for (const char16_t* name :
         {u"note", u"tracked-changes", u"table-of-content", u"alphabetical-index",
          u"illustration-index", u"table-index", u"object-index", u"user-index", u"bibliography",
          u"sequence-decls", u"variable-decls", u"user-field-decls", u"dde-connection-decls"})
        if (n == QStringView(name)) return true;
    return false;
}
} // namespace

std::optional<DocumentText> readOdt(const QByteArray& bytes, const QString& name, QString* error,
                                    DocumentWatcher* watcher) {
    const auto fail = [&](const QString& what) { return documentFailed(error, name, what); };
    ZipArchive zip;
    QString why;
    if (!zip.open(bytes, &why)) return fail(why);
    const QString contentPath = QStringLiteral("content.xml");
    const auto content = requiredPart(
        zip, contentPath, QCoreApplication::translate("Documents", "an OpenDocument text"), &why);
    if (!content) return fail(why);

    QXmlStreamReader xml(*content);
    DocumentBuilder out(watcher);
    out.reserve(content->size());
    QList<int> headings; // the level of each text:h we are in
    bool inText = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!inText) {
                inText = is(xml, odfOffice, u"text");
                continue;
            }
            if (odfLeftOut(xml)) {
                xml.skipCurrentElement();
            } else if (is(xml, odfText, u"h")) {
                out.endLine();
                const int level = xml.attributes().value(odfText, "outline-level"_L1).toInt();
                headings.append(std::max(1, level));
            } else if (is(xml, odfText, u"line-break")) {
                out.breakLine();
            } else if (is(xml, odfText, u"p") || is(xml, odfTable, u"table-cell")) {
                out.endLine();
            } else if (is(xml, odfText, u"s") || is(xml, odfText, u"tab")) {
                out.append(u" ");
            }
        } else if (token == QXmlStreamReader::EndElement && inText) {
            if (is(xml, odfOffice, u"text")) {
                inText = false;
            } else if (is(xml, odfText, u"h") && !headings.isEmpty()) {
                const int level = headings.takeLast();
                out.endLine(level <= documentHeadingChapterLevels ? level : 0);
            } else if (is(xml, odfText, u"p")) {
                out.endLine();
            }
        } else if (token == QXmlStreamReader::Characters && inText) {
            out.append(xml.text());
        }
        if (out.stopped()) return fail(out.whyStopped());
    }
    if (xml.hasError()) return fail(malformed(contentPath, xml));

    DocumentText doc = out.finish();
    Parts parts(zip, why);
    QByteArray part;
    const QString metaPath = QStringLiteral("meta.xml");
    if (!parts.optional(metaPath, &part)) return fail(why);
    if (!part.isEmpty() && !readCoreMetadata(part, metaPath, u"initial-creator", doc, &why))
        return fail(why);
    if (doc.language.isEmpty()) {
        if (!parts.optional(QStringLiteral("styles.xml"), &part)) return fail(why);
        doc.language = odfLanguage(part);
    }
    return doc;
}

namespace {
// A Word paragraph style: its name, the style it is based on, and its outline level.
struct WordStyle {
    QString name;
    QString basedOn;
    int outline = -1; // 0 for the top
};

struct WordStyles {
    QHash<QString, WordStyle> byId;
    QString language; // of the document's defaults

    // The chapter level of paragraphs of the style `id`, 0 when they are no headings: "Title"
    // and "heading 1".."heading 3" by name, else the style's outline level, else that of the
    // style it is based on.
    int level(const QString& id) const {
        QString at = id;
        for (int hops = 0; hops < 16 && !at.isEmpty(); ++hops) {
            const auto it = byId.constFind(at);
            const QString name = (it == byId.cend() ? at : it->name).toLower().remove(u' ');
            if (name == u"title") return 1;
            if (name.size() == 8 && name.startsWith(u"heading")) {
                const int n = name.back().digitValue();
                return n >= 1 && n <= documentHeadingChapterLevels ? n : 0;
            }
            if (it == byId.cend()) return 0;
            if (it->outline >= 0)
                return it->outline < documentHeadingChapterLevels ? it->outline + 1 : 0;
            at = it->basedOn;
        }
        return 0;
    }
    // Whether paragraphs of the style `id` are lines of a generated table of contents.
    bool tocEntry(const QString& id) const {
        const QString name = byId.value(id).name.toLower();
        return name.startsWith(u"toc ") || id.startsWith(u"TOC", Qt::CaseInsensitive);
    }
};

bool readWordStyles(const QByteArray& part, const QString& path, WordStyles& styles, QString* why) {
    QXmlStreamReader xml(part);
    QString id;
    bool inDefaults = false;
    const auto val = [&] { return xml.attributes().value("w:val"_L1).toString(); };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView n = xml.qualifiedName();
        if (token == QXmlStreamReader::EndElement) {
            if (n == u"w:style") id.clear();
            if (n == u"w:docDefaults") inDefaults = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (n == u"w:docDefaults") {
            inDefaults = true;
        } else if (n == u"w:lang" && inDefaults && styles.language.isEmpty()) {
            styles.language = val();
        } else if (n == u"w:style") {
            id = xml.attributes().value("w:styleId"_L1).toString();
            styles.byId.insert(id, {});
        } else if (!id.isEmpty() && n == u"w:name") {
            styles.byId[id].name = val();
        } else if (!id.isEmpty() && n == u"w:basedOn") {
            styles.byId[id].basedOn = val();
        } else if (!id.isEmpty() && n == u"w:outlineLvl") {
            styles.byId[id].outline = val().toInt();
        }
    }
    if (!xml.hasError()) return true;
    *why = malformed(path, xml);
    return false;
}

// The main part's path, from the package relationships; word/document.xml when they name none.
QString wordMainPart(const QByteArray& rels) {
    QXmlStreamReader xml(rels);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const auto a = xml.attributes();
        if (a.value("Type"_L1).endsWith(u"/officeDocument"))
            return archivePath(QString(), a.value("Target"_L1));
    }
    return QStringLiteral("word/document.xml");
}
} // namespace

std::optional<DocumentText> readDocx(const QByteArray& bytes, const QString& name, QString* error,
                                     DocumentWatcher* watcher) {
    const auto fail = [&](const QString& what) { return documentFailed(error, name, what); };
    ZipArchive zip;
    QString why;
    if (!zip.open(bytes, &why)) return fail(why);
    Parts parts(zip, why);
    QByteArray part;
    if (!parts.optional(QStringLiteral("_rels/.rels"), &part)) return fail(why);
    const QString mainPath = wordMainPart(part);
    WordStyles styles;
    const qsizetype slash = mainPath.lastIndexOf(u'/');
    const QString stylesPath = mainPath.first(slash + 1) + QStringLiteral("styles.xml");
    if (!parts.optional(stylesPath, &part)) return fail(why);
    if (!part.isEmpty() && !readWordStyles(part, stylesPath, styles, &why)) return fail(why);
    const auto main = requiredPart(
        zip, mainPath, QCoreApplication::translate("Documents", "a Word document"), &why);
    if (!main) return fail(why);
    // Notes are read after the paragraph citing them; a notes part not readable is passed over.
    QHash<QString, QStringList> footnotes, endnotes;
    QStringList skipped;
    for (const auto& [notesName, notes] :
         {std::pair{u"footnotes.xml"_s, &footnotes}, std::pair{u"endnotes.xml"_s, &endnotes}}) {
        const QString notesPath = mainPath.first(slash + 1) + notesName;
        if (!parts.optional(notesPath, &part) && zip.limitReached()) return fail(why);
        if (!part.isEmpty() && !readWordNotes(part, *notes)) skipped.append(notesPath);
    }
    QStringList cited; // the notes cited in the paragraph being read, in order

    QXmlStreamReader xml(*main);
    DocumentBuilder out(watcher);
    out.reserve(main->size());
    int level = 0;        // of the paragraph being read
    bool tocLine = false; // the paragraph is a line of a generated table of contents
    struct Field {
        QString code;
        bool showing = false; // past its separator: what follows is its result
        bool hides = false;   // showing, and its result is a table of contents
    };
    QList<Field> fields;   // the complex fields we are in
    qsizetype hiding = 0;  // how many of them hide what they show: counted, never walked
    QList<bool> tocBlocks; // for each content control we are in: is it a table of contents
    // Whether the innermost field hides what it shows, kept in `hiding` as it changes.
    const auto review = [&] {
        Field& f = fields.last();
        const bool hides = f.showing && f.code.trimmed().startsWith(u"TOC");
        hiding += int(hides) - int(f.hides);
        f.hides = hides;
    };
    const auto hidden = [&] { return tocLine || hiding > 0; };
    const auto val = [&] { return xml.attributes().value("w:val"_L1); };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView n = xml.qualifiedName();
        if (token == QXmlStreamReader::StartElement) {
            if (n == u"w:p") {
                out.endLine();
                level = 0;
                tocLine = false;
            } else if (n == u"w:pStyle") {
                level = styles.level(val().toString());
                tocLine = styles.tocEntry(val().toString());
            } else if (n == u"w:outlineLvl" && level == 0) {
                const int l = val().toInt() + 1;
                level = l <= documentHeadingChapterLevels ? l : 0;
            } else if (n == u"w:t" && !hidden()) {
                out.append(xml.readElementText());
            } else if (n == u"w:instrText" && !fields.isEmpty()) {
                fields.last().code += xml.readElementText();
                if (fields.last().showing) review();
            } else if ((n == u"w:tab" || n == u"w:ptab") && !hidden()) {
                out.append(u" ");
            } else if (n == u"w:noBreakHyphen" && !hidden()) {
                out.append(u"-");
            } else if (n == u"w:br" || n == u"w:cr") {
                out.breakLine();
            } else if (n == u"w:footnoteReference" || n == u"w:endnoteReference") {
                cited += (n == u"w:footnoteReference" ? footnotes : endnotes)
                             .value(xml.attributes().value("w:id"_L1).toString());
            } else if (n == u"w:fldChar") {
                const QStringView type = xml.attributes().value("w:fldCharType"_L1);
                if (type == u"begin") fields.append(Field());
                if (type == u"separate" && !fields.isEmpty()) {
                    fields.last().showing = true;
                    review();
                }
                if (type == u"end" && !fields.isEmpty()) hiding -= int(fields.takeLast().hides);
            } else if (n == u"w:sdt") {
                tocBlocks.append(false);
            } else if (n == u"w:docPartGallery" && !tocBlocks.isEmpty()) {
                tocBlocks.last() = val().contains(u"Table of Contents");
            } else if (n == u"w:sdtContent" && !tocBlocks.isEmpty() && tocBlocks.last()) {
                xml.skipCurrentElement();
            } else if (n == u"w:del" || n == u"w:delText" || n == u"mc:Fallback" || n == u"w:rPr" ||
                       n == u"w:sectPr") {
                // Deleted changes, the older copy of a drawing's text, formatting.
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (n == u"w:p") {
                out.endLine(tocLine ? 0 : level);
                for (const QString& note : std::as_const(cited)) {
                    out.append(note);
                    out.endLine();
                }
                cited.clear();
                level = 0;
                tocLine = false;
            } else if (n == u"w:sdt" && !tocBlocks.isEmpty()) {
                tocBlocks.removeLast();
            }
        }
        if (out.stopped()) return fail(out.whyStopped());
    }
    if (xml.hasError()) return fail(malformed(mainPath, xml));

    DocumentText doc = out.finish();
    if (!skipped.isEmpty()) doc.notices.append(skippedPartsNotice(name, skipped));
    const QString corePath = QStringLiteral("docProps/core.xml");
    if (!parts.optional(corePath, &part)) return fail(why);
    if (!part.isEmpty() && !readCoreMetadata(part, corePath, u"", doc, &why)) return fail(why);
    if (doc.language.isEmpty()) doc.language = styles.language;
    return doc;
}

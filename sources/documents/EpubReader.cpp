// EPUB 2 and 3: the package document named by META-INF/container.xml gives the metadata and the
// spine, the order of the content documents; the navigation document (EPUB 3) or the NCX (EPUB 2)
// gives the chapters' titles and where each starts.
#include "sources/documents/DocumentBuilder.h"
#include "sources/documents/DocumentParts.h"
#include "sources/documents/HtmlTextWriter.h"
#include "sources/documents/ZipArchive.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {
const QString opsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");

struct Item {
    QString path; // inside the archive
    QString mediaType;
    QString properties;
};

struct Package {
    QString title, author, language;
    QHash<QString, Item> items; // by id
    QStringList spine;          // the ids of the documents read, in order
    QString ncxId;              // the spine's toc attribute
    QSet<QString> tocPages;     // pages the guide calls the table of contents
};

struct TocEntry {
    QString title;
    QString target; // path, and "#fragment" when it has one
    int level = 1;
};

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.first(slash);
}

// The target of an href found in the document at `from`: its path in the archive, with the
// fragment kept.
QString targetOf(const QString& from, QStringView href) {
    const qsizetype hash = href.indexOf(u'#');
    const QString path = archivePath(folderOf(from), href);
    return hash < 0 ? path : path + href.sliced(hash).toString();
}

// The package document's path, from the container; empty when it names none.
QString rootfilePath(const QByteArray& container, QString* problem) {
    QXmlStreamReader xml(container);
    QString found;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"rootfile") continue;
        const auto a = xml.attributes();
        if (found.isEmpty() || a.value("media-type"_L1) == u"application/oebps-package+xml")
            found = a.value("full-path"_L1).toString();
    }
    if (xml.hasError()) *problem = xmlProblem(xml);
    return found;
}

bool readPackage(const QByteArray& opf, const QString& opfPath, Package& p, QString* problem) {
    QXmlStreamReader xml(opf);
    const QString base = folderOf(opfPath);
    bool inMetadata = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"metadata") inMetadata = false;
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        const auto a = xml.attributes();
        if (name == u"metadata") {
            inMetadata = true;
        } else if (inMetadata && (name == u"title" || name == u"creator" || name == u"language")) {
            QString& field = name == u"title"     ? p.title
                             : name == u"creator" ? p.author
                                                  : p.language;
            const QString value = DocumentBuilder::folded(
                xml.readElementText(QXmlStreamReader::IncludeChildElements));
            if (field.isEmpty()) field = value;
        } else if (name == u"item") {
            p.items.insert(a.value("id"_L1).toString(), {archivePath(base, a.value("href"_L1)),
                                                         a.value("media-type"_L1).toString(),
                                                         a.value("properties"_L1).toString()});
        } else if (name == u"spine") {
            p.ncxId = a.value("toc"_L1).toString();
        } else if (name == u"itemref") {
            if (a.value("linear"_L1) != u"no") p.spine.append(a.value("idref"_L1).toString());
        } else if (name == u"reference" && a.value("type"_L1) == u"toc") {
            p.tocPages.insert(archivePath(base, a.value("href"_L1)));
        }
    }
    if (!xml.hasError()) return true;
    *problem = xmlProblem(xml);
    return false;
}

// The entries of the NCX's navMap, nested navPoints a level deeper.
bool readNcx(const QByteArray& ncx, const QString& ncxPath, QList<TocEntry>& toc,
             QString* problem) {
    QXmlStreamReader xml(ncx);
    QList<qsizetype> open; // the entries of the navPoints we are inside
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"navPoint" && !open.isEmpty())
            open.removeLast();
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"pageList" || xml.name() == u"navList") {
            xml.skipCurrentElement();
        } else if (xml.name() == u"navPoint") {
            open.append(toc.size());
            toc.append({QString(), QString(), int(open.size())});
        } else if (!open.isEmpty() && xml.name() == u"text") {
            TocEntry& e = toc[open.last()];
            if (e.title.isEmpty())
                e.title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (!open.isEmpty() && xml.name() == u"content") {
            toc[open.last()].target = targetOf(ncxPath, xml.attributes().value("src"_L1));
        }
    }
    if (!xml.hasError()) return true;
    *problem = xmlProblem(xml);
    return false;
}

// The entries of the navigation document's table of contents (its nav of epub:type "toc", or
// its first nav), nested lists a level deeper; and the pages its landmarks call the table of
// contents.
bool readNav(const QByteArray& nav, const QString& navPath, QList<TocEntry>& toc,
             QSet<QString>& tocPages, QString* problem) {
    QXmlStreamReader xml(nav);
    const auto types = [&] {
        return xml.attributes().value(opsNamespace, "type"_L1).split(u' ', Qt::SkipEmptyParts);
    };
    QString navKind; // of the nav we are in: "toc", "landmarks", "other"
    bool tocDone = false;
    int depth = 0; // of the li we are in
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::EndElement) {
            if (name == u"nav") {
                tocDone = tocDone || navKind == u"toc";
                navKind.clear();
            } else if (name == u"li") {
                --depth;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (name == u"nav") {
            const auto t = types();
            navKind = t.contains(u"landmarks") ? QStringLiteral("landmarks")
                      : t.contains(u"toc")     ? QStringLiteral("toc")
                                               : QStringLiteral("other");
            // A document whose navs say nothing of their kind has its first one taken.
            if (navKind == u"other" && !tocDone && toc.isEmpty()) navKind = QStringLiteral("toc");
            if (navKind == u"toc" && tocDone) navKind = QStringLiteral("other");
            depth = 0;
        } else if (name == u"li") {
            ++depth;
        } else if (navKind == u"landmarks" && name == u"a") {
            if (types().contains(u"toc"))
                tocPages.insert(archivePath(folderOf(navPath), xml.attributes().value("href"_L1)));
        } else if (navKind == u"toc" && (name == u"a" || name == u"span") && depth > 0) {
            const QString href = xml.attributes().value("href"_L1).toString();
            const QString title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!href.isEmpty()) toc.append({title, targetOf(navPath, href), depth});
        }
    }
    if (!xml.hasError()) return true;
    *problem = xmlProblem(xml);
    return false;
}

// The paths META-INF/encryption.xml says are encrypted.
QSet<QString> encryptedPaths(const QByteArray& encryption) {
    QSet<QString> paths;
    QXmlStreamReader xml(encryption);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"CipherReference")
            paths.insert(archivePath(QString(), xml.attributes().value("URI"_L1)));
    return paths;
}

bool isContent(const Item& item) {
    if (item.mediaType == u"application/xhtml+xml" || item.mediaType == u"text/html") return true;
    const QString suffix = QFileInfo(item.path).suffix().toLower();
    return item.mediaType.isEmpty() &&
           (suffix == u"xhtml" || suffix == u"html" || suffix == u"htm");
}
} // namespace

std::optional<DocumentText> readEpub(const QByteArray& bytes, const QString& name, QString* error,
                                     DocumentWatcher* watcher) {
    const auto fail = [&](const QString& what) { return documentFailed(error, name, what); };
    ZipArchive zip;
    QString why;
    if (!zip.open(bytes, &why)) return fail(why);
    const QString containerPath = QStringLiteral("META-INF/container.xml");
    const auto container = requiredPart(
        zip, containerPath, QCoreApplication::translate("Documents", "an EPUB book"), &why);
    if (!container) return fail(why);
    const QString opfPath = rootfilePath(*container, &why);
    if (!why.isEmpty())
        return fail(
            QCoreApplication::translate("Documents", "is damaged: %1 is not well-formed XML (%2)")
                .arg(containerPath, why));
    if (opfPath.isEmpty())
        return fail(
            QCoreApplication::translate("Documents", "is damaged: its %1 names no package document")
                .arg(containerPath));
    const auto part = [&](const QString& path) -> std::optional<QByteArray> {
        if (!zip.contains(path)) {
            why = QCoreApplication::translate("Documents",
                                              "is damaged: it names %1, which it does not hold")
                      .arg(path);
            return std::nullopt;
        }
        return zip.read(path, &why);
    };
    const auto malformed = [&](const QString& path) {
        return fail(
            QCoreApplication::translate("Documents", "is damaged: %1 is not well-formed XML (%2)")
                .arg(path, why));
    };
    const auto opf = part(opfPath);
    if (!opf) return fail(why);
    Package package;
    if (!readPackage(*opf, opfPath, package, &why)) return malformed(opfPath);
    if (watcher) watcher->languageKnown(package.language);

    // The chapters: the EPUB 3 navigation document, or else the EPUB 2 NCX.
    QList<TocEntry> toc;
    QString navPath;
    for (const Item& item : std::as_const(package.items))
        if (item.properties.split(u' ').contains(u"nav")) navPath = item.path;
    // A table of contents that cannot be read is passed over: the headings are the chapters.
    QStringList skipped; // parts that could not be read
    if (!navPath.isEmpty()) {
        const auto nav = part(navPath);
        if (!nav && zip.limitReached()) return fail(why);
        if (!nav || !readNav(*nav, navPath, toc, package.tocPages, &why)) {
            skipped.append(navPath);
            toc.clear();
        }
    }
    if (toc.isEmpty() && package.items.contains(package.ncxId)) {
        const QString ncxPath = package.items.value(package.ncxId).path;
        const auto ncx = part(ncxPath);
        if (!ncx && zip.limitReached()) return fail(why);
        if (!ncx || !readNcx(*ncx, ncxPath, toc, &why)) {
            skipped.append(ncxPath);
            toc.clear();
        }
    }

    // Each content document once, where the spine first lists it: a book never lists one twice,
    // and a spine that does would have it read over and over.
    QStringList content;
    QSet<QString> listed;
    for (const QString& id : std::as_const(package.spine)) {
        const Item item = package.items.value(id);
        if (item.path.isEmpty() || !isContent(item) || item.path == navPath ||
            package.tocPages.contains(item.path) || listed.contains(item.path))
            continue;
        listed.insert(item.path);
        content.append(item.path);
    }
    if (zip.contains(QStringLiteral("META-INF/encryption.xml"))) {
        const auto encryption = zip.read(QStringLiteral("META-INF/encryption.xml"), &why);
        if (!encryption) return fail(why);
        const QSet<QString> locked = encryptedPaths(*encryption);
        for (const QString& path : std::as_const(content))
            if (locked.contains(path))
                return fail(QCoreApplication::translate("Documents",
                                                        "is locked (DRM): its text is encrypted"));
    }

    // Where each content document, and each element a chapter leads to, starts.
    QSet<QString> wanted;
    for (const TocEntry& e : std::as_const(toc))
        wanted.insert(e.target);
    QHash<QString, qint64> starts;
    DocumentBuilder out(watcher);
    qint64 markup = 0;
    for (const QString& path : std::as_const(content))
        markup += zip.declaredSize(path);
    out.reserve(markup);
    HtmlTextWriter writer(out, toc.isEmpty());
    QString current;
    writer.idSeen = [&](const QString& id) {
        const QString target = current + u'#' + id;
        if (wanted.contains(target) && !starts.contains(target))
            starts.insert(target, out.lineStart());
    };
    for (const QString& path : std::as_const(content)) {
        // A book is read leniently: a page missing or damaged is passed over and told of, one
        // that is not XML is read as HTML; only the limits end the reading.
        const auto page = part(path);
        if (!page && zip.limitReached()) return fail(why);
        if (!page) {
            skipped.append(path);
            continue;
        }
        current = path;
        out.endLine();
        if (!starts.contains(path)) starts.insert(path, out.lineStart());
        if (!readXhtml(*page, writer, &why) && !readHtmlBody(asUtf8(*page), writer, out))
            skipped.append(path);
        if (out.stopped()) return fail(out.whyStopped());
    }
    for (const TocEntry& e : std::as_const(toc)) {
        const QString file = e.target.section(u'#', 0, 0);
        const qint64 at = starts.value(e.target, starts.value(file, -1));
        if (at >= 0) out.addChapter(e.title, at, e.level);
    }
    DocumentText doc = out.finish();
    if (!skipped.isEmpty()) doc.notices.append(skippedPartsNotice(name, skipped));
    doc.title = package.title;
    doc.author = package.author;
    doc.language = package.language;
    return doc;
}

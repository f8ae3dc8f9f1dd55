#pragma once
// A sound file's tags as TagLib reads them back, for the tests of saved files: every field by its
// common name, and an MP3's chapter frames and table of contents.
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <taglib/chapterframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/tpropertymap.h>

struct TagsRead {
    struct Chapter {
        QString id;
        QString title; // its embedded TIT2
        qint64 startMs = 0;
        qint64 endMs = 0;
    };
    bool ok = false;
    // TITLE, ALBUM, ARTIST, TRACKNUMBER...; a Vorbis comment's every field (CHAPTER001...).
    QMap<QString, QStringList> fields;
    // An MP3's CHAP frames in the tag's order, and the child elements of its top-level CTOC.
    QList<Chapter> chapters;
    QStringList contents;
    // The child elements of every other CTOC, by its id.
    QMap<QString, QStringList> tables;
    // The chapters the top-level table leads to, in order, the tables below it opened.
    QStringList chapterOrder() const {
        QStringList order;
        QStringList pending = contents;
        while (!pending.isEmpty()) {
            const QString id = pending.takeFirst();
            if (!tables.contains(id)) {
                order.append(id);
                continue;
            }
            pending = tables.value(id) + pending;
        }
        return order;
    }
    // The one value of a field, or empty.
    QString field(const char* name) const {
        const QStringList values = fields.value(QString::fromUtf8(name));
        return values.size() == 1 ? values.first() : QString();
    }
};

inline QString fromTagText(const TagLib::String& s) {
    return QString::fromStdString(s.to8Bit(true));
}

inline QString fromId(const TagLib::ByteVector& id) {
    return QString::fromLatin1(id.data(), int(id.size()));
}

inline TagsRead readTags(const QString& path) {
    TagsRead r;
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    if (ref.isNull()) return r;
    r.ok = true;
    const TagLib::PropertyMap map = ref.file()->properties();
    for (auto it = map.begin(); it != map.end(); ++it) {
        QStringList values;
        for (const TagLib::String& v : it->second)
            values.append(fromTagText(v));
        r.fields.insert(fromTagText(it->first), values);
    }
    auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file());
    if (!mpeg || !mpeg->hasID3v2Tag()) return r;
    for (TagLib::ID3v2::Frame* frame : mpeg->ID3v2Tag()->frameList("CHAP")) {
        const auto* chap = dynamic_cast<const TagLib::ID3v2::ChapterFrame*>(frame);
        if (!chap) continue;
        TagsRead::Chapter c;
        c.id = QString::fromLatin1(chap->elementID().data(), int(chap->elementID().size()));
        c.startMs = chap->startTime();
        c.endMs = chap->endTime();
        const TagLib::ID3v2::FrameList titles = chap->embeddedFrameList("TIT2");
        if (!titles.isEmpty()) c.title = fromTagText(titles.front()->toString());
        r.chapters.append(c);
    }
    for (TagLib::ID3v2::Frame* frame : mpeg->ID3v2Tag()->frameList("CTOC")) {
        const auto* toc = dynamic_cast<const TagLib::ID3v2::TableOfContentsFrame*>(frame);
        if (!toc) continue;
        QStringList& children = toc->isTopLevel() ? r.contents : r.tables[fromId(toc->elementID())];
        for (const TagLib::ByteVector& child : toc->childElements())
            children.append(fromId(child));
    }
    return r;
}

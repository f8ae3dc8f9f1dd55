#pragma once
// The footnotes and endnotes of a Word document (word/footnotes.xml, word/endnotes.xml).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The notes of one notes part, by their w:id: each a list of its paragraphs' texts, the note's
// own mark and the separators left out. False when the part is not well-formed XML.
bool readWordNotes(const QByteArray& part, QHash<QString, QStringList>& notes);

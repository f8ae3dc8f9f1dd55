#pragma once
#include <QString>
#include <QStringList>

// The command box's reading of a command line, the one place where text becomes arguments.
// Spaces, tabs and line breaks separate arguments outside double quotes; a double quote opens or
// closes a quoted stretch and is itself dropped; inside a quoted stretch two double quotes in a
// row stand for one double quote of the argument. A quoted stretch may be empty and still makes
// an argument ("" gives one empty argument). Backslashes have no special meaning.
QStringList splitArguments(QStringView text);

// Whether `text` ends inside a quoted stretch, so that whatever followed it would be swallowed.
bool endsQuoted(QStringView text);

// `arg` between double quotes, each of its own double quotes doubled: splitArguments reads it
// back as that one argument.
QString quoted(const QString& arg);
// `arg` written so that splitArguments reads it back as that one argument: as it is when it
// holds no separator or double quote, otherwise quoted.
QString quoteArgument(const QString& arg);
// The arguments written one after another, each quoted as needed, separated by one space.
QString joinArguments(const QStringList& args);

// Whether the synthesizer would take an option of `args` as an order to write a file: -w and the
// short options grouped with it (-qw), --phonout, --split and --compile (and the beginnings of
// their names that the synthesizer accepts for them).
bool writesFiles(const QStringList& args);
// `args` without those options and the file names they take. Markup may choose voices and pass
// options such as a speed, but a text read aloud must never make the synthesizer write the
// user's files.
QStringList withoutFileWriting(const QStringList& args);

// Whether a synthesizer started with `options` and "--stdin", its text written to its standard
// input, says what the same options followed by the text as the last argument say. That holds
// for options it knows, each with its value inside the list (a value option at the end would take
// "--stdin", or the text, for its value), and nothing that ends the options or reads text
// elsewhere: no "--", no word that is not an option (it would be spoken in place of the text),
// no "-f", no "--stdin" of the list's own.
bool readsInputAsArgument(const QStringList& options);

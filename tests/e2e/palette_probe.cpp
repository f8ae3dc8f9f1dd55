// Prints the colours a text box of a Qt program gets on the display it is started on, with the
// style and theme that display gives: "word #rrggbb" (the fill of the word being heard) and
// "highlight #rrggbb" (the active selection's), a line each. The end-to-end tests find the
// program's marks on the screen by them.
#include "platform/widgets/MarkColours.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QPlainTextEdit box;
    const QPalette& p = box.palette();
    std::printf("word %s\nhighlight %s\n", qPrintable(markColours(p).wordFill.name()),
                qPrintable(p.color(QPalette::Active, QPalette::Highlight).name()));
    return 0;
}

// Prints the colours a text box of a Qt program gets on the display it is started on, with the
// style and theme that display gives: "link #rrggbb" and "highlight #rrggbb" (the active ones),
// a line each. The end-to-end tests find the program's marks on the screen by them.
#include <QApplication>
#include <QPlainTextEdit>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QPlainTextEdit box;
    const QPalette& p = box.palette();
    std::printf("link %s\nhighlight %s\n",
                qPrintable(p.color(QPalette::Active, QPalette::Link).name()),
                qPrintable(p.color(QPalette::Active, QPalette::Highlight).name()));
    return 0;
}

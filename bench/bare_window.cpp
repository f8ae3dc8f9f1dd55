// The references for the start-up figure: a Qt program that shows one empty main window with the
// client area of VELKO's window and nothing else, or, given "label", the same window with one line
// of text in it (the first text shown loads the font system).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    QWidget* client = argc > 1 && std::strcmp(argv[1], "label") == 0
                          ? new QLabel(QStringLiteral("Speak[Screen] "), &window)
                          : new QWidget(&window);
    client->setFixedSize(10725 / 15, 6315 / 15);
    window.setCentralWidget(client);
    window.show();
    return app.exec();
}

// The floor of a window's start: an empty Qt Widgets window, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget w;
    w.resize(1188, 708);
    w.setWindowTitle(QStringLiteral("vide"));
    w.show();
    return QApplication::exec();
}

// The yardstick for the station's start: a Qt program that shows one window with a label and a
// line edit in the application's font, the font the login window shows its texts in, so both
// sides load and lay out the same font.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Kullanıcı Kodu"), &window));
    layout->addWidget(new QLineEdit(&window));
    window.resize(400, 300);
    window.show();
    return app.exec();
}

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Текст-ДЛК-9 конвертер"));
    label.show();
    return app.exec();
}

// vektrum: the desktop program.
#include "shell/app_settings.h"
#include "shell/vektrum_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // These names are set before CVektrumApp is built.
    QApplication::setOrganizationName(QString::fromLatin1(vektrum::settings::kOrganisation));
    QApplication::setApplicationName(QString::fromLatin1(vektrum::settings::kApplication));
    vektrum::CVektrumApp vektrumApp;
    // The program's own path is dropped from the arguments, and a failed start exits with 1 before
    // the event loop.
    if (!vektrumApp.InitInstance(QApplication::arguments().mid(1))) return 1;
    return QApplication::exec();
}

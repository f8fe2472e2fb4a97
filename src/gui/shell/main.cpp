// vektrum: the desktop program.
#include <QApplication>
#include <QDir>
#include <QIcon>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/shell/app_settings.h"
#include "gui/shell/dialog_prompts.h"
#include "gui/shell/info_options.h"
#include "gui/shell/integration_qt.h"
#include "gui/shell/translation_qt.h"
#include "gui/shell/vektrum_app.h"
#include "vektrum_version.h"

int main(int argc, char** argv) {
    const auto info = vektrum::shell::FindInfoRequest(std::vector<std::string>(argv + 1, argv + argc));
    if (info != vektrum::shell::InfoRequest::None) {
        std::fputs(vektrum::shell::InfoText(info).c_str(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(vektrum::settings::kOrganisation));
    QApplication::setApplicationName(QString::fromLatin1(vektrum::settings::kApplication));
    QApplication::setApplicationVersion(QString::fromLatin1(vektrum::kVersion));
    // Outside a desktop session no icon theme is set; take a common one when it is installed.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        for (const QString& path : QIcon::themeSearchPaths())
            if (QDir(path + QStringLiteral("/Adwaita")).exists()) {
                QIcon::setThemeName(QStringLiteral("Adwaita"));
                break;
            }
    }
    // The interface is Russian: the standard buttons and the file dialogs speak it too.
    vektrum::shell::InstallQtRussian(app);
    const QStringList params = QApplication::arguments().mid(1);
    vektrum::QtPrompts prompts;
    vektrum::CVektrumApp vektrumApp(prompts);
    vektrum::shell::Integration integration(vektrumApp);
    if (integration.HandOver(params)) return 0;  // a running instance opens or prints the file
    if (!vektrumApp.InitInstance(params)) return integration.ExitCode();
    integration.Install();
    return QApplication::exec();
}

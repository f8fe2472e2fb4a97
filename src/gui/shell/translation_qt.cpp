/*
 * Loads Qt's Russian qtbase translation from the first folder that has it, Qt's own translations
 * path before a "translations" folder beside the executable, and installs it on the application.
 */
#include "gui/shell/translation_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vektrum::inline gui::inline shell {

QTranslator* InstallQtRussian(QCoreApplication& app) {
    const QString places[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    // Parented to `app`, so an installed translator lives as long as the application; when neither
    // folder loads, it is deleted below and nullptr returned.
    auto* translator = new QTranslator(&app);
    for (const QString& place : places) {
        if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                             QStringLiteral("_"), place)) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

}  // namespace vektrum::gui::shell

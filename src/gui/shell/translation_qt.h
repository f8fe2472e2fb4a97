// Qt's own texts in Russian: the file dialogs with their replace question, the message boxes'
// standard buttons and the print dialog speak the program's language whatever the system
// locale says.
#pragma once

class QCoreApplication;
class QTranslator;

namespace vektrum::inline gui::inline shell {

// Installs Qt's Russian translation (qtbase_ru) from Qt's translations folder, or from a
// "translations" folder beside the program. The translator belongs to `app`; nullptr when no
// translation was found (Qt's texts then stay English).
QTranslator* InstallQtRussian(QCoreApplication& app);

}  // namespace vektrum::gui::shell

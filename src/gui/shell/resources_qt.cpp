/*
 * Registers the resource bundle compiled into the library once per process and builds the
 * program's icon from the bundled PNG sizes.
 */
#include "gui/shell/resources_qt.h"

#include <QIcon>
#include <QString>
#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside a namespace.
static void InitVektrumQrc() { Q_INIT_RESOURCE(vektrum); }

namespace vektrum::inline gui::inline shell {

void InitResources() {
    // The static's initialiser runs only on the first call.
    static const bool done = (InitVektrumQrc(), true);
    (void)done;
}

QIcon ProgramIcon() {
    InitResources();
    QIcon icon;
    for (int size : {16, 32, 48, 128, 256}) icon.addFile(QStringLiteral(":/icons/vektrum-%1.png").arg(size));
    return icon;
}

}  // namespace vektrum::gui::shell

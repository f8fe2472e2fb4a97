#include "shell/resources_qt.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside a namespace.
static void InitVektrumQrc() { Q_INIT_RESOURCE(vektrum); }

namespace vektrum::shell {

void InitResources() {
    static const bool done = (InitVektrumQrc(), true);
    (void)done;
}

}  // namespace vektrum::shell

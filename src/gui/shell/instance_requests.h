// One running program per user, seen from both ends: a later start hands the file of its
// command line to the running instance, and the running instance carries out such requests
// (open, print, print to a named printer).
#pragma once

#include <QString>
#include <QStringList>

#include "gui/shell/single_instance_qt.h"

namespace vektrum {
class CMainFrame;
}

namespace vektrum::shell {

// Before start-up: when the command line names a file to open or print and another instance
// listens on `socketPath` (empty: the default), hands it over. True: handed over, this start
// ends.
bool HandOverToRunningInstance(const QStringList& params, const QString& socketPath);

// In the running instance: brings `frame` to the front and opens or prints the request's file.
// A document opened just for printing is closed again.
void CarryOutRequest(CMainFrame& frame, const InstanceRequest& request);

}  // namespace vektrum::shell

// The program's command line: what start-up does with the parameters it was given.
#pragma once

#include <QString>
#include <QStringList>

namespace vektrum::shell {

enum class StartAction {
    NewDocument,   // no parameter: a new, empty document
    Open,          // FILE: open it as a document
    Print,         // /p FILE: print it on the default printer and end
    PrintTo,       // /pt FILE PRINTER DRIVER PORT: print it on the named printer and end
    WaitForShell,  // /dde: open nothing and wait for requests from the shell
    Unregister,    // /Unregister or /Unregserver: remove the shell registration and end
};

struct CommandLine {
    StartAction action = StartAction::NewDocument;
    QString file;
    QString printer, driver, port;  // PrintTo only
    bool ok = true;                 // false: a print request without a file to print
};

// Parses the parameters (without the program's own name). A parameter beginning with "-" or "/"
// is a flag when its name after that character is one of the flags above, compared without
// regard to case; anything else is a file, so that "/home/u/prog.tnc" and "-leading.tnc" stay
// files. After "--" every parameter is a file. The first parameter that is not a flag is the
// file; after "pt" the next three are the printer, the driver and the port.
CommandLine ParseCommandLine(const QStringList& params);

}  // namespace vektrum::shell

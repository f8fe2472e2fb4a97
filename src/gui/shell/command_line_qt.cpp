#include "gui/shell/command_line_qt.h"

namespace vektrum::shell {

namespace {

bool FlagIs(const QString& name, QStringView want) { return name.compare(want, Qt::CaseInsensitive) == 0; }

bool IsKnownFlagName(const QString& name) {
    return FlagIs(name, u"p") || FlagIs(name, u"pt") || FlagIs(name, u"dde") || FlagIs(name, u"Unregister") ||
           FlagIs(name, u"Unregserver");
}

// "-x" and "/x" are flags only when x is one of ours: an absolute path begins with "/", and a
// file may be named "-leading.tnc"; both stay files.
bool IsFlag(const QString& p) {
    if (p.size() < 2) return false;
    return (p.front() == u'-' || p.front() == u'/') && IsKnownFlagName(p.mid(1));
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& params) {
    CommandLine cl;
    bool printTo = false;
    bool print = false;
    bool dde = false;
    bool unregister = false;
    QStringList plain;
    bool onlyFiles = false;
    for (const QString& p : params) {
        if (!onlyFiles && p == QLatin1String("--")) {
            onlyFiles = true;  // what follows is a file, whatever it looks like
            continue;
        }
        if (onlyFiles || !IsFlag(p)) {
            plain << p;
            continue;
        }
        const QString name = p.mid(1);
        if (FlagIs(name, u"p")) {
            print = true;
        } else if (FlagIs(name, u"pt")) {
            printTo = true;
        } else if (FlagIs(name, u"dde")) {
            dde = true;
        } else if (FlagIs(name, u"Unregister") || FlagIs(name, u"Unregserver")) {
            unregister = true;
        }
    }
    if (!plain.isEmpty()) cl.file = plain.at(0);

    // The last flag of a kind wins in the order the framework gives them precedence:
    // unregistering ends everything, printing needs a file, waiting opens nothing.
    if (unregister) {
        cl.action = StartAction::Unregister;
    } else if (printTo) {
        cl.action = StartAction::PrintTo;
        if (plain.size() > 1) cl.printer = plain.at(1);
        if (plain.size() > 2) cl.driver = plain.at(2);
        if (plain.size() > 3) cl.port = plain.at(3);
        cl.ok = !cl.file.isEmpty();
    } else if (print) {
        cl.action = StartAction::Print;
        cl.ok = !cl.file.isEmpty();
    } else if (dde) {
        cl.action = StartAction::WaitForShell;
    } else if (!cl.file.isEmpty()) {
        cl.action = StartAction::Open;
    }
    return cl;
}

}  // namespace vektrum::shell

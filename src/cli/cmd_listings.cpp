// vektrum-cli hex | dnc
#include "cli/cli_common.h"

namespace vektrum::cli {

int CmdHex(const std::vector<std::string>&, Io& io) { return UsageError(io, "hex is not built yet"); }
int CmdDnc(const std::vector<std::string>&, Io& io) { return UsageError(io, "dnc is not built yet"); }

}  // namespace vektrum::cli

// vektrum-cli import-iso
#include "cli/cli_common.h"

namespace vektrum::cli {

int CmdImportIso(const std::vector<std::string>&, Io& io) { return UsageError(io, "import-iso is not built yet"); }

}  // namespace vektrum::cli

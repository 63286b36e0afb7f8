// On a fatal signal, one report file in the data folder: the session recording so far (a script
// that replays to the last whole frame before the crash) and the last printed log lines.
#pragma once

#include <string>

namespace plat::diag {

// Installs the handlers. `report` is the file to write; `recording` the file to copy into it.
void KeepCrashReport(const std::string& recording, const std::string& report);

}  // namespace plat::diag

#pragma once
// The program's command line: --help, --version, and the connection of one run.
#include <QStringList>
#include <optional>

namespace kv::app {

// Reads the arguments. --help and --version print and give the exit code (0); a bad
// argument prints why and gives 1. --server and --database replace setup.ini's values for
// this run only. Nothing: go on starting.
std::optional<int> handleCommandLine(const QStringList &arguments);

// The commands that need no display and no database, run before the application object
// exists: --parse-mail FILE prints what the registration card would be filled with. The
// exit code; nothing when the arguments ask for none of them.
std::optional<int> handleCommandLineWithoutDisplay(int argc, char **argv);

} // namespace kv::app

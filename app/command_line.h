#pragma once
// The program's command line: --help, --version, --parse-mail, and the connection of one run.
#include <QStringList>
#include <optional>

namespace kv::app {

// When the command line is read. BeforeDisplay: under a QCoreApplication, before any
// window system is touched, so that --help, --version and a bad argument are answered
// over ssh too. WithDisplay: again under the QApplication, which has taken its own
// options (-platform, -style ...) out of the arguments by then.
enum class CommandLinePass { BeforeDisplay, WithDisplay };

// Reads the arguments. --help and --version print and give the exit code (0);
// --parse-mail FILE prints what the registration card would be filled with (0, or 1 for
// a letter it cannot read) and touches no database; a bad argument prints why and gives
// 1. --server and --database replace setup.ini's values for this run only. Nothing: go on starting. In the first pass an argument the parser does
// not know is left to the second (it may be one of the QApplication's own).
std::optional<int> handleCommandLine(const QStringList &arguments,
                                     CommandLinePass pass = CommandLinePass::WithDisplay);

// Whether --server or --database named the database of this run.
bool databaseGivenOnCommandLine();

// The text --version prints: the program's version, and the database's when the
// database of the workstation settings (or of --server and --database) could be opened
// to read it, naming that database; otherwise a line that says why it was not read.
QString versionText();

} // namespace kv::app

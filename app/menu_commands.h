#pragma once
// The commands of the role menu: the exact item texts stored in MENU and what each
// runs on the main window. One table, in menu_commands.cpp; a window that is not
// built yet has no action there and says so.
#include <QString>
#include <vector>

class MainWindow;

namespace kv::app {

// Who may run a command. The role menu may show every row; the command still checks.
enum class CommandAccess {
    Everyone,
    Registrars,     // Admin, Secretar and the server administrator
    Administrators, // Admin and the server administrator
};

struct MenuCommand {
    const char *text;      // the MENU item text, compared exactly
    CommandAccess access;
    void (*run)(MainWindow &frame); // nullptr: the window does not exist yet
};

// Every command, in the order the menu seeds them.
const std::vector<MenuCommand> &menuCommands();
// The command of an item text; nullptr for group nodes, the root and unknown texts.
const MenuCommand *findMenuCommand(const QString &text);

// Whether a login with this role key may run commands of that access (any letter case;
// "SYSDBA" is the start-up login's role key).
bool mayRun(CommandAccess access, const QString &roleKey);

enum class CommandOutcome {
    Unknown,      // not a command: nothing happened
    Ran,
    NotAvailable, // the "not available" box was shown
    Refused,      // the role may not run it: a warning was shown
};

// Runs the command of an item text for the data module's login. Errors of the command
// pass to the caller.
CommandOutcome runMenuCommand(MainWindow &frame, const QString &text);

// The boxes the dispatcher shows.
extern const QString kNotAvailableText;
extern const QString kAdministratorsOnlyText;
extern const QString kRegistrarsOnlyText;

} // namespace kv::app

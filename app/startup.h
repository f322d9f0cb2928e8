#pragma once
// The program's start: one instance per workstation, the data module and its
// connection, the database version check, the splash, the shared datasets and the
// main window; and the uniform text of an error that escapes all of that.
#include <QString>
#include <exception>
#include <functional>

class QMainWindow;

namespace kv::app {

// The program speaks Russian whatever the system's language is: the default locale
// (dates, numbers, month and day names) becomes Russian and Qt's own texts (standard
// buttons, file dialogs, editors' menus, the calendar) come from Qt's Russian translation
// shipped with the system. False when that translation is missing: Qt's texts then stay
// English and the rest is unchanged. Needs the application object.
bool useRussianLanguage();
// Qt reads the system's locale (the dates and sizes of file dialogs) from the environment
// while the application object is made: this makes it read Russian. Call it before the
// application object exists; useRussianLanguage() puts the environment and the C
// library's locale back as they were.
void preferRussianSystemLocale();

// Takes the single-instance lock named by Sema of setup.ini (default "Dolmar").
// Runs before the application object exists. False when another copy runs.
bool acquireSingleInstance();

struct StartupHooks {
    // Shows the update runner modally; the default creates ScriptRunnerWindow.
    std::function<void()> showUpdateRunner;
    // Opens the shared datasets; the default is the data module's openDatasets.
    std::function<void()> openDs;
    // Called with the main window once it is shown; a test may close it.
    std::function<void(QMainWindow *)> mainWindowShown;
    // Run the message loop (false: return once the main window is shown).
    bool runLoop = true;
};

struct StartupTrace {
    bool updateDemanded = false;
    bool splashShown = false;
    qint64 splashMs = 0; // how long the splash stood before the datasets were opened
    bool openDsFailed = false;
    bool mainWindowCreated = false;
};

// Steps 2 to 13 of the start, after the single-instance check; needs a QApplication.
// Returns the exit code. Errors that escape are rethrown as StartupError.
int runStartup(const StartupHooks &hooks = {}, StartupTrace *trace = nullptr);

// "Ошибка " + class + CR LF + " код ошибки - " + message
class StartupError : public std::exception {
public:
    explicit StartupError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};
QString startupErrorText(const QString &className, const QString &message);

} // namespace kv::app

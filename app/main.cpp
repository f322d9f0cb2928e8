// The program's entry.
#include "command_line.h"
#include "startup.h"

#include "platform/messages.h"
#include "platform/messages_ui.h"
#include "program_icon.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>

int main(int argc, char **argv)
{
    // Commands that need no display run before anything else.
    if (const auto code = kv::app::handleCommandLineWithoutDisplay(argc, argv))
        return *code;
    // The single-instance check comes before anything else is created.
    const bool alreadyRunning = !kv::app::acquireSingleInstance();

    kv::app::preferRussianSystemLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корвест"));
    QApplication::setOrganizationName(QStringLiteral("Vestrel_Lite"));
    QApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
    QApplication::setWindowIcon(kv::widgets::programIcon());
    kv::app::useRussianLanguage();
    if (const auto code = kv::app::handleCommandLine(QApplication::arguments()))
        return *code;

    // KV_MESSAGES=stderr prints the boxes instead of showing them (for scripted runs).
    static kv::platform::WidgetMessages widgets;
    if (qgetenv("KV_MESSAGES") != "stderr")
        kv::platform::Messages::setBackend(&widgets);

    if (alreadyRunning) {
        kv::platform::Messages::warning(
            QStringLiteral("Программа уже запущена! Возможно она свернута и находится на панели задач."));
        return 0;
    }
    try {
        // KV_SMOKE_TEST=1: print the main window's title once it is shown and end (used to
        // check an installed copy starts).
        kv::app::StartupHooks hooks;
        if (qEnvironmentVariableIsSet("KV_SMOKE_TEST")) {
            hooks.runLoop = false;
            hooks.mainWindowShown = [](QMainWindow *w) {
                std::fprintf(stdout, "%s\n", w->windowTitle().toUtf8().constData());
                std::fflush(stdout);
            };
        }
        return kv::app::runStartup(hooks);
    } catch (const kv::app::StartupError &e) {
        // The error ends the program the way an unhandled error does: reported, non-zero.
        std::fprintf(stderr, "%s\n", e.what());
        kv::platform::Messages::error(e.text());
        return 1;
    }
}

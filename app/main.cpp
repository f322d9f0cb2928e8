// The program's entry.
#include "command_line.h"
#include "first_start.h"
#include "startup.h"

#include "platform/messages.h"
#include "platform/messages_ui.h"
#include "program_icon.h"

#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstring>

namespace {
void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Корвест"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vestrel_Lite"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KV_VERSION));
}

// Without a window system (an administrator over ssh) the QApplication would end the
// process; it is said plainly instead.
bool displayAvailable(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}
} // namespace

int main(int argc, char **argv)
{
    // --help, --version, --parse-mail and a bad argument are answered before any window
    // system is touched. With a display the rest of the command line is read again once
    // QApplication has taken its own options out of it; without one no QApplication can
    // be made, so the first reading is final.
    const bool display = displayAvailable(argc, argv);
    {
        QCoreApplication core(argc, argv);
        nameTheProgram();
        if (const auto code = kv::app::handleCommandLine(
                QCoreApplication::arguments(),
                display ? kv::app::CommandLinePass::BeforeDisplay : kv::app::CommandLinePass::WithDisplay))
            return *code;
    }
    if (!display) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("Программе нужен графический сеанс (переменная DISPLAY не задана). "
                                    "Без него работают korvest --help, korvest --version и korvest --parse-mail.")
                         .toUtf8()
                         .constData());
        return 1;
    }

    // The single-instance check comes before any window is created.
    const bool alreadyRunning = !kv::app::acquireSingleInstance();

    kv::app::preferRussianSystemLocale();
    QApplication app(argc, argv);
    nameTheProgram();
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
    // A user without workstation settings gets the demo database the first start promises.
    if (!kv::app::prepareFirstStart())
        return 1;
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

// The program's entry.
#include "startup.h"

#include "platform/messages.h"
#include "platform/messages_ui.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // The single-instance check comes before anything else is created.
    const bool alreadyRunning = !kv::app::acquireSingleInstance();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Корвест"));
    QApplication::setOrganizationName(QStringLiteral("Vestrel_Lite"));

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
        return kv::app::runStartup();
    } catch (const kv::app::StartupError &e) {
        // The error ends the program the way an unhandled error does: reported, non-zero.
        std::fprintf(stderr, "%s\n", e.what());
        kv::platform::Messages::error(e.text());
        return 1;
    }
}

#include "first_start.h"

#include "command_line.h"
#include "core/demo_workstation.h"
#include "core/workstation.h"
#include "fb/fb_error.h"
#include "platform/messages.h"
#include "splash_window.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QLabel>

#include <chrono>
#include <cstdio>
#include <future>

namespace kv::app {

namespace {
constexpr int kDefaultDocuments = 3000;
constexpr int kMaxDocuments = 1'000'000;

int demoDocuments()
{
    const QByteArray env = qgetenv("KV_DEMO_DOCUMENTS");
    if (env.isEmpty())
        return kDefaultDocuments;
    bool ok = false;
    const int n = env.trimmed().toInt(&ok);
    if (ok && n >= 0 && n <= kMaxDocuments)
        return n;
    qWarning("KV_DEMO_DOCUMENTS=%s is not a number from 0 to %d; %d documents are made", env.constData(),
             kMaxDocuments, kDefaultDocuments);
    return kDefaultDocuments;
}
} // namespace

bool prepareFirstStart()
{
    if (databaseGivenOnCommandLine() || data::hasWorkstationSettings())
        return true;
    const QString folder = data::firstStartFolder();
    const int documents = demoDocuments();
    std::fprintf(stdout, "%s\n",
                 QStringLiteral("Первый запуск: создаётся демонстрационная база данных в %1 ...").arg(folder).toUtf8().constData());
    std::fflush(stdout);

    QString failure;
    {
        SplashWindow splash;
        auto *note = new QLabel(QStringLiteral("Создаётся демонстрационная база данных..."), &splash);
        note->setObjectName(QStringLiteral("FirstStartNote"));
        note->setAlignment(Qt::AlignCenter);
        note->setStyleSheet(QStringLiteral("color: white; background: black"));
        note->setGeometry(0, splash.height() - 30, splash.width(), 24);
        splash.show();
        splash.repaint();
        WaitCursor wait;

        // The engine works on a thread of its own, so the splash keeps painting meanwhile.
        data::ensurePrivateLockFolder();
        auto made =
            std::async(std::launch::async, [folder, documents] { return data::makeDemoWorkstation(folder, documents); });
        while (made.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        try {
            const QString path = made.get();
            std::fprintf(stdout, "%s\n", QStringLiteral("Демонстрационная база данных: %1").arg(path).toUtf8().constData());
            std::fflush(stdout);
        } catch (const fb::Error &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (failure.isEmpty())
        return true;
    // The engine's own words go to the log; the user reads ours.
    qWarning("The demo database was not made in %s: %s", qPrintable(folder), qPrintable(failure));
    platform::Messages::error(QStringLiteral("Не удалось создать демонстрационную базу данных в папке %1.\n"
                                             "Проверьте, что папка доступна для записи и на диске есть место.")
                                  .arg(folder));
    return false;
}

} // namespace kv::app

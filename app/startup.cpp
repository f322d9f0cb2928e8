#include "startup.h"

#include "core/data_module.h"
#include "core/workstation.h"
#include "main_window.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/termination.h"
#include "script_runner_window.h"
#include "splash_window.h"
#include "wait_cursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <memory>

using kv::platform::Messages;

namespace kv::app {

bool acquireSingleInstance()
{
    const QString local = platform::readUserValue(QStringLiteral("LocalDataPath"));
    const platform::IniFile ini(data::WorkstationSettings::setupIniPath(local));
    const QString sema = ini.readString(QStringLiteral("Programm"), QStringLiteral("Sema"), QStringLiteral("Dolmar"));
    return platform::SingleInstance::acquire(sema);
}

QString startupErrorText(const QString &className, const QString &message)
{
    return QStringLiteral("Ошибка ") + className + QStringLiteral("\r\n") + QStringLiteral(" код ошибки - ") + message;
}

namespace {

int startupSteps(const StartupHooks &hooks, StartupTrace &trace)
{
    // 3. The data module reads the settings and forms the database name.
    auto dm = std::make_unique<data::DataModule>();
    // 4-5. Connect with the start-up credentials; unconnected means a silent end.
    if (!dm->connected())
        dm->connectDb();
    if (!dm->connected())
        return 0;

    // 6-7. The database version.
    const QString version = dm->programParameter(QStringLiteral("Ver_DB"));
    if (data::DataModule::needsUpdate(version)) {
        trace.updateDemanded = true;
        Messages::error(QStringLiteral("Текущая версия БД - ") + version + QStringLiteral(". ") + QStringLiteral("\n\r") +
                        QStringLiteral("Внимание! Требуется обновление БД до версии ") +
                        QLatin1String(data::DataModule::RequiredVersion));
        if (dm->connected())
            dm->disconnectDb();
        dm.reset();
        if (hooks.showUpdateRunner) {
            hooks.showUpdateRunner();
        } else {
            ScriptRunnerWindow runner;
            runner.exec();
        }
        return 0;
    }

    // The engine has taken SIGTERM and SIGINT for itself and would not end the program:
    // a logout or a kill closes the windows and ends the loop the ordinary way.
    static bool terminationRequested = false;
    terminationRequested = false;
    platform::onTerminationRequest([] {
        terminationRequested = true;
        QApplication::closeAllWindows();
        QApplication::quit();
    });

    // 8-9. The splash stands at least a second, measured on a monotonic clock.
    auto splash = std::make_unique<SplashWindow>();
    splash->show();
    splash->repaint();
    trace.splashShown = true;
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (shown.elapsed() < 1000)
            QThread::msleep(10);
    }
    trace.splashMs = shown.elapsed();

    // 10-11. The shared datasets; a failure is reported and the program goes on.
    {
        WaitCursor wait;
        try {
            if (hooks.openDs)
                hooks.openDs();
            else
                dm->openDatasets();
        } catch (const std::exception &) {
            trace.openDsFailed = true;
            QApplication::restoreOverrideCursor();
            Messages::error(QStringLiteral("Ошибка открытия таблицы БД! Обратитесь к администратору"));
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
    }
    splash->hide();
    splash.reset();

    // 12-13. The main window and the message loop. The window goes before the data module.
    int code = 0;
    {
        auto main = std::make_unique<MainWindow>();
        trace.mainWindowCreated = true;
        main->show();
        if (hooks.mainWindowShown)
            hooks.mainWindowShown(main.get());
        if (hooks.runLoop && !terminationRequested)
            code = QApplication::exec();
    }
    dm.reset();
    return code;
}

} // namespace

int runStartup(const StartupHooks &hooks, StartupTrace *trace)
{
    StartupTrace local;
    StartupTrace &t = trace ? *trace : local;
    try {
        return startupSteps(hooks, t);
    } catch (const data::DbError &e) {
        throw StartupError(startupErrorText(QStringLiteral("EFBError"), e.message()));
    } catch (const fb::Error &e) {
        throw StartupError(startupErrorText(QStringLiteral("EFBError"), e.message()));
    } catch (const StartupError &) {
        throw;
    } catch (const std::exception &e) {
        throw StartupError(startupErrorText(QStringLiteral("Exception"), QString::fromUtf8(e.what())));
    }
}

} // namespace kv::app

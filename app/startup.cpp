#include "startup.h"

#include "core/data_module.h"
#include "core/workstation.h"
#include "login_dialog.h"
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
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTranslator>
#include <memory>

#include <clocale>
#include <csignal>
#include <pthread.h>

using kv::platform::Messages;

namespace kv::app {

namespace {
// LC_ALL as the environment had it before preferRussianSystemLocale().
struct SavedLocale {
    bool saved = false, wasSet = false;
    QByteArray value;
};
SavedLocale &savedLocale()
{
    static SavedLocale saved;
    return saved;
}
} // namespace

// The texts Qt's Russian translation of this Qt version lacks (the kinds of the file
// dialogs' entries).
class QtTextsAddendum : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char * = nullptr, int = -1) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> texts{{"Folder", QStringLiteral("Папка")},
                                                      {"File Folder", QStringLiteral("Папка")},
                                                      {"Drive", QStringLiteral("Диск")},
                                                      {"Alias", QStringLiteral("Ссылка")},
                                                      {"Shortcut", QStringLiteral("Ярлык")},
                                                      {"Unknown", QStringLiteral("Неизвестно")}};
        return texts.value(QByteArray(source));
    }
};

void preferRussianSystemLocale()
{
    SavedLocale &s = savedLocale();
    if (s.saved)
        return;
    s = {true, qEnvironmentVariableIsSet("LC_ALL"), qgetenv("LC_ALL")};
    qputenv("LC_ALL", "ru_RU.UTF-8");
}

bool useRussianLanguage()
{
    if (SavedLocale &s = savedLocale(); s.saved) {
        // Qt has read it; programs started from here and the C library (which may not
        // have the Russian locale installed) get the environment as it was.
        if (s.wasSet)
            qputenv("LC_ALL", s.value);
        else
            qunsetenv("LC_ALL");
        std::setlocale(LC_ALL, "");
        s = {};
    }
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    static QPointer<QTranslator> qtTexts;
    if (qtTexts)
        return true;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qWarning("Qt's Russian translation (qtbase_ru.qm) not found in %s: Qt's own texts stay English",
                 qPrintable(folder));
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    qtTexts = translator;
    // Installed last, asked first; it answers only what the translation lacks.
    QCoreApplication::installTranslator(new QtTextsAddendum(QCoreApplication::instance()));
    return true;
}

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
    // A logout or a kill closes the windows and ends the program the ordinary way, from
    // the first step on: the connection, the version message and the update runner may
    // all keep the program waiting. The embedded engine takes SIGTERM and SIGINT for
    // itself when it is loaded (and would not end the program), so the handlers are put
    // back once it is.
    static bool terminationRequested = false;
    terminationRequested = false;
    const auto onTermination = [] {
        terminationRequested = true;
        QApplication::closeAllWindows();
        QApplication::quit();
    };
    platform::onTerminationRequest(onTermination);

    // 3. The data module reads the settings and forms the database name.
    auto dm = std::make_unique<data::DataModule>();
    // A workstation on a server logs the user in under his own name and role, whatever
    // administrator password it stores; the dialog is answered before the engine is
    // loaded. Cancelling it ends the program quietly. Later reconnects keep that login.
    // The embedded engine starts as before.
    if (!dm->connected()) {
        if (startsWithLogin(*dm)) {
            try {
                loginBeforeConnect()(*dm);
            } catch (const data::LoginCancelled &) {
                return 0;
            }
            dm->setBeforeConnect({});
        }
    }
    // 4-5. Connect with the start-up credentials; unconnected means a silent end. A
    // request that comes while the engine loads and connects is held until our handlers
    // are back (the engine's would shut it down under the attachment), then ends the
    // program here.
    {
        sigset_t termination, previous;
        sigemptyset(&termination);
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&termination, sig);
        pthread_sigmask(SIG_BLOCK, &termination, &previous);
        const auto unblock = qScopeGuard([&] {
            platform::onTerminationRequest(onTermination);
            pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        });
        if (!dm->connected())
            dm->connectDb();
    }
    QCoreApplication::processEvents();
    if (!dm->connected() || terminationRequested)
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
        if (terminationRequested)
            return 0;
        if (hooks.showUpdateRunner) {
            hooks.showUpdateRunner();
        } else {
            ScriptRunnerWindow runner;
            runner.exec();
        }
        return 0;
    }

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
        // A request during the splash closes the window the ordinary way at once.
        if (terminationRequested)
            main->close();
        else if (hooks.runLoop)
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

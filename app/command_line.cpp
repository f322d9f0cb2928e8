#include "command_line.h"

#include "core/data_module.h"
#include "core/demo_workstation.h"
#include "core/workstation.h"
#include "fb/fb_statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace kv::app {

namespace {
bool g_databaseGiven = false;

void print(FILE *to, const QString &text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fflush(to);
}

// Ver_DB of the database, read as SYSDBA with the start-up credentials (the embedded
// engine needs none). Throws fb::Error.
QString storedVersion(const data::WorkstationSettings &s, const QString &password)
{
    fb::ConnectParams p;
    p.database = s.databaseName();
    p.user = QStringLiteral("SYSDBA");
    p.password = password;
    fb::Attachment att;
    att.attach(p);
    fb::Transaction tr(att, fb::Transaction::Kind::Read);
    tr.start();
    fb::Statement st(att, QStringLiteral("SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Ver_DB'"));
    st.execute(tr);
    const QString version = st.fetch() ? st.value(0).toString().trimmed() : QString();
    st.close();
    tr.commit();
    att.detach();
    return version;
}
} // namespace

bool databaseGivenOnCommandLine() { return g_databaseGiven; }

QString versionText()
{
    QString text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion());
    if (!g_databaseGiven && !data::hasWorkstationSettings())
        return text + QStringLiteral("База данных не открывалась: у пользователя нет настроек рабочего места.\n");
    const data::WorkstationSettings s = data::WorkstationSettings::load();
    const QString name = s.databaseName();
    const bool embedded = s.server.trimmed().isEmpty();
    if (embedded && !QFileInfo::exists(s.dataBasePath))
        return text + QStringLiteral("База данных %1 не найдена.\n").arg(name);
    QString password;
    if (!embedded) {
        const data::StartupCredentials c = data::StartupCredentials::load();
        if (c.password.isEmpty())
            return text + QStringLiteral("База данных %1 не открывалась: на рабочем месте нет пароля администратора "
                                         "для запуска (версию покажет вход в программу).\n")
                              .arg(name);
        password = c.password;
    }
    try {
        data::ensurePrivateLockFolder();
        const QString version = storedVersion(s, password);
        return text + QStringLiteral("База данных %1: версия %2\n")
                          .arg(name, version.isEmpty() ? QStringLiteral("не указана") : version);
    } catch (const fb::Error &e) {
        // The engine's own words go to the log; the administrator reads ours.
        qWarning("--version: %s: %s", qPrintable(name), qPrintable(e.message()));
        return text + QStringLiteral("База данных %1 не открылась, её версия не прочитана%2.\n")
                          .arg(name, embedded ? QStringLiteral(" (её может держать открытой запущенная программа)")
                                              : QString());
    }
}

std::optional<int> handleCommandLine(const QStringList &arguments, CommandLinePass pass)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Регистрация входящей и исходящей корреспонденции организации.\n"
                       "Без настроек рабочего места первый запуск создаёт демонстрационную базу данных\n"
                       "в ~/.local/share/korvest (число документов - KV_DEMO_DOCUMENTS, по умолчанию 3000)."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку и выйти."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версию программы и выйти; версия базы данных "
                                                    "показывается, когда её удаётся открыть."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Файл базы данных на этот запуск (вместо DataBasePath из setup.ini)."),
                                      QStringLiteral("путь"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Сервер Firebird на этот запуск (вместо Server из setup.ini); "
                                                   "пустое значение - встроенный сервер."),
                                    QStringLiteral("компьютер[/порт]"));
    parser.addOptions({help, version, database, server});

    if (!parser.parse(arguments)) {
        if (pass == CommandLinePass::BeforeDisplay)
            return std::nullopt;
        print(stderr, parser.errorText() + u'\n');
        return 1;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        print(stderr, QStringLiteral("Лишние параметры: %1\n").arg(parser.positionalArguments().join(u' ')));
        return 1;
    }
    const QString serverValue = parser.isSet(server) ? parser.value(server) : QString();
    if (parser.isSet(server) && serverValue.contains(u':')) {
        print(stderr, QStringLiteral("Сервер указывается как компьютер или компьютер/порт: %1\n").arg(serverValue));
        return 1;
    }
    // A null string keeps setup.ini's value; an empty --server "" means the embedded engine.
    QString serverOverride, pathOverride;
    if (parser.isSet(server))
        serverOverride = serverValue.trimmed().isEmpty() ? QStringLiteral("") : serverValue.trimmed();
    if (parser.isSet(database))
        pathOverride = parser.value(database);
    g_databaseGiven = parser.isSet(server) || parser.isSet(database);
    if (g_databaseGiven)
        data::WorkstationSettings::overrideConnection(serverOverride, pathOverride);
    if (parser.isSet(version)) {
        print(stdout, versionText());
        return 0;
    }
    return std::nullopt;
}

} // namespace kv::app

#include "command_line.h"

#include "core/data_module.h"
#include "core/demo_workstation.h"
#include "core/workstation.h"
#include "fb/fb_statement.h"
#include "mail_registration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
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

// Why the arguments were not read, in the program's words (the parser's own are English).
QString parseErrorText(const QCommandLineParser &parser, const QStringList &arguments,
                       const QList<QCommandLineOption> &withValue)
{
    QStringList unknown;
    for (const QString &name : parser.unknownOptionNames())
        unknown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    if (!unknown.isEmpty())
        return QStringLiteral("Неизвестный параметр: %1. Параметры программы: korvest --help\n").arg(unknown.join(u' '));
    for (const QCommandLineOption &o : withValue)
        for (const QString &name : o.names())
            if (arguments.size() > 1 && arguments.last() == QStringLiteral("--") + name)
                return QStringLiteral("Не указано значение параметра --%1 (%2).\n").arg(name, o.valueName());
    return parser.errorText() + u'\n';
}

// --parse-mail: what the registration card would be filled with, one field a line; no
// display and no database are touched.
int printLetterFill(const QString &path)
{
    if (path.isEmpty()) {
        print(stderr, QStringLiteral("Не указан файл письма: --parse-mail файл.eml\n"));
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("Ошибка открытия файла! %1: %2\n").arg(path, file.errorString()));
        return 1;
    }
    try {
        const mail::Letter letter = mail::parseLetter(file.readAll());
        print(stdout, registration::describeLetterFill(registration::letterFill(letter, 0)).join(u'\n') + u'\n');
        return 0;
    } catch (const mail::LetterUnreadable &e) {
        print(stderr, QStringLiteral("Письмо «%1» не прочитано. %2\n").arg(path, e.text()));
        return 1;
    }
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
    const QCommandLineOption parseMail(QStringLiteral("parse-mail"),
                                       QStringLiteral("Показать, чем письмо заполнит регистрационную карточку, и "
                                                      "выйти (без экрана и базы данных)."),
                                       QStringLiteral("файл.eml"));
    parser.addOptions({help, version, database, server, parseMail});

    if (!parser.parse(arguments)) {
        if (pass == CommandLinePass::BeforeDisplay)
            return std::nullopt;
        print(stderr, parseErrorText(parser, arguments, {database, server, parseMail}));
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
    // Answered in whichever pass reads it: it needs neither the display nor a database.
    if (parser.isSet(parseMail))
        return printLetterFill(parser.value(parseMail));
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

#include "command_line.h"

#include "core/data_module.h"
#include "core/workstation.h"
#include "mail_registration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace kv::app {

namespace {
void print(FILE *to, const QString &text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fflush(to);
}
} // namespace

std::optional<int> handleCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Регистрация входящей и исходящей корреспонденции организации."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Показать эту справку и выйти."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Показать версии программы и базы данных и выйти."));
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
        print(stderr, parser.errorText() + u'\n');
        return 1;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\nВерсия базы данных %3\n")
                          .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                               QString::fromLatin1(data::DataModule::RequiredVersion)));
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
    if (!serverOverride.isNull() || !pathOverride.isNull())
        data::WorkstationSettings::overrideConnection(serverOverride, pathOverride);
    return std::nullopt;
}

std::optional<int> handleCommandLineWithoutDisplay(int argc, char **argv)
{
    const QByteArray option = "--parse-mail";
    QString path;
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == option) {
            asked = true;
            if (i + 1 < argc)
                path = QFile::decodeName(argv[i + 1]);
            break;
        }
        if (arg.startsWith(option + '=')) {
            asked = true;
            path = QFile::decodeName(arg.mid(option.size() + 1));
            break;
        }
    }
    if (!asked)
        return std::nullopt;
    QCoreApplication app(argc, argv);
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

} // namespace kv::app

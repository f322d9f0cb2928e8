// Creates a demo database and fills it with reference books and documents;
// with --report it times the notification counts and journals on it.
#include "core/demo_workstation.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "fb/fb_statement.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <limits>
#include <optional>

using namespace kv;

namespace {

void say(const QString &s)
{
    std::fprintf(stdout, "%s\n", s.toUtf8().constData());
    std::fflush(stdout);
}

fb::ConnectParams embedded(const QString &path)
{
    fb::ConnectParams p;
    p.database = path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

double timeQuery(fb::Attachment &att, const QString &sql, const QVariantMap &params, qint64 *rows)
{
    fb::Transaction tr(att, fb::Transaction::Kind::Read);
    tr.start();
    fb::Statement s(att, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        s.setParam(it.key(), it.value());
    QElapsedTimer t;
    t.start();
    s.execute(tr);
    qint64 n = 0;
    while (s.fetch())
        ++n;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    tr.commit();
    if (rows)
        *rows = n;
    return ms;
}

void report(fb::Attachment &att)
{
    // The employee with the most documents stands for a busy user.
    int emp = 0;
    {
        fb::Transaction tr(att, fb::Transaction::Kind::Read);
        tr.start();
        fb::Statement s(att, QStringLiteral("SELECT FIRST 1 ISPOLN, COUNT(*) FROM REGISTR GROUP BY ISPOLN ORDER BY 2 DESC"));
        s.execute(tr);
        if (s.fetch())
            emp = s.value(0).toInt();
        tr.commit();
    }
    const QString user = QString::number(emp);
    struct Q {
        const char *name;
        QString sql;
        QVariantMap params;
    } queries[] = {
        {"GET_NEW_DOC_USER", QStringLiteral("SELECT * FROM GET_NEW_DOC_USER(:U)"), {{QStringLiteral("U"), user}}},
        {"GET_DOC_FOR_UTVERGDEN_RESOL", QStringLiteral("SELECT * FROM GET_DOC_FOR_UTVERGDEN_RESOL(:U)"), {{QStringLiteral("U"), user}}},
        {"GET_INFO_DOC_KONTROL", QStringLiteral("SELECT * FROM GET_INFO_DOC_KONTROL(:U)"), {{QStringLiteral("U"), user}}},
        {"GET_JURNAL_VXOD", QStringLiteral("SELECT FIRST 500 * FROM GET_JURNAL_VXOD(:E)"), {{QStringLiteral("E"), emp}}},
        {"GET_JURNAL_ISXOD", QStringLiteral("SELECT FIRST 500 * FROM GET_JURNAL_ISXOD(:E)"), {{QStringLiteral("E"), emp}}},
        {"GET_JURNAL_AQCUAINT", QStringLiteral("SELECT FIRST 500 * FROM GET_JURNAL_AQCUAINT(:T)"), {{QStringLiteral("T"), 10}}},
        {"SPISOK_ALL_POST (500)", QStringLiteral("SELECT FIRST 500 * FROM SPISOK_ALL_POST ORDER BY ID DESC"), {}},
        {"SPISOK_KONTR_ISPOLN (500)", QStringLiteral("SELECT FIRST 500 * FROM SPISOK_KONTR_ISPOLN"), {}},
    };
    say(QStringLiteral("Замеры для сотрудника %1:").arg(emp));
    for (const Q &q : queries) {
        qint64 rows = 0;
        try {
            const double ms = timeQuery(att, q.sql, q.params, &rows);
            say(QStringLiteral("  %1: %2 мс, строк %3").arg(QString::fromUtf8(q.name)).arg(ms, 0, 'f', 1).arg(rows));
        } catch (const fb::Error &e) {
            say(QStringLiteral("  %1: ошибка: %2").arg(QString::fromUtf8(q.name), e.message()));
        }
    }
}

// The whole-number value of an option within [min, max]; anything else (letters, a sign
// below min, digits beyond max) is refused with a message.
std::optional<int> intOption(const QCommandLineParser &cl, const QString &name, int min, int max)
{
    const QString text = cl.value(name).trimmed();
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (ok && v >= min && v <= max)
        return int(v);
    std::fprintf(stderr, "%s\n",
                 QStringLiteral("Недопустимое значение --%1: \"%2\" (нужно целое число от %3 до %4)")
                     .arg(name, cl.value(name))
                     .arg(min)
                     .arg(max)
                     .toUtf8()
                     .constData());
    return std::nullopt;
}

constexpr int kMaxDocuments = 10'000'000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral("Демонстрационная база данных"));
    cl.addHelpOption();
    cl.addOption({QStringLiteral("create"), QStringLiteral("создать новую БД в файле"), QStringLiteral("path")});
    cl.addOption({QStringLiteral("fill"), QStringLiteral("дополнить существующую БД"), QStringLiteral("path")});
    cl.addOption({QStringLiteral("documents"), QStringLiteral("число документов (3000)"), QStringLiteral("n"), QStringLiteral("3000")});
    cl.addOption({QStringLiteral("seed"), QStringLiteral("начальное число (1)"), QStringLiteral("n"), QStringLiteral("1")});
    cl.addOption({QStringLiteral("setup"), QStringLiteral("записать setup.ini и LocalDataPath для папки"), QStringLiteral("dir")});
    cl.addOption({QStringLiteral("report"), QStringLiteral("замерить уведомления и журналы")});
    cl.process(app);

    const std::optional<int> docs = intOption(cl, QStringLiteral("documents"), 0, kMaxDocuments);
    const std::optional<int> seed = intOption(cl, QStringLiteral("seed"), 0, std::numeric_limits<int>::max());
    if (!docs || !seed)
        return 2;

    data::ensurePrivateLockFolder();
    const QString path = QFileInfo(cl.value(cl.isSet(QStringLiteral("create")) ? QStringLiteral("create") : QStringLiteral("fill"))).absoluteFilePath();
    if (!cl.isSet(QStringLiteral("create")) && !cl.isSet(QStringLiteral("fill"))) {
        cl.showHelp(2);
    }
    try {
        QElapsedTimer t;
        if (cl.isSet(QStringLiteral("create"))) {
            if (QFileInfo::exists(path)) {
                say(QStringLiteral("Файл %1 уже существует").arg(path));
                return 2;
            }
            QDir().mkpath(QFileInfo(path).path());
            t.start();
            data::createDatabase(embedded(path));
            say(QStringLiteral("БД создана за %1 мс: %2").arg(t.elapsed()).arg(path));
        }
        if (*docs > 0) {
            fb::Attachment att;
            att.attach(embedded(path));
            t.start();
            data::fillDemoData(att, *docs, *seed);
            say(QStringLiteral("Документов: %1, заполнено за %2 с").arg(*docs).arg(double(t.elapsed()) / 1000.0, 0, 'f', 1));
        }
        if (cl.isSet(QStringLiteral("report"))) {
            fb::Attachment att;
            att.attach(embedded(path));
            report(att);
        }
        if (cl.isSet(QStringLiteral("setup"))) {
            const QString dir = QFileInfo(cl.value(QStringLiteral("setup"))).absoluteFilePath();
            if (!data::writeWorkstationSettings(dir, QString(), path)) {
                std::fprintf(stderr, "%s\n", QStringLiteral("Не удалось записать настройки рабочего места в %1").arg(dir).toUtf8().constData());
                return 1;
            }
            say(QStringLiteral("Настройки рабочего места записаны в %1").arg(data::WorkstationSettings::setupIniPath(dir)));
        }
    } catch (const fb::Error &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

#include "schema.h"
#include "fb/fb_statement.h"
#include "script/script_engine.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv::data {

namespace {
// A folder of shipped files: the environment variable first, then the installed copy beside
// the program (<prefix>/bin/../share/korvest/<name>), then the source tree it was built from.
QString shippedDir(const char *envName, const QString &name, const QString &builtIn)
{
    const QByteArray env = qgetenv(envName);
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/korvest/") + name);
    if (QFileInfo(installed).isDir() || builtIn.isEmpty() || !QFileInfo(builtIn).isDir())
        return installed;
    return builtIn;
}
} // namespace

QString schemaDir()
{
#ifdef KV_SCHEMA_DIR
    return shippedDir("KV_SCHEMA_DIR", QStringLiteral("schema"), QStringLiteral(KV_SCHEMA_DIR));
#else
    return shippedDir("KV_SCHEMA_DIR", QStringLiteral("schema"), QString());
#endif
}

QString reportsDir()
{
#ifdef KV_REPORTS_DIR
    return shippedDir("KV_REPORTS_DIR", QStringLiteral("reports"), QStringLiteral(KV_REPORTS_DIR));
#else
    return shippedDir("KV_REPORTS_DIR", QStringLiteral("reports"), QString());
#endif
}

int installReports(const QString &localDataPath)
{
    const QDir from(reportsDir());
    const QString to = QDir(localDataPath).filePath(QStringLiteral("reports"));
    QDir().mkpath(to);
    int copied = 0;
    for (const QString &f : from.entryList({QStringLiteral("*.html")}, QDir::Files)) {
        const QString dst = QDir(to).filePath(f);
        if (!QFileInfo::exists(dst) && QFile::copy(from.filePath(f), dst))
            ++copied;
    }
    return copied;
}

QStringList creationScripts()
{
    QDir dir(QDir(schemaDir()).filePath(QStringLiteral("create")));
    QStringList out;
    for (const QString &f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        out.append(dir.filePath(f));
    return out;
}

void runScriptFile(fb::Attachment &att, const QString &path, const ProgressLog &log)
{
    QString readError;
    const QString text = ScriptEngine::readScriptFile(path, &readError);
    if (!readError.isEmpty())
        throw fb::Error::client(QStringLiteral("Не удалось прочитать %1: %2").arg(path, readError));
    if (log)
        log(QFileInfo(path).fileName());
    ScriptEngine engine;
    engine.useAttachment(&att);
    QString failure;
    ScriptEngine::Callbacks cb;
    cb.error = [&](const QString &statement, const QString &error) {
        failure = QStringLiteral("%1: %2\n%3").arg(QFileInfo(path).fileName(), error, statement.left(400));
        return 1;
    };
    engine.setCallbacks(cb);
    const auto r = engine.run(text);
    if (r.failed)
        throw fb::Error::client(failure);
}

void createDatabase(const fb::ConnectParams &p, const ProgressLog &log)
{
    const QStringList scripts = creationScripts();
    if (scripts.isEmpty())
        throw fb::Error::client(QStringLiteral("Не найдены сценарии создания БД в %1").arg(schemaDir()));
    fb::Attachment att;
    att.create(p);
    for (const QString &s : scripts)
        runScriptFile(att, s, log);
    if (QFileInfo::exists(nonWorkingDaysFile()))
        loadNonWorkingDays(att);
    att.detach();
}

QString nonWorkingDaysFile()
{
    return QDir(schemaDir()).filePath(QStringLiteral("non_working_days.txt"));
}

int loadNonWorkingDays(fb::Attachment &att, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw fb::Error::client(QStringLiteral("Не удалось прочитать %1").arg(path));
    fb::Transaction tr(att, fb::Transaction::Kind::Update);
    tr.start();
    fb::Statement add(att, QStringLiteral("INSERT INTO NON_WORKING_DAYS (DAT, NOTE) SELECT CAST(:DAT AS DATE), "
                                          "CAST(:NOTE AS VARCHAR(100)) FROM RDB$DATABASE WHERE NOT EXISTS "
                                          "(SELECT 1 FROM NON_WORKING_DAYS d WHERE d.DAT = :DAT)"));
    int added = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QDate day = QDate::fromString(line.left(10), Qt::ISODate);
        if (!day.isValid())
            throw fb::Error::client(QStringLiteral("%1: неверная дата в строке \"%2\"").arg(path, line));
        add.setParam(QStringLiteral("DAT"), day);
        add.setParam(QStringLiteral("NOTE"), line.mid(10).trimmed().left(100));
        add.execute(tr);
        added += static_cast<int>(add.affectedRows());
    }
    tr.commit();
    return added;
}

QString startingBooksScript()
{
    return QDir(schemaDir()).filePath(QStringLiteral("seed/starting_books.sql"));
}

void fillDemoData(fb::Attachment &att, int documents, int seed, const ProgressLog &log)
{
    // The demo starts from the books every new organisation's database gets.
    runScriptFile(att, startingBooksScript(), log);
    runScriptFile(att, QDir(schemaDir()).filePath(QStringLiteral("demo/demo_data.sql")), log);
    fb::Transaction tr(att, fb::Transaction::Kind::Update);
    tr.start();
    fb::Statement fill(att, QStringLiteral("EXECUTE PROCEDURE DEMO_FILL(:N, :SEED)"));
    fill.setParam(QStringLiteral("N"), documents);
    fill.setParam(QStringLiteral("SEED"), seed);
    fill.execute(tr);
    tr.commit();
    // The generator's procedures stay in use by this attachment until it ends.
    const fb::ConnectParams params = att.params();
    att.detach();
    att.attach(params);
    const QString drop = QDir(schemaDir()).filePath(QStringLiteral("demo/drop_demo.sql"));
    if (QFileInfo::exists(drop))
        runScriptFile(att, drop, log);
}

} // namespace kv::data

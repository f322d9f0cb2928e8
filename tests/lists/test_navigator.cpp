// The query navigator on a real database and real files: transfer files, saved settings
// under QBE, the stored default, and the runner with its error files.
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "dataset/dataset_model.h"
#include "fb/fb_statement.h"
#include "list_window.h"
#include "navigator/nav_settings.h"
#include "navigator/query_navigator.h"
#include "navigator/statement_builder.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QHeaderView>
#include <QTableView>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

using kv::data::Dataset;
using kv::nav::NavEntry;
using kv::nav::NavError;
using kv::nav::NavSettingsStore;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;
using namespace kv::nav;

namespace {

// The message every server failure and every refused non-SELECT statement is expected to raise.
const QString kRunError = QStringLiteral("Ошибка выполнения запроса!!! Обратитесь к администратору!!!");

// An unopenable file yields an empty array, so a missing file compares equal to empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are created first. On an open failure, QVERIFY returns from this helper only and
// marks the running test as failed.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file under a folder, relative to it.
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    // Hidden files and every subfolder are included, so a file written anywhere under the root
    // shows up in before/after comparisons. The list is sorted so those comparisons do not depend
    // on directory order.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Builds one field-settings record from an expression, a stored type, a title and a width.
NavField rec(const QString &naim, StoredFieldType type, const QString &title, int width)
{
    NavField r;
    r.expression = naim;
    r.type = type;
    r.title = title;
    r.width = width;
    return r;
}

// The two files of a saved setting of n rows, as the navigator writes them.
QList<NavEntry> settingEntries(const QString &name, int n, const QString &expression = "ID")
{
    // Row 0 holds the given expression and the others are F1…F(n-1), so n = 3 gives ID, F1, F2.
    // The grid is built from those records, so its row count matches the record count, as the
    // importer expects.
    ConditionGrid grid;
    NavFieldSettings prop;
    for (int i = 0; i < n; ++i)
        prop.append(rec(i == 0 ? expression : QString("F%1").arg(i), StoredFieldType::ftInteger,
                        QString("Поле номер %1 настройки").arg(i), 60));
    grid.resetFrom(prop);
    return {{name + ".dat", grid.toBytes()}, {name + ".pqr", prop.toIniBytes()}};
}

// A transfer file written by hand: two entries, "Отбор.dat" and "Отбор.pqr", each an
// independent zlib stream, one right after the other.
const QByteArray kTwoStreams = QByteArray::fromHex("0200000009000000cef2e1eef02e6461741300000078daf30ef3730c730ff274"
                                                   "5130e42aca2f2fb635e00200369d054a09000000cef2e1eef02e707172130000"
                                                   "0078da8b76ce2fcd2b094a4d8ee5e54ace2bb135e0e5020041c605bc");

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    std::unique_ptr<Dataset> m_ds;
    // Holds the three field records (ID, FAM, PAY) written as the GR column of every SET_NAV row
    // this test inserts.
    NavFieldSettings m_prop;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Inserts one navigator definition. NAME is the source (a table or a procedure call).
    // NASTR_GRID is NULL when no grid bytes are given. QUERY is the default statement, and GR
    // holds the records of m_prop, so m_prop must be filled first.
    void addSetNav(int id, const QString &from, const QByteArray &grid = {})
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db,
                            "INSERT INTO SET_NAV (ID, NAME, NASTR_GRID, QUERY, GR) VALUES (:ID, :NAME, :G, :Q, :GR)");
        s.setParam("ID", id);
        s.setParam("NAME", from);
        s.setParam("G", grid.isEmpty() ? QVariant() : QVariant(grid));
        s.setParam("Q", QByteArray("SELECT ID, FAM, PAY FROM T ORDER BY ID"));
        s.setParam("GR", m_prop.toIniBytes());
        uow.exec(s);
        uow.commit();
    }
    // The folder under the local data path that holds the saved-settings subfolders, their ini
    // file and the error files.
    QString qbe() const { return m_dm->LocalDataPath + "/QBE"; }
    // Counts the rows of T through a read transaction. The tests use it to show that a refused
    // statement changed no rows.
    int rowsOfT()
    {
        kv::fb::Statement s(m_dm->db, "SELECT COUNT(*) FROM T");
        s.execute(m_dm->readTr());
        s.fetch();
        return s.value(0).toInt();
    }

    // A list window over the test dataset with the navigator of SET_NAV row id.
    std::unique_ptr<ListWindow> list(int id, const QString &from, const QString &key,
                                          const QueryParameters &params = {{"Cnt_Grid", 100}})
    {
        // dSet_nav is reopened so that SET_NAV rows inserted after it was first opened are seen.
        // An unknown id returns nullptr. key selects both the settings subfolder "key\" and the
        // ini section "NavSubmenuItem_key". fillSavedSettings then loads that list's saved names
        // into the window.
        auto w = std::make_unique<ListWindow>();
        w->setDataset(m_ds.get());
        w->resize(800, 500);
        w->show();
        m_dm->dSet_nav->close();
        m_dm->dSet_nav->open();
        if (!m_dm->dSet_nav->locate("ID", id))
            return nullptr;
        w->createNavigator(w.get(), w.get(), m_ds.get(), m_dm->dSet_nav, from, w->m_grid, "NavSubmenuItem_" + key,
                      m_ds.get(), params, key + "\\", nullptr);
        w->fillSavedSettings();
        return w;
    }

private slots:
    // P_T returns the rows with ID >= MIN_ID, so tests can pass a procedure parameter. SET_NAV
    // rows 9001 and 9002 read table T, and row 9003 reads the procedure. PAY is given width -1.
    void initTestCase()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        QVERIFY(!m_dm->LocalDataPath.isEmpty());
        exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, FAM VARCHAR(40), PAY NUMERIC(18,2))");
        exec("INSERT INTO T VALUES (1, 'Иванов', 10.50)");
        exec("INSERT INTO T VALUES (2, 'О''Нил', 20.00)");
        exec("INSERT INTO T VALUES (3, 'Петров', 30.25)");
        exec("INSERT INTO T VALUES (4, 'Сидоров', NULL)");
        exec("CREATE PROCEDURE P_T (MIN_ID INTEGER) RETURNS (ID INTEGER, FAM VARCHAR(40), PAY NUMERIC(18,2)) AS "
             "BEGIN FOR SELECT ID, FAM, PAY FROM T WHERE ID >= :MIN_ID ORDER BY ID INTO :ID, :FAM, :PAY DO SUSPEND; "
             "END");
        m_prop.append(rec("ID", StoredFieldType::ftInteger, "Номер", 60));
        m_prop.append(rec("FAM", StoredFieldType::ftString, "Фамилия", 150));
        m_prop.append(rec("PAY", StoredFieldType::ftBCD, "Сумма", -1));
        addSetNav(9001, "T");
        addSetNav(9002, "T");
        addSetNav(9003, "P_T(:MIN_ID)");
        m_ds = std::make_unique<Dataset>(*m_dm, "dT");
    }

    // ---- transfer files

    void navRoundTrip()
    {
        // Each key has its own folder under QBE, so a setting exported from one store can be
        // imported into the other.
        const NavSettingsStore from(m_dm->LocalDataPath, "7001\\", "NavSubmenuItem_7001");
        const NavSettingsStore to(m_dm->LocalDataPath, "7002\\", "NavSubmenuItem_7002");
        QVERIFY(from.ensureFolder());
        // Two hundred rows make the .dat large enough for the compression check below to mean
        // something.
        const QList<NavEntry> files = settingEntries("Архив №2", 200);
        const QByteArray big = files[0].data;
        const QByteArray pqr = files[1].data;
        writeAll(from.datPath("Архив №2"), big);
        writeAll(from.pqrPath("Архив №2"), pqr);
        const QString nav = m_env.path("archive.nav");
        from.exportFiles(nav, {from.datPath("Архив №2"), from.pqrPath("Архив №2")});

        // The layout: count, then name length, WIN1251 name, size, zlib stream at level 9.
        const QByteArray bytes = readAll(nav);
        // The entry name "Архив №2.dat" is 12 characters, one byte each in WIN1251. So bytes 0–3
        // hold the count 2, bytes 4–7 the length 12, bytes 8–19 the name, bytes 20–23 the
        // uncompressed size, and the zlib stream starts at byte 24.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), 2u);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), 12u);
        QCOMPARE(bytes.mid(8, 12), kv::platform::toWin1251("Архив №2.dat"));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 20), quint32(big.size()));
        QCOMPARE(bytes.mid(24, 2), QByteArray::fromHex("78da"));
        // Less than a third of the grid file's size shows that the stream is really compressed.
        QVERIFY(bytes.size() < big.size() / 3);

        // importFile returns the setting name, and both files come out byte for byte in the target
        // store's folder.
        QCOMPARE(to.importFile(nav), QString("Архив №2"));
        QCOMPARE(readAll(to.datPath("Архив №2")), big);
        QCOMPARE(readAll(to.pqrPath("Архив №2")), pqr);
    }

    void twoConcatenatedStreams()
    {
        const QList<NavEntry> entries = kv::nav::decodeNav(kTwoStreams);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].name, QString("Отбор.dat"));
        QCOMPARE(entries[0].data, QByteArray("KVNAVGRID 1\nrows=0\n"));
        QCOMPARE(entries[1].name, QString("Отбор.pqr"));
        QCOMPARE(entries[1].data, QByteArray("[CountRec]\r\ncnt=0\r\n"));
        // Our encoder gives the same bytes for the same files.
        QCOMPARE(kv::nav::encodeNav(entries), kTwoStreams);
    }

    void hostileEntryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../x.dat";
        QTest::newRow("slash") << "a/b.dat";
        QTest::newRow("backslash") << "..\\..\\x.dat";
        QTest::newRow("empty") << "";
        QTest::newRow("dot-dot") << "..";
        QTest::newRow("control") << "x\n.dat";
        QTest::newRow("other extension") << "autorun.sh";
        QTest::newRow("no base name") << ".dat";
    }
    void hostileEntryNames()
    {
        QFETCH(QString, name);
        const NavSettingsStore store(m_dm->LocalDataPath, "7100\\", "NavSubmenuItem_7100");
        const QString nav = m_env.path("hostile.nav");
        writeAll(nav, kv::nav::encodeNav({{"Хорошая.dat", "ok"}, {name, "payload"}}));
        // The snapshot covers the whole test root, so a write outside the store's folder would
        // also be caught.
        const QStringList before = filesUnder(m_env.root());
        QVERIFY_THROWS_EXCEPTION(NavError, store.importFile(nav));
        // Nothing is written, not even the good entry before the bad one.
        QCOMPARE(filesUnder(m_env.root()), before);
    }

    void truncatedOrCorruptFile()
    {
        // The 3000 identical bytes make a short stream. For the entry "A.dat" (5 bytes), the name
        // fills bytes 8–12, the stated size bytes 13–16, and the stream starts at byte 17.
        const QByteArray good = kv::nav::encodeNav({{"A.dat", QByteArray(3000, 'a')}, {"A.pqr", "[CountRec]"}});
        QCOMPARE(kv::nav::decodeNav(good).size(), 2);
        // Each cut falls at a different place: empty, inside the count, right after it, after the
        // name length, at the size field, inside the first stream, halfway, and one byte short.
        // Every cut must raise the "corrupt" error.
        for (const qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(4), qsizetype(8), qsizetype(13),
                                    qsizetype(20), good.size() / 2, good.size() - 1}) {
            try {
                kv::nav::decodeNav(good.left(cut));
                QFAIL(qPrintable(QString("a file cut at %1 was accepted").arg(cut)));
            } catch (const NavError &e) {
                QVERIFY(e.message().startsWith("Файл настроек навигатора повреждён"));
            }
        }
        QByteArray flipped = good;
        // Byte 30 lies inside the first compressed stream, which starts at byte 17.
        flipped[30] = char(flipped[30] ^ 0x55);
        QVERIFY_THROWS_EXCEPTION(NavError, kv::nav::decodeNav(flipped));
        // A stated size that the stream does not give.
        QByteArray wrongSize = good;
        // The size field at byte 13 now states 2999, but the stream inflates to 3000.
        qToLittleEndian<quint32>(2999, wrongSize.data() + 13);
        QVERIFY_THROWS_EXCEPTION(NavError, kv::nav::decodeNav(wrongSize));
        // No entries, too many entries, a name or size beyond the limits.
        QVERIFY_THROWS_EXCEPTION(NavError, kv::nav::decodeNav(QByteArray(4, '\0')));
        QByteArray many = good;
        // Overwrites the entry count at byte 0 with one million.
        qToLittleEndian<quint32>(1000000, many.data());
        QVERIFY_THROWS_EXCEPTION(NavError, kv::nav::decodeNav(many));
        QByteArray longName = good;
        // Overwrites the first name length at byte 4; 510 overwrites the first stated size at byte
        // 13.
        qToLittleEndian<quint32>(0x7fffffff, longName.data() + 4);
        QVERIFY_THROWS_EXCEPTION(NavError, kv::nav::decodeNav(longName));
        QByteArray huge = good;
        qToLittleEndian<quint32>(0xffffffff, huge.data() + 13);
        QVERIFY_THROWS_EXCEPTION(NavError, kv::nav::decodeNav(huge));
        // The importer refuses such a file and the list's folder stays empty.
        const NavSettingsStore store(m_dm->LocalDataPath, "7200\\", "NavSubmenuItem_7200");
        writeAll(m_env.path("cut.nav"), good.left(good.size() - 1));
        QVERIFY_THROWS_EXCEPTION(NavError, store.importFile(m_env.path("cut.nav")));
        QVERIFY(!QDir(store.folder()).exists() || filesUnder(store.folder()).isEmpty());
    }

    // Transfer files that are refused whole: nothing is written, no name is added.
    void importRefusals_data()
    {
        // Each row gives the transfer-file bytes and the prefix its error message must start with.
        // In settingEntries, index 0 is the .dat and index 1 the .pqr.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QList<NavEntry> a = settingEntries("А", 3);
        const QList<NavEntry> b = settingEntries("Б", 3);
        const QString corrupt = "Файл настроек навигатора повреждён: ";
        QTest::newRow("only the .pqr") << encodeNav({a[1]}) << corrupt + "настройка неполная";
        QTest::newRow("only the .dat") << encodeNav({a[0]}) << corrupt + "настройка неполная";
        QTest::newRow("two settings") << encodeNav(a + b) << corrupt + "в нём файлы разных настроек";
        QTest::newRow("a file twice") << encodeNav({a[0], a[0], a[1]}) << corrupt + "файл \"А.dat\" повторяется";
        QTest::newRow("grid unreadable") << encodeNav({{"А.dat", "not a grid"}, a[1]}) << corrupt + "файл \"А.dat\"";
        // A 3-row grid paired with a 4-record .pqr, so the rows and the records disagree.
        QTest::newRow("rows and records differ") << encodeNav({a[0], settingEntries("А", 4)[1]})
                                                 << corrupt + "файл \"А.pqr\"";
        // kSequenceRefusal is the refusal for formulas that use gen_id or "next value for",
        // checked here through an imported setting.
        QTest::newRow("generator in a formula") << encodeNav(settingEntries("А", 3, "(gen_id(GEN_NDOC_VXOD, 1000))"))
                                                << kSequenceRefusal;
        QTest::newRow("next value in a formula")
            << encodeNav(settingEntries("А", 3, "(next value for GEN_NDOC_ISXOD)")) << kSequenceRefusal;
        QTest::newRow("bytes after the last stream") << encodeNav(a) + QByteArray("x") << corrupt + "после последнего";
        // Each stream is small; what they inflate to is not.
        const QByteArray zeros(3 * 1024 * 1024, ' ');
        QTest::newRow("inflated total too big") << encodeNav({{"А.dat", zeros}, {"А.pqr", zeros}})
                                                << corrupt + "распакованные файлы больше";
    }
    void importRefusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Keeps every refused file small, so each refusal comes from the content and not from the
        // size of the transfer file.
        QVERIFY(bytes.size() < 64 * 1024);
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        // The names are taken before the import and compared after it, to show that no name was
        // added.
        const QStringList names = w->m_navigator->savedSettings();
        const QString nav = m_env.path("refused.nav");
        writeAll(nav, bytes);
        const QStringList before = filesUnder(m_env.root());
        try {
            w->m_navigator->importFrom(nav);
            QFAIL("the file was accepted");
        } catch (const NavError &e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
        }
        QCOMPARE(filesUnder(m_env.root()), before);
        QCOMPARE(w->m_navigator->savedSettings(), names);
    }

    // ---- saved settings

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        // Refused: empty and dot names, path separators, control characters, and leading or
        // trailing spaces. Below, a name that cannot be written in WIN1251 and a name of 101
        // characters are refused too.
        for (const char *n : {"", ".", "..", "a/b", "a\\b", "../x", "x\ny", "tab\tname", " lead", "trail "})
            QTest::newRow(n) << QString::fromUtf8(n);
        QTest::newRow("no WIN1251") << QString("日本");
        QTest::newRow("too long") << QString(101, u'ж');
    }
    void refusedNames()
    {
        QFETCH(QString, name);
        // The name check is tested directly first. Saving through the navigator must then throw
        // and write nothing.
        QVERIFY(!kv::nav::isSafeSettingName(name));
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        const QStringList before = filesUnder(m_env.root());
        QVERIFY_THROWS_EXCEPTION(NavError, w->m_navigator->saveSetting(name));
        QCOMPARE(filesUnder(m_env.root()), before);
        // An empty list is expected because 9001 has no saved names at this point: the earlier
        // tests refused every import into it.
        QCOMPARE(w->m_navigator->savedSettings(), QStringList());
    }

    void saveLoadDelete()
    {
        auto w = list(9002, "T", "9002");
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        // Row 9002 has no grid bytes, yet it reports a stored default. Its 3 condition rows match
        // the 3 records in GR.
        QVERIFY(nav->hasStoredDefault());
        QCOMPARE(nav->statusText(0), QString("Настройка навигатора:"));
        QCOMPARE(nav->statusText(1), QString("по умолчанию"));
        QCOMPARE(nav->conditionGrid()->rows(), 3);

        // Saved before anything is changed, so "Входящие за март" holds the default state.
        nav->saveSetting("Входящие за март");
        nav->conditionGrid()->setShown(1, false);
        nav->conditionGrid()->setCondition(0, "больше", "1");
        {
            ScriptedMessages msgs;
            // The typed name has spaces at both ends, yet it is saved as "Без фамилии".
            // refusedNames shows that a name with a leading space is refused, so the spaces must
            // be trimmed before the name is checked.
            msgs.expectInput(" Без фамилии ", "Имя");
            nav->saveSettingAs();
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QCOMPARE(msgs.shown().first().caption, QString("Сохранение новой настройки"));
        }
        const QString folder = qbe() + "/9002";
        QCOMPARE(filesUnder(folder), QStringList({"Без фамилии.dat", "Без фамилии.pqr", "Входящие за март.dat",
                                                  "Входящие за март.pqr"}));
        // Names are listed in the order they were saved, not alphabetically as the file list above
        // is.
        QCOMPARE(nav->savedSettings(), QStringList({"Входящие за март", "Без фамилии"}));
        // Saving under a new name does not switch the status line away from the default.
        QCOMPARE(nav->statusText(1), QString("по умолчанию"));
        // Exporting while the default is shown writes nothing.
        nav->exportTo(m_env.path("nothing.nav"));
        QVERIFY(!QFile::exists(m_env.path("nothing.nav")));

        // The names are kept in WIN1251 in the list's own section.
        const kv::platform::IniFile ini(qbe() + "/NavSubmenuItem.ini", kv::platform::IniFile::Encoding::Win1251);
        QVERIFY(ini.hasSection("NavSubmenuItem_9002"));
        QVERIFY(readAll(qbe() + "/NavSubmenuItem.ini").contains(kv::platform::toWin1251("Без фамилии")));

        // Restoring the default brings back the hidden row, clears the condition and forgets the
        // loaded files.
        nav->restoreDefault();
        QVERIFY(nav->conditionGrid()->isShown(1));
        QCOMPARE(nav->conditionGrid()->cell(0, kv::nav::colWhere), QString());
        QVERIFY(nav->loadedFiles().isEmpty());

        // Index 1 is "Без фамилии", the setting saved with row 1 hidden and the "больше"
        // condition.
        nav->loadSavedSetting(1);
        QCOMPARE(nav->statusText(1), QString("Без фамилии"));
        QVERIFY(!nav->conditionGrid()->isShown(1));
        QCOMPARE(nav->conditionGrid()->cell(0, kv::nav::colWhere), QString("больше"));
        QCOMPARE(nav->propQuery().count(), 3);
        QCOMPARE(nav->loadedFiles(), QStringList({folder + "/Без фамилии.dat", folder + "/Без фамилии.pqr"}));
        // Saving under the name shown replaces the files without a second entry.
        nav->saveSetting("Без фамилии");
        QCOMPARE(nav->savedSettings().size(), 2);

        // Another window of the same list sees the names.
        auto other = list(9002, "T", "9002");
        QCOMPARE(other->m_navigator->savedSettings(), nav->savedSettings());
        QCOMPARE(other->m_savedSettingsMenu->actions().size(), 2);
        other.reset();

        // Export the loaded setting and import it into another list.
        nav->exportTo(m_env.path("march.nav"));
        const QList<NavEntry> carried = kv::nav::decodeNav(readAll(m_env.path("march.nav")));
        QCOMPARE(carried.size(), 2);
        QCOMPARE(carried[0].name, QString("Без фамилии.dat"));
        QCOMPARE(carried[1].name, QString("Без фамилии.pqr"));
        QCOMPARE(carried[1].data, readAll(folder + "/Без фамилии.pqr"));
        // Importing into list 9001 writes into QBE/9001 and adds the name there.
        auto third = list(9001, "T", "9001");
        third->m_navigator->importFrom(m_env.path("march.nav"));
        QCOMPARE(third->m_navigator->savedSettings(), QStringList({"Без фамилии"}));
        QCOMPARE(readAll(qbe() + "/9001/Без фамилии.dat"), readAll(folder + "/Без фамилии.dat"));
        third->m_navigator->loadSavedSetting(0);
        QVERIFY(!third->m_navigator->conditionGrid()->isShown(1));
        third.reset();

        // Delete: No keeps everything, Yes removes the files and the entry of both lists.
        {
            // After "No", index 0 is still "Входящие за март", so the "Yes" below deletes that
            // setting.
            ScriptedMessages msgs;
            msgs.expectQuestion(Messages::Answer::No, "Удалить выбранную настройку навигатора?",
                                Messages::Kind::Question);
            nav->deleteSavedSetting(0);
            QCOMPARE(nav->savedSettings().size(), 2);
            msgs.expectQuestion(Messages::Answer::Yes, "Удалить выбранную настройку навигатора?",
                                Messages::Kind::Question);
            nav->deleteSavedSetting(0);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        QCOMPARE(nav->savedSettings(), QStringList({"Без фамилии"}));
        // A fresh store over the same key reads the same remaining name from the ini file.
        QCOMPARE(nav->savedSettingsForDeletion(), QStringList({"Без фамилии"}));
        QCOMPARE(filesUnder(folder), QStringList({"Без фамилии.dat", "Без фамилии.pqr"}));
        QCOMPARE(NavSettingsStore(m_dm->LocalDataPath, "9002\\", "NavSubmenuItem_9002").loadNames(),
                 QStringList({"Без фамилии"}));

        // A missing grid file names its path in the error.
        QFile::remove(folder + "/Без фамилии.dat");
        try {
            nav->loadSavedSetting(0);
            QFAIL("expected an error");
        } catch (const NavError &e) {
            // The message carries the full path of the missing grid file.
            QCOMPARE(e.message(), "Ошибка загрузки настройки навигатора!(" + folder +
                                      "/Без фамилии.dat) Перезапустите программу!!!");
        }
    }

    // ---- the runner

    void runnerRebuildsColumnsWithParameters()
    {
        // Cnt_Grid and min_id are given in letter cases that differ from the statement's :cnt_grid
        // and :MIN_ID. Rows with ID >= 2, limited to 2, give IDs 2 and 3.
        auto w = list(9003, "P_T(:MIN_ID)", "9003", {{"Cnt_Grid", 2}, {"min_id", 2}});
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        nav->conditionGrid()->setShown(2, false); // PAY is fetched and hidden
        nav->showNavigator();
        QVERIFY(nav->isVisible());
        // The list's toolbar is hidden while the navigator is shown.
        QVERIFY(!w->m_toolBar->isVisible());
        QSignalSpy executed(nav, &QueryNavigator::queryExecuted);
        nav->runQuery();
        QCOMPARE(executed.size(), 1);
        QVERIFY(!nav->isVisible());
        QVERIFY(w->m_toolBar->isVisible());
        QVERIFY(w->m_grid->isVisible());
        // The column list is built from the three records, and the source text is taken from NAME.
        QCOMPARE(m_ds->selectSql(), QString("Select first :cnt_grid ID, FAM, PAY from P_T(:MIN_ID)"));
        // Cnt_Grid and the procedure's parameter, names in any letter case.
        QCOMPARE(m_ds->recordCount(), 2);
        QCOMPARE(m_ds->value(0, "ID").toInt(), 2);
        QCOMPARE(m_ds->value(1, "FAM").toString(), QString("Петров"));
        DataGrid *gr = w->m_grid;
        QCOMPARE(gr->columnCount(), 3);
        QCOMPARE(gr->columnTitle(0), QString("Номер"));
        QCOMPARE(gr->columnTitle(1), QString("Фамилия"));
        // The key column ID waits until the user shows the keys.
        QVERIFY(!gr->isColumnVisible(0) && gr->isColumnVisible(1));
        QVERIFY(!gr->isColumnVisible(2));
        gr->setKeyColumnsShown(true);
        // Showing the keys reveals the ID column but not PAY, which stays hidden because its row
        // was hidden in the navigator.
        QVERIFY(gr->isColumnVisible(0) && !gr->isColumnVisible(2));
        gr->setKeyColumnsShown(false);
        // The stored default's widths are a starting point: the columns fit titles and values.
        QVERIFY(!gr->isColumnWidthGiven(1));
        // The column is at least as wide as its title text.
        QVERIFY(gr->columnWidth(1) >= gr->view()->horizontalHeader()->fontMetrics().horizontalAdvance("Фамилия"));

        // Going back to the navigator keeps the width the user gave a column.
        gr->setColumnWidth(1, 210);
        w->showNavigator();
        QVERIFY(nav->isVisible());
        QCOMPARE(nav->propQuery().rec(1)->width, 210);
        // Hiding without running leaves the rows as they are.
        nav->m_hide->trigger();
        QVERIFY(!nav->isVisible());
        QVERIFY(w->m_toolBar->isVisible());
        QCOMPARE(executed.size(), 1);
        QCOMPARE(m_ds->recordCount(), 2);

        // F9 in the condition grid runs the query.
        w->showNavigator();
        QApplication::setActiveWindow(w.get());
        nav->m_conditionView->setFocus();
        QTest::keyClick(nav->m_conditionView, Qt::Key_F9);
        QCOMPARE(executed.size(), 2);
        QVERIFY(!nav->isVisible());
        // The second run keeps the user's width and keeps PAY hidden.
        QCOMPARE(gr->columnWidth(1), 210);
        QVERIFY(!gr->isColumnVisible(2));
    }

    void storedDefaultOfASeededList()
    {
        // SET_NAV row 1 exists before this test inserts anything, and its default describes 17
        // fields.
        auto w = list(1, "SPISOK_ALL_POST", "1001", {{"Cnt_Grid", 50}});
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        QCOMPARE(nav->setNavId(), 1);
        QVERIFY(nav->defaultQuery().contains("SPISOK_ALL_POST"));
        // Right after the navigator is created, the dataset already holds the stored default
        // statement.
        QCOMPARE(m_ds->selectSql(), nav->defaultQuery());
        QCOMPARE(nav->propQuery().count(), 17);
        QCOMPARE(nav->conditionGrid()->rows(), 17);
        // The working copy of the default field settings.
        NavFieldSettings tmp;
        // The working copy of those settings is written as tmpGr_Nastr.ini under the local data
        // path.
        QVERIFY(tmp.loadFromFile(m_dm->LocalDataPath + "/tmpGr_Nastr.ini"));
        QCOMPARE(tmp.count(), 17);
        nav->runQuery();
        QVERIFY(m_ds->isActive());
        DataGrid *gr = w->m_grid;
        QCOMPARE(gr->columnCount(), 17);
        QCOMPARE(gr->columnTitle(0), nav->propQuery().rec(0)->title);
        QVERIFY(!gr->isColumnVisible(0)); // ID, a key
        QVERIFY(gr->isColumnVisible(1));
        QVERIFY(!gr->isColumnVisible(4)); // row 5 is fetched, not shown
        QVERIFY(gr->columnWidth(11) > 30);
    }

    void failedQueryLeavesErrorFiles()
    {
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        // A statement that cannot be built never reaches the server.
        nav->showNavigator();
        // A NUL character as the value stops the statement from being built. The navigator stays
        // open and the dataset stays closed.
        nav->conditionGrid()->setCondition(0, "равно", QString(QChar(0)));
        try {
            nav->runQuery();
            QFAIL("expected an error");
        } catch (const NavError &e) {
            QCOMPARE(e.message(), QString("Ошибка формирования запроса к данным!"));
        }
        QVERIFY(nav->isVisible());
        QVERIFY(!m_ds->isActive());

        nav->conditionGrid()->setCondition(0, "в диапазоне", "10"); // no upper bound: the server refuses it
        // Builds the same statement runQuery will send, so it can be compared with the error file.
        const QString sql = kv::nav::buildStatement(*nav->conditionGrid(), nav->propQuery(), "T");
        // The old error files are removed so the files checked below come from this run.
        QFile::remove(qbe() + "/error_query.err");
        QFile::remove(qbe() + "/error_PropQuery.err");
        try {
            nav->runQuery();
            QFAIL("expected an error");
        } catch (const NavError &e) {
            QCOMPARE(e.message(), kRunError);
        }
        // After a server failure, the grid is hidden with no columns and the navigator is hidden.
        QVERIFY(!m_ds->isActive());
        QVERIFY(w->m_grid->isHidden());
        QCOMPARE(w->m_grid->columnCount(), 0);
        QVERIFY(!nav->isVisible());
        // error_query.err holds the failed statement in WIN1251, and error_PropQuery.err holds the
        // three field records.
        QCOMPARE(readAll(qbe() + "/error_query.err"), kv::platform::toWin1251(sql));
        NavFieldSettings saved;
        QVERIFY(saved.loadFromFile(qbe() + "/error_PropQuery.err"));
        QCOMPARE(saved.count(), 3);
        QCOMPARE(saved.rec(1)->title, QString("Фамилия"));

        // The next query that works brings the grid and its columns back.
        nav->conditionGrid()->setCondition(0, "в диапазоне", "2/3");
        nav->runQuery();
        QVERIFY(w->m_grid->isVisibleTo(w.get()));
        QCOMPARE(w->m_grid->columnCount(), 3);
        QCOMPARE(m_ds->recordCount(), 2);
    }

    // A value typed into a condition cell counts when the query runs from the open editor.
    void typedValueRunsFromTheEditor_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F9") << true;
        QTest::newRow("Выполнить запрос") << false;
    }
    void typedValueRunsFromTheEditor()
    {
        QFETCH(bool, byKey);
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        ConditionGrid &g = *nav->conditionGrid();
        // The condition is set in the model. The value is only typed into the open editor, so it
        // is not yet committed when the run starts.
        g.setCell(0, colWhere, "больше");
        nav->showNavigator();
        QApplication::setActiveWindow(w.get());
        ConditionGridView *view = nav->m_conditionView;
        view->setCurrentIndex(g.index(0, colValues));
        view->edit(g.index(0, colValues));
        // The editor is found by the object name it is given, AdvEditEditLink1.
        auto *editor = view->findChild<QLineEdit *>("AdvEditEditLink1");
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, "2");
        QSignalSpy executed(nav, &QueryNavigator::queryExecuted);
        if (byKey)
            QTest::keyClick(editor, Qt::Key_F9);
        else
            nav->m_runQuery->trigger();
        QCOMPARE(executed.size(), 1);
        QCOMPARE(g.cell(0, colValues), QString("2"));
        // The typed "2" reaches the statement as ID>'2', which selects IDs 3 and 4.
        QVERIFY2(m_ds->selectSql().contains("\nwhere ID>'2'"), qPrintable(m_ds->selectSql()));
        QCOMPARE(m_ds->recordCount(), 2);
    }

    // No navigator text may move a generator: statements, formulas, saved settings.
    void generatorsStayPut()
    {
        // GEN_ID with step 0 reads the generator without moving it. The value is compared before
        // and after the whole test.
        const auto counter = [&] {
            kv::fb::Statement s(m_dm->db, "SELECT GEN_ID(GEN_NDOC_VXOD, 0) FROM RDB$DATABASE");
            s.execute(m_dm->readTr());
            s.fetch();
            return s.value(0).toLongLong();
        };
        const qint64 before = counter();
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        // Returns true only for a NavError carrying the sequence refusal. Any other NavError gives
        // false, and other exception types propagate.
        const auto refused = [&](const std::function<void()> &run) {
            try {
                run();
            } catch (const NavError &e) {
                return e.message() == kSequenceRefusal;
            }
            return false;
        };
        QVERIFY(refused([&] { nav->runStatement("SELECT gen_id(GEN_NDOC_VXOD, 1000) FROM RDB$DATABASE"); }));
        // Extra spaces and a comment between the words do not get past the check.
        QVERIFY(refused([&] { nav->runStatement("SELECT NEXT  VALUE /**/ FOR GEN_NDOC_VXOD FROM RDB$DATABASE"); }));
        // A formula row that reached the settings is refused when the query runs.
        nav->propQuery().rec(2)->expression = "(gen_id(GEN_NDOC_VXOD, 1000))";
        QVERIFY(refused([&] { nav->runQuery(); }));
        // A saved setting holding it does not load.
        const QList<NavEntry> files = settingEntries("Счётчик", 3, "GEN_ID(GEN_NDOC_VXOD, 1000)");
        const NavSettingsStore store(m_dm->LocalDataPath, "9001\\", "NavSubmenuItem_9001");
        QVERIFY(store.ensureFolder());
        writeAll(store.datPath("Счётчик"), files[0].data);
        writeAll(store.pqrPath("Счётчик"), files[1].data);
        store.storeNames({"Счётчик"});
        auto other = list(9001, "T", "9001");
        QVERIFY(refused([&] { other->m_navigator->loadSavedSetting(0); }));
        // The refused load leaves the field settings empty and no files recorded as loaded.
        QCOMPARE(other->m_navigator->propQuery().count(), 0);
        QVERIFY(other->m_navigator->loadedFiles().isEmpty());
        store.storeNames({});
        QCOMPARE(counter(), before);
    }

    // A long query shows "Выполнение запроса..." with "Отмена"; stopping it is no error:
    // no message, no error files, the conditions come back, and the next query runs.
    void longQueryCanBeStopped()
    {
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        QueryNavigator *nav = w->m_navigator;
        QFile::remove(qbe() + "/error_query.err");
        ScriptedMessages script;
        QString label;
        QTimer stopper;
        // Every 50 ms, the timer looks for a visible top-level progress dialog named
        // QueryProgress, records its label and clicks its "Отмена" button. Because the timer fires
        // while runStatement is still running, events must be processed during the query.
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *progress = qobject_cast<QProgressDialog *>(top);
                    progress && progress->objectName() == "QueryProgress" && progress->isVisible()) {
                    label = progress->labelText();
                    if (auto *stop = progress->findChild<QPushButton *>(); stop && stop->text() == "Отмена")
                        stop->click();
                }
        });
        stopper.start(50);
        // Four copies of RDB$FIELDS joined with each other make the statement run long enough to
        // be stopped.
        nav->runStatement("SELECT ID, FAM, PAY FROM T WHERE "
                          "(SELECT COUNT(*) FROM RDB$FIELDS a, RDB$FIELDS b, RDB$FIELDS c, RDB$FIELDS d) > 0");
        stopper.stop();
        QCOMPARE(label, QString("Выполнение запроса..."));
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!QFile::exists(qbe() + "/error_query.err"));
        QVERIFY(!m_ds->isActive());
        QVERIFY(nav->isVisible());

        // A stop asked when nothing runs any more does not stop the next statement.
        m_dm->db.cancelOperation();
        nav->runStatement("SELECT ID, FAM, PAY FROM T ORDER BY ID");
        QCOMPARE(m_ds->recordCount(), 4);
        QVERIFY(w->m_grid->isVisibleTo(w.get()));
    }

    void onlySelectRuns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("delete") << "DELETE FROM T";
        QTest::newRow("update") << "UPDATE T SET FAM = 'x'";
        QTest::newRow("block") << "EXECUTE BLOCK AS BEGIN DELETE FROM T; END";
    }
    void onlySelectRuns()
    {
        QFETCH(QString, sql);
        auto w = list(9001, "T", "9001");
        QVERIFY(w && w->m_navigator);
        try {
            w->m_navigator->runStatement(sql);
            QFAIL("expected an error");
        } catch (const NavError &e) {
            QCOMPARE(e.message(), kRunError);
        }
        // T still has all 4 rows, so the refused statement changed nothing.
        QCOMPARE(rowsOfT(), 4);
        QVERIFY(!m_ds->isActive());
        // These statements are plain ASCII, so their Latin-1 bytes equal what the navigator writes
        // to the error file.
        QCOMPARE(readAll(qbe() + "/error_query.err"), sql.toLatin1());
    }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"

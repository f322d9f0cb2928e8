// The journal of changes on a private Firebird server: what registering, changing
// and deleting a document write into it, with the login, role and workstation;
// the number given to a document and each change of a registration counter; that
// nobody can change the journal and only the administrator reads it; that a
// rolled-back save leaves nothing; and the upgrade of an existing database, in either
// order with the upgrade of the rights.
#include "core/schema.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QDir>
#include <QtTest>

#include <map>

using namespace kv::fb;

namespace {

// Prepares the SQL, binds each named parameter, executes it in the given transaction and fetches
// every row into a map. Keys are upper-cased column names or aliases, so callers look up r["ID"]
// or r["W"] however the server reports the case.
QList<QVariantMap> rows(Attachment &att, Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    Statement s(att, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        s.setParam(it.key(), it.value());
    s.execute(tr);
    QList<QVariantMap> out;
    while (s.fetch()) {
        QVariantMap row;
        for (int i = 0; i < s.columnCount(); ++i)
            row.insert(s.column(i).name.toUpper(), s.value(i));
        out << row;
    }
    return out;
}

// Runs a statement through rows() and discards any result, so statements with and without a result
// set share one path.
void exec(Attachment &att, Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    rows(att, tr, sql, params);
}

// The column X of a catalogue query, sorted: a database's objects as comparable text.
QStringList sortedTexts(Attachment &att, const QString &sql)
{
    // Opens its own read transaction, so a snapshot never shares uncommitted work with the caller.
    // Sorting makes two snapshots comparable whatever order the catalogue returns rows in.
    Transaction tr(att, Transaction::Kind::Read);
    QStringList out;
    for (const QVariantMap &r : rows(att, tr, sql))
        out << r["X"].toString();
    out.sort();
    return out;
}

// Returns an empty string when the action succeeds, which callers treat as success. When an Error
// carries no message it falls back to "error <server code>", so a failure never looks like
// success. Other exception types are not caught here.
template <class F>
QString failure(F &&action)
{
    try {
        action();
        return {};
    } catch (const Error &e) {
        return e.message().isEmpty() ? QString("error %1").arg(e.serverCode()) : e.message();
    }
}

} // namespace

// Each test works on one database created in initTestCase. Connections are opened on first use per
// role and kept for the whole run, so later transactions of the same role reuse them.
class TestAudit : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Holds one open attachment per role key. The empty key is the SYSDBA connection.
    kvtest::PrivateServer m_server;
    QString m_db;
    std::map<QString, std::unique_ptr<Attachment>> m_logins;
    // The roles for which initTestCase creates a CLERK_<role> login with password pw<role> and
    // grants it that role.
    static inline const QStringList kRoles{"USER", "SECRETAR", "ADMIN"};

    // A connection of the login CLERK_<role> in that role; SYSDBA's for an empty role.
    Attachment &as(const QString &role)
    {
        // operator[] inserts a null pointer on the first lookup of a role, so the attachment is
        // created and attached only then and reused afterwards.
        std::unique_ptr<Attachment> &att = m_logins[role];
        if (!att) {
            att = std::make_unique<Attachment>();
            if (role.isEmpty())
                att->attach(m_server.params(m_db));
            else
                att->attach(m_server.params(m_db, "CLERK_" + role, "pw" + role, role));
        }
        // The reference remains valid because the unique_ptr inside the std::map keeps the object
        // alive until the test object is destroyed.
        return *att;
    }

    // The journal rows of a document, oldest first, as "TABLE OPERATION USER ROLE | CHANGES".
    QStringList history(int doc)
    {
        // The journal is read as SYSDBA because a USER login may not read it (see
        // journalCannotBeChanged). A row renders, for example, as "REGISTR INSERT CLERK_SECRETAR
        // SECRETAR | SODERG: ...".
        Transaction tr(as(""), Transaction::Kind::Read);
        QStringList out;
        for (const QVariantMap &r :
             rows(as(""), tr,
                  "SELECT TRIM(TABLE_NAME) T, TRIM(OPERATION) O, TRIM(USER_NAME) U, TRIM(ROLE_NAME) R, CHANGES C "
                  "FROM AUDIT_LOG WHERE ID_REG = :D ORDER BY ID",
                  {{"D", doc}}))
            out << QString("%1 %2 %3 %4 | %5")
                       .arg(r["T"].toString(), r["O"].toString(), r["U"].toString(), r["R"].toString(),
                            r["C"].toString());
        return out;
    }

private slots:
    // If the private server cannot start, QSKIP skips every test with the reason.
    void initTestCase()
    {
        if (!m_server.start())
            QSKIP(qPrintable("no private server: " + m_server.lastError()));
        // A fresh database per run, so journal rows and counters start from its initial state.
        m_db = kvtest::freshDatabase(m_env.root());
        Attachment &sys = as("");
        // Each role's login and grant are committed in their own transaction. CREATE OR ALTER USER
        // does not fail when the login already exists on the server.
        for (const QString &r : kRoles) {
            Transaction tr(sys, Transaction::Kind::Update);
            for (const QString &ddl : {QString("CREATE OR ALTER USER CLERK_%1 PASSWORD 'pw%1'").arg(r),
                                       QString("GRANT \"%1\" TO CLERK_%1").arg(r)}) {
                // DDL is prepared with Params::Raw rather than the default used for parameterised
                // queries.
                Statement s(sys, ddl, Statement::Params::Raw);
                s.execute(tr);
            }
            tr.commit();
        }
    }

    void documentLifeIsJournaled()
    {
        // A secretary registers an incoming document from his workstation.
        Attachment &user = as("SECRETAR");
        int doc = 0;
        {
            Transaction tr(user, Transaction::Kind::Update);
            exec(user, tr, "SELECT RDB$SET_CONTEXT('USER_SESSION', 'WORKSTATION', 'desk-7') FROM RDB$DATABASE");
            // ADDVXOD takes 25 arguments and returns the new document's id as P_ID_REG. The ninth
            // argument, 2, is the KOL_LST value later seen changing from "2" to "3".
            doc = rows(user, tr, "EXECUTE PROCEDURE ADDVXOD (NULL, NULL, 0, NULL, NULL, NULL, 'Письмо о поставке', "
                                 "'ООО Ромашка', 2, NULL, NULL, NULL, NULL, '15/3', NULL, NULL, NULL, NULL, NULL, "
                                 "NULL, NULL, NULL, NULL, NULL, NULL)")
                      .first()
                      .value("P_ID_REG")
                      .toInt();
            tr.commit();
        }
        QVERIFY(doc > 0);
        QStringList h = history(doc);
        // At least the REGISTR row and the VXOD row must exist. Their relative order is not fixed,
        // which is why the VXOD row is searched in the joined text.
        QVERIFY2(h.size() >= 2, qPrintable(h.join('\n')));
        QVERIFY2(h[0].startsWith("REGISTR INSERT CLERK_SECRETAR SECRETAR | "), qPrintable(h[0]));
        QVERIFY2(h[0].contains("SODERG: \"Письмо о поставке\"") && h[0].contains("ADRESAT: \"ООО Ромашка\""),
                 qPrintable(h[0]));
        QVERIFY2(h.join('\n').contains("VXOD INSERT CLERK_SECRETAR SECRETAR | ") && h.join('\n').contains("N_ISX: \"15/3\""),
                 qPrintable(h.join('\n')));
        {
            Transaction tr(as(""), Transaction::Kind::Read);
            const QVariantMap r = rows(as(""), tr,
                                       "SELECT WORKSTATION W, DT FROM AUDIT_LOG WHERE ID_REG = :D AND "
                                       "TABLE_NAME = 'REGISTR'",
                                       {{"D", doc}})
                                      .first();
            QVERIFY2(r["W"].toString().contains("127.0.0.1") && r["W"].toString().endsWith("desk-7"),
                     qPrintable(r["W"].toString()));
            // The journal time must be within five minutes of the local clock.
            QVERIFY(qAbs(r["DT"].toDateTime().secsTo(QDateTime::currentDateTime())) < 300);
        }

        // The administrator changes two fields and an unchanged one; the secretary adds and removes an executor.
        Attachment &admin = as("ADMIN");
        {
            Transaction tr(admin, Transaction::Kind::Update);
            // ADRESAT = ADRESAT leaves the value unchanged, and the expected row lists only SODERG
            // and KOL_LST: fields whose value did not change are left out of CHANGES.
            exec(admin, tr, "UPDATE REGISTR SET SODERG = 'Письмо о поставке угля', KOL_LST = 3, ADRESAT = ADRESAT "
                            "WHERE ID = :D", {{"D", doc}});
            // An update that changes no value at all must leave no row; the expected list has a
            // single REGISTR UPDATE.
            exec(admin, tr, "UPDATE REGISTR SET ADRESAT = ADRESAT WHERE ID = :D", {{"D", doc}});
            tr.commit();
        }
        {
            Transaction tr(user, Transaction::Kind::Update);
            exec(user, tr, "EXECUTE PROCEDURE ADD_ISPOLN_DOC (:D, 0, NULL, DATE '2026-12-01')", {{"D", doc}});
            // The executor's id is read back so that it can be deleted by id in the same
            // transaction.
            const int executor =
                rows(user, tr, "SELECT ID FROM ISPOLN_DOC WHERE ID_REG = :D", {{"D", doc}}).first()["ID"].toInt();
            exec(user, tr, "EXECUTE PROCEDURE DELETE_ISPOLN_DOC (:E)", {{"E", executor}});
            tr.commit();
        }
        {
            Transaction tr(admin, Transaction::Kind::Update);
            // Setting DAT_SN_KONTR is journaled with operation CONTROL rather than UPDATE, from
            // null to the date.
            exec(admin, tr, "UPDATE VXOD SET DAT_SN_KONTR = DATE '2026-12-10' WHERE ID_REG = :D", {{"D", doc}});
            tr.commit();
        }
        const QStringList before = h;
        h = history(doc);
        // history() orders by ID, so the rows written since the first check are exactly those
        // after the earlier count.
        const QStringList added = h.mid(before.size());
        const QStringList expected{
            "REGISTR UPDATE CLERK_ADMIN ADMIN | SODERG: \"Письмо о поставке\" -> \"Письмо о поставке угля\"; "
            "KOL_LST: \"2\" -> \"3\"",
            "ISPOLN_DOC INSERT CLERK_SECRETAR SECRETAR | ID_REG: \"" + QString::number(doc) +
                "\"; ISPOLN: \"0\"; DAT_POLUCH: \"2026-12-01\"",
            "ISPOLN_DOC DELETE CLERK_SECRETAR SECRETAR | ID_REG: \"" + QString::number(doc) +
                "\"; ISPOLN: \"0\"; DAT_POLUCH: \"2026-12-01\"",
            "VXOD CONTROL CLERK_ADMIN ADMIN | DAT_SN_KONTR: null -> \"2026-12-10\"",
        };
        QCOMPARE(added, expected);

        // Deleting the document journals the document and each of its details.
        {
            Transaction tr(admin, Transaction::Kind::Update);
            // Deleting a REGISTR row must also journal its VXOD detail row, each exactly once, as
            // checked below.
            exec(admin, tr, "DELETE FROM REGISTR WHERE ID = :D", {{"D", doc}});
            tr.commit();
        }
        const QStringList deleted = history(doc).mid(h.size());
        QVERIFY2(deleted.filter(QRegularExpression("^REGISTR DELETE CLERK_ADMIN ADMIN \\| .*SODERG: \"Письмо о "
                                                   "поставке угля\"")).size() == 1,
                 qPrintable(deleted.join('\n')));
        QVERIFY2(deleted.filter(QRegularExpression("^VXOD DELETE CLERK_ADMIN ADMIN \\| ")).size() == 1,
                 qPrintable(deleted.join('\n')));
    }

    void copiesAreJournaledBySize()
    {
        Attachment &sys = as("");
        Transaction tr(sys, Transaction::Kind::Update);
        // Inserted directly as SYSDBA, bypassing ADDVXOD; the journal trigger still fires on the
        // raw INSERT.
        const int doc = rows(sys, tr, "INSERT INTO REGISTR (HARDOC) VALUES (1) RETURNING ID").first()["ID"].toInt();
        exec(sys, tr, "INSERT INTO FILE_DOC (ID_REG, NAME, \"FILE\") VALUES (:D, 'скан.pdf', :F)",
             {{"D", doc}, {"F", QByteArray(1500, '\x01')}});
        tr.commit();
        // value(0) yields an empty string when no FILE_DOC row exists, so a missing row fails the
        // check with a message instead of an out-of-range access.
        const QString row = history(doc).filter("FILE_DOC INSERT").value(0);
        QVERIFY2(row.contains("NAME: \"скан.pdf\"") && row.contains("FILE: 1500 байт"), qPrintable(row));
    }

    void rolledBackSaveLeavesNoRow()
    {
        Attachment &user = as("SECRETAR");
        Transaction tr(user, Transaction::Kind::Update);
        // The id returned before rollback is still known to the client and is used to look up
        // journal rows that must have been rolled back along with the document.
        const int doc = rows(user, tr, "EXECUTE PROCEDURE ADDVXOD (NULL, NULL, 0, NULL, NULL, NULL, 'Черновик', "
                                       "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                                       "NULL, NULL, NULL, NULL, NULL, NULL)")
                            .first()["P_ID_REG"]
                            .toInt();
        tr.rollback();
        QVERIFY(history(doc).isEmpty());
    }

    // Numbering an approved outgoing document is journaled as NUMBER, with the number.
    void numberIssueIsJournaled()
    {
        Attachment &sys = as("");
        int doc = 0;
        {
            Transaction tr(sys, Transaction::Kind::Update);
            // The document and its ISXOD row with PR_UTVERGDEN = 1 are committed first, so
            // numbering runs in a separate transaction under the ADMIN role.
            doc = rows(sys, tr, "INSERT INTO REGISTR (HARDOC, SODERG) VALUES (1, 'Ответ') RETURNING ID")
                      .first()["ID"]
                      .toInt();
            exec(sys, tr, "INSERT INTO ISXOD (ID_REG, PR_UTVERGDEN) VALUES (:D, 1)", {{"D", doc}});
            tr.commit();
        }
        Attachment &admin = as("ADMIN");
        int number = 0;
        {
            Transaction tr(admin, Transaction::Kind::Update);
            // REG_ISXOD_DOC returns the issued number as P_NDOC. The journal must show it as NDOC
            // going from null to that number.
            number = rows(admin, tr, "EXECUTE PROCEDURE REG_ISXOD_DOC (:D, 1)", {{"D", doc}}).first()["P_NDOC"].toInt();
            tr.commit();
        }
        QVERIFY(number > 0);
        QCOMPARE(history(doc).filter(" NUMBER "),
                 QStringList{QString("REGISTR NUMBER CLERK_ADMIN ADMIN | NDOC: null -> \"%1\"").arg(number)});
    }

    // A registration counter is a generator: setting it changes no row, so no trigger
    // sees it. Each set that takes effect leaves one COUNTER row with the login, role
    // and the old and new value, and keeps it when the caller's transaction is rolled
    // back (the counter stays set too); a refused set leaves nothing and the counter as
    // it was. The value is given against the highest number issued this year.
    void counterChanges_data()
    {
        // role is the login's role, with empty meaning SYSDBA. aboveIssued is added to the number
        // just issued to give the value set. refusal is a case-insensitive substring expected in
        // the error.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("aboveIssued");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("refusal"); // empty: set and journaled
        QTest::newRow("admin, incoming") << "ADMIN" << "VXOD" << 50 << false << "";
        QTest::newRow("admin, outgoing") << "ADMIN" << "ISXOD" << 30 << false << "";
        // An offset of 0 sets the counter back to exactly the issued number, which is accepted.
        // The row with -1 goes below it and must be refused.
        QTest::newRow("admin, back to the number issued") << "ADMIN" << "VXOD" << 0 << false << "";
        QTest::newRow("sysdba") << "" << "ISXOD" << 7 << false << "";
        QTest::newRow("user") << "USER" << "VXOD" << 100 << false << "no permission";
        QTest::newRow("below the number issued") << "ADMIN" << "VXOD" << -1 << false << "E_COUNTER_BELOW_ISSUED";
        QTest::newRow("read-only transaction") << "ADMIN" << "ISXOD" << 40 << true << "read-only";
    }
    void counterChanges()
    {
        QFETCH(QString, role);
        QFETCH(QString, kind);
        QFETCH(int, aboveIssued);
        QFETCH(bool, readOnly);
        QFETCH(QString, refusal);
        Attachment &sys = as("");
        // GEN_ID(..., 0) reads the generator without advancing it. MAX(ID) marks the last journal
        // row, so rows added by this test are those with a larger ID. On an empty journal MAX is
        // null, which toLongLong turns into 0.
        const auto state = [&] {
            Transaction tr(sys, Transaction::Kind::Read);
            const QVariantMap r =
                rows(sys, tr,
                     "SELECT GEN_ID(GEN_NDOC_" + kind + ", 0) C, (SELECT MAX(ID) FROM AUDIT_LOG) L FROM RDB$DATABASE")
                    .first();
            return std::pair{r["C"].toLongLong(), r["L"].toLongLong()};
        };
        // A document of the kind registered this year, so that there is a number issued.
        int issued = 0;
        {
            Transaction tr(sys, Transaction::Kind::Update);
            // ADDVXOD takes 25 arguments and ADDISXOD 23, all null here. Each returns the number
            // it issued as P_NDOC.
            issued = rows(sys, tr, kind == "VXOD" ? "EXECUTE PROCEDURE ADDVXOD (" + QStringList(25, "NULL").join(", ") + ")"
                                                  : "EXECUTE PROCEDURE ADDISXOD (" + QStringList(23, "NULL").join(", ") + ")")
                         .first()["P_NDOC"]
                         .toInt();
            tr.commit();
        }
        QVERIFY(issued > 0);
        // Captured after registration, so the baseline includes the number just issued.
        const auto [before, lastRow] = state();
        // For example, with issued 5: an offset of 50 sets 55, while an offset of -1 sets 4, which
        // is below the issued number.
        const int value = issued + aboveIssued;

        Attachment &att = as(role);
        const QString error = failure([&] {
            Transaction tr(att, readOnly ? Transaction::Kind::Read : Transaction::Kind::Update);
            exec(att, tr, "EXECUTE PROCEDURE EDIT_CURENT_NDOC_" + kind + " (:V)", {{"V", value}});
            // The rollback is deliberate: a successful set must survive it, in both the generator
            // and the journal.
            tr.rollback();
        });
        const qint64 after = state().first;
        Transaction tr(sys, Transaction::Kind::Read);
        const QList<QVariantMap> added =
            rows(sys, tr,
                 "SELECT TRIM(TABLE_NAME) T, TRIM(OPERATION) O, TRIM(USER_NAME) U, TRIM(ROLE_NAME) R, CHANGES C, "
                 "ROW_ID, ID_REG, WORKSTATION W FROM AUDIT_LOG WHERE ID > :L ORDER BY ID",
                 {{"L", lastRow}});
        // A refused set must leave the generator at its baseline and add no journal row.
        if (!refusal.isEmpty()) {
            QVERIFY2(error.contains(refusal, Qt::CaseInsensitive), qPrintable(error));
            QCOMPARE(after, before);
            QCOMPARE(added.size(), 0);
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(after, qint64(value));
        QCOMPARE(added.size(), 1);
        const QVariantMap &r = added.first();
        QCOMPARE(r["T"].toString(), "GEN_NDOC_" + kind);
        QCOMPARE(r["O"].toString(), QString("COUNTER"));
        QCOMPARE(r["U"].toString(), role.isEmpty() ? QString("SYSDBA") : "CLERK_" + role);
        QCOMPARE(r["R"].toString(), role.isEmpty() ? QString("NONE") : role);
        // With before 5 and value 55, CHANGES reads "value: 5 -> 55".
        QCOMPARE(r["C"].toString(), QString("value: %1 -> %2").arg(before).arg(value));
        // A counter row belongs to no table row and no document.
        QVERIFY(r["ROW_ID"].isNull() && r["ID_REG"].isNull());
        QVERIFY2(r["W"].toString().contains("127.0.0.1"), qPrintable(r["W"].toString()));
    }

    void journalCannotBeChanged_data()
    {
        QTest::addColumn<QString>("role");
        // Whether that role's SELECT on AUDIT_LOG succeeds. None of the roles may update, delete
        // or, except SYSDBA, insert.
        QTest::addColumn<bool>("reads");
        QTest::newRow("user") << "USER" << false;
        QTest::newRow("admin") << "ADMIN" << true;
        QTest::newRow("sysdba") << "" << true;
    }

    void journalCannotBeChanged()
    {
        QFETCH(QString, role);
        QFETCH(bool, reads);
        Attachment &att = as(role);
        // Each attempt runs in its own update transaction and commits, returning the error text or
        // an empty string.
        const auto attempt = [&](const QString &sql) {
            return failure([&] {
                Transaction tr(att, Transaction::Kind::Update);
                exec(att, tr, sql);
                tr.commit();
            });
        };
        const QString read = attempt("SELECT COUNT(*) FROM AUDIT_LOG");
        QVERIFY2(read.isEmpty() == reads, qPrintable(read));
        for (const QString &sql : {QString("UPDATE AUDIT_LOG SET CHANGES = 'x'"), QString("DELETE FROM AUDIT_LOG"),
                                   QString("INSERT INTO AUDIT_LOG (TABLE_NAME, OPERATION) VALUES ('REGISTR', 'X')")}) {
            // SYSDBA's INSERT is skipped so it does not leave a stray row.
            if (role.isEmpty() && sql.startsWith("INSERT"))
                continue; // The owner may insert; the trigger still stamps his own login and time.
            const QString error = attempt(sql);
            QVERIFY2(!error.isEmpty(), qPrintable(role + ": " + sql));
        }
        // Journaling a counter's change is SET_NDOC's alone, not even the administrator's.
        if (!role.isEmpty()) {
            // Called directly with literal arguments, it must be refused for every role except
            // SYSDBA.
            const QString error = attempt("EXECUTE PROCEDURE AUDIT_COUNTER_CHANGE ('GEN_NDOC_VXOD', 1, 2)");
            QVERIFY2(error.contains("no permission", Qt::CaseInsensitive), qPrintable(role + ": " + error));
        }
        Transaction tr(as(""), Transaction::Kind::Read);
        // No row may hold the text written by the refused UPDATE.
        QVERIFY(rows(as(""), tr, "SELECT COUNT(*) N FROM AUDIT_LOG WHERE CHANGES = 'x'").first()["N"].toInt() == 0);
    }

    void upgradeRunsTwice()
    {
        // A separate fresh database over an embedded attachment, so the upgrade cannot disturb the
        // server's database.
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        att.attach(kvtest::embedded(db));
        const auto snapshot = [&] {
            // Lists AUDIT_* triggers with type and inactive flag, privileges on AUDIT_LOG with
            // user type, and AUDIT_LOG indexes with index type. A null index type counts as 0,
            // meaning ascending.
            return sortedTexts(att, "SELECT TRIM(RDB$TRIGGER_NAME) || ' ' || RDB$TRIGGER_TYPE || ' ' || RDB$TRIGGER_INACTIVE X "
                                   "FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'AUDIT_' "
                                   "UNION ALL SELECT TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || RDB$USER_TYPE "
                                   "FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'AUDIT_LOG' "
                                   "UNION ALL SELECT TRIM(RDB$INDEX_NAME) || ' ' || COALESCE(RDB$INDEX_TYPE, 0) FROM RDB$INDICES "
                                   "WHERE RDB$RELATION_NAME = 'AUDIT_LOG'");
        };
        const QStringList created = snapshot();
        // The trigger AUDIT_REGISTR must exist and be active, with an inactive flag of 0.
        QVERIFY2(!created.filter(QRegularExpression("^AUDIT_REGISTR \\d+ 0$")).isEmpty(), qPrintable(created.join(", ")));
        QVERIFY2(created.contains("PK_AUDIT_LOG 1"), qPrintable(created.join(", "))); // descending
        // A journal made with an ascending key index.
        for (const QString &ddl : {QString("ALTER TABLE AUDIT_LOG DROP CONSTRAINT PK_AUDIT_LOG"),
                                   QString("ALTER TABLE AUDIT_LOG ADD CONSTRAINT PK_AUDIT_LOG PRIMARY KEY (ID)")}) {
            Transaction tr(att, Transaction::Kind::Update);
            Statement s(att, ddl, Statement::Params::Raw);
            s.execute(tr);
            tr.commit();
        }
        QVERIFY(snapshot() != created);
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_audit.sql");
        // The first run must restore the created state and the second must leave it unchanged, so
        // the script can be applied repeatedly.
        for (int run = 0; run < 2; ++run) {
            kv::data::runScriptFile(att, script);
            QCOMPARE(snapshot(), created);
        }
    }

    // An existing database takes the upgrades of the rights and of the journal in either
    // order and ends as a created one: the counter procedure that journals its changes,
    // the procedure that writes the row and their rights. A change of a counter is then
    // journaled.
    void upgradeInEitherOrder_data()
    {
        QTest::addColumn<QStringList>("scripts");
        QTest::newRow("rights, then journal") << QStringList{"3.4.5_rights.sql", "3.4.5_audit.sql"};
        QTest::newRow("journal, then rights") << QStringList{"3.4.5_audit.sql", "3.4.5_rights.sql"};
    }
    void upgradeInEitherOrder()
    {
        QFETCH(QStringList, scripts);
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        att.attach(kvtest::embedded(db));
        const auto snapshot = [&] {
            // Lists privileges on AUDIT_LOG, AUDIT_COUNTER_CHANGE and SET_NDOC with grantee type
            // and object, the two procedures' source, and AUDIT_LOG's index names.
            return sortedTexts(att, "SELECT TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || RDB$USER_TYPE || ' ' "
                                   "|| TRIM(RDB$RELATION_NAME) X FROM RDB$USER_PRIVILEGES "
                                   "WHERE RDB$RELATION_NAME IN ('AUDIT_LOG', 'AUDIT_COUNTER_CHANGE', 'SET_NDOC') "
                                   "UNION ALL SELECT TRIM(RDB$PROCEDURE_NAME) || ': ' || RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                                   "WHERE RDB$PROCEDURE_NAME IN ('AUDIT_COUNTER_CHANGE', 'SET_NDOC') "
                                   "UNION ALL SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'AUDIT_LOG'");
        };
        const QStringList created = snapshot();
        QVERIFY(created.contains("AUDIT_COUNTER_CHANGE I 5 AUDIT_LOG"));
        QVERIFY(created.contains("SET_NDOC X 5 AUDIT_COUNTER_CHANGE"));
        const QString dir = QDir(kv::data::schemaDir()).filePath("upgrade") + "/";
        // A database of before: 3.4.4 brought to 3.4.5, its counter set without a journal.
        kv::data::runScriptFile(att, dir + "make_3.4.4.sql");
        // SET_NDOC is replaced by an empty body first, so that dropping AUDIT_COUNTER_CHANGE is
        // not blocked by a procedure depending on it. The result is a counter procedure that
        // journals nothing.
        for (const QString &ddl : {QString("CREATE OR ALTER PROCEDURE SET_NDOC (P_HARDOC SMALLINT, P_VALUE INTEGER) "
                                           "AS BEGIN END"),
                                   QString("DROP PROCEDURE AUDIT_COUNTER_CHANGE")}) {
            Transaction tr(att, Transaction::Kind::Update);
            Statement s(att, ddl, Statement::Params::Raw);
            s.execute(tr);
            tr.commit();
        }
        // The version upgrade runs before the two scripts, which are then applied in the row's
        // order.
        kv::data::runScriptFile(att, dir + "3.4.4_to_3.4.5.sql");
        for (const QString &script : scripts)
            kv::data::runScriptFile(att, dir + script);
        QCOMPARE(snapshot(), created);

        {
            Transaction tr(att, Transaction::Kind::Update);
            // Nothing was registered in this database, so the generator is still 0 and the journal
            // must read "value: 0 -> 12". value(0) gives an empty map if no COUNTER row exists.
            exec(att, tr, "EXECUTE PROCEDURE EDIT_CURENT_NDOC_VXOD (12)");
            tr.commit();
        }
        Transaction tr(att, Transaction::Kind::Read);
        QCOMPARE(rows(att, tr, "SELECT CHANGES FROM AUDIT_LOG WHERE OPERATION = 'COUNTER'").value(0)["CHANGES"].toString(),
                 QString("value: 0 -> 12"));
    }
};

// Runs the tests without a GUI application. Because TestAudit declares Q_OBJECT in this .cpp, the
// generated test_audit.moc is included below.
QTEST_GUILESS_MAIN(TestAudit)
#include "test_audit.moc"

// The schema of letters: the upgrade script brings a database made before it (with the
// rights of 3.4.5_approval_rights.sql) to what the create scripts make, and may run twice;
// the letters' keys are written only through the procedure (and by the administrator),
// which refuses a letter registered before with its number; the addresses only through
// theirs; an address follows the clerk's latest addressee.
#include "core/schema.h"
#include "fb/fb_connection.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QtTest>

using kv::fb::Statement;

// Each test attaches its own fresh database under the environment root, so the two tests share no
// rows or schema changes; the static helpers below take the attachment explicitly rather than
// holding one.
class TestMailSchema : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

    // Each call gets its own update transaction and commits before returning, so a DROP or INSERT
    // is visible to the next statement and to the next snapshot; if execute throws, the commit is
    // not reached and the error reaches the test.
    static void exec(kv::fb::Attachment &att, const QString &sql)
    {
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
        tr.start();
        Statement st(att, sql, Statement::Params::Raw);
        st.execute(tr);
        tr.commit();
    }
    // Flattens a result into one string per row with its cells joined by '|', so catalog contents
    // and data can be compared as plain string lists; the read transaction is committed after the
    // cursor is closed.
    static QStringList rows(kv::fb::Attachment &att, const QString &sql)
    {
        kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
        tr.start();
        Statement st(att, sql, Statement::Params::Raw);
        st.execute(tr);
        QStringList out;
        while (st.fetch()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.value(i).toString();
            out << cells.join('|');
        }
        st.close();
        tr.commit();
        return out;
    }
    // Collects, for both tables, both procedures, the exception, the generators and the Mail_
    // parameters: fields with their null flags, constraints other than NOT NULL, triggers,
    // procedure parameters, grants (without SYSDBA and users starting with CHECK_) and the PARAMS
    // rows. Equal snapshots therefore mean the same schema, rights and settings. DISTINCT folds
    // grant rows that differ only in columns not selected.
    static QStringList snapshot(kv::fb::Attachment &att)
    {
        QStringList out;
        for (const char *sql :
             {"SELECT TRIM(RDB$RELATION_NAME) || '.' || TRIM(RDB$FIELD_NAME) || ' ' || COALESCE(RDB$NULL_FLAG, 0) "
              "FROM RDB$RELATION_FIELDS "
              "WHERE RDB$RELATION_NAME IN ('MAIL_DOC', 'SP_ADRESAT_EMAIL') ORDER BY 1",
              "SELECT TRIM(RDB$CONSTRAINT_NAME) || ' ' || TRIM(RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS "
              "WHERE RDB$RELATION_NAME IN ('MAIL_DOC', 'SP_ADRESAT_EMAIL') AND RDB$CONSTRAINT_TYPE <> 'NOT NULL' "
              "ORDER BY 1",
              "SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IN ('MAIL_DOC', "
              "'SP_ADRESAT_EMAIL') ORDER BY 1",
              "SELECT TRIM(RDB$PROCEDURE_NAME) || '.' || TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
              "WHERE RDB$PROCEDURE_NAME IN ('ADD_MAIL_DOC', 'SET_ADRESAT_EMAIL') ORDER BY 1",
              "SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = 'E_MAIL_REGISTERED'",
              "SELECT DISTINCT TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) || ' ' || TRIM(RDB$RELATION_NAME) "
              "FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME IN ('MAIL_DOC', 'SP_ADRESAT_EMAIL', 'ADD_MAIL_DOC', "
              "'SET_ADRESAT_EMAIL', 'E_MAIL_REGISTERED', 'GEN_MAIL_DOC_ID', 'GEN_SP_ADRESAT_EMAIL_ID') "
              "AND RDB$USER NOT IN ('SYSDBA') AND RDB$USER NOT STARTING WITH 'CHECK_' ORDER BY 1",
              "SELECT NAME || '=' || COALESCE(VALUE_PARAM, '') || ' ' || EDITED || SHOWING FROM PARAMS "
              "WHERE NAME STARTING WITH 'Mail_' ORDER BY NAME"}) {
            // The "--" after each query's rows keeps the sections apart, so a line that moves from
            // one query's result to another still changes the list.
            out << rows(att, QString::fromLatin1(sql)) << "--";
        }
        return out;
    }

private slots:
    // Takes the created schema as the reference, runs the upgrade on it twice, then strips the
    // letters' objects and runs it twice more; every run must reproduce the reference exactly.
    void upgradeRunsTwiceToTheSameResult()
    {
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        const QStringList created = snapshot(att);
        // The secretary may read letters but not insert them; the key is written through
        // ADD_MAIL_DOC, which the secretary may execute, or directly by the administrator.
        QVERIFY(created.contains("SECRETAR S MAIL_DOC"));
        // Checked on the joined string, so the forbidden grant is absent from every row of the
        // snapshot.
        QVERIFY(!created.join(',').contains("SECRETAR I MAIL_DOC"));
        QVERIFY(created.contains("ADMIN I MAIL_DOC"));
        QVERIFY(created.contains("SECRETAR X ADD_MAIL_DOC"));
        // The addresses belong to the book of addressees: through the procedure only.
        QVERIFY(created.contains("USER S SP_ADRESAT_EMAIL"));
        // Twelve checks: no role may insert, update or delete addresses directly.
        for (const char *role : {"ADMIN", "SECRETAR", "RESOL", "USER"})
            for (const char *right : {"I", "U", "D"})
                QVERIFY(!created.contains(QString("%1 %2 SP_ADRESAT_EMAIL").arg(role, right)));
        // The procedure itself holds the insert right on the addresses, which is what lets a
        // caller without table rights write through it.
        QVERIFY(created.contains("SET_ADRESAT_EMAIL I SP_ADRESAT_EMAIL"));
        // The parameter row as the last snapshot query formats it: name, value, then EDITED and
        // SHOWING run together.
        QVERIFY(created.contains("Mail_Folder=INBOX 11"));
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_mail.sql");
        // Runs on a database that already has everything, so the script must skip or recreate
        // existing objects without changing the snapshot.
        for (int run = 0; run < 2; ++run) {
            kv::data::runScriptFile(att, script);
            QCOMPARE(snapshot(att), created);
        }

        // A database of the same version from before the letters: the script makes what the
        // create scripts make.
        for (const char *sql : {"DROP PROCEDURE ADD_MAIL_DOC", "DROP PROCEDURE SET_ADRESAT_EMAIL",
                                "DROP EXCEPTION E_MAIL_REGISTERED", "DROP TABLE MAIL_DOC", "DROP TABLE SP_ADRESAT_EMAIL",
                                "DROP GENERATOR GEN_MAIL_DOC_ID", "DROP GENERATOR GEN_SP_ADRESAT_EMAIL_ID",
                                "DELETE FROM PARAMS WHERE NAME STARTING WITH 'Mail_'"})
            exec(att, QString::fromLatin1(sql));
        // Without this check, the comparisons below would prove nothing if the drops had failed to
        // change anything.
        QVERIFY(snapshot(att) != created);
        // The first run builds the letters' objects from nothing; the second runs on the result
        // and must again change nothing.
        for (int run = 0; run < 2; ++run) {
            kv::data::runScriptFile(att, script);
            QCOMPARE(snapshot(att), created);
        }
    }

    void letterKeyAndAddress()
    {
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        // Two documents with numbers 42 and 43, so the refusal below can be checked to name the
        // first one's number.
        exec(att, "INSERT INTO REGISTR (ID, HARDOC, NDOC, DAT_DOC) VALUES (501, 0, 42, CURRENT_DATE)");
        exec(att, "INSERT INTO REGISTR (ID, HARDOC, NDOC, DAT_DOC) VALUES (502, 0, 43, CURRENT_DATE)");
        exec(att, "EXECUTE PROCEDURE ADD_MAIL_DOC(501, 'a@b')");
        try {
            // The same address for another document must be refused. The message carries number
            // 42, the number of the document that already holds the letter, not 43.
            exec(att, "EXECUTE PROCEDURE ADD_MAIL_DOC(502, 'a@b')");
            QFAIL("a letter registered twice");
        } catch (const kv::fb::Error &e) {
            QVERIFY2(e.message().contains("Письмо уже зарегистрировано: рег. № 42."), qPrintable(e.message()));
        }
        // The refused call left no row behind; only document 501's key is stored.
        QCOMPARE(rows(att, "SELECT ID_REG FROM MAIL_DOC"), QStringList{"501"});

        exec(att, "EXECUTE PROCEDURE ADD_SP_ADRESAT('Первый', '')");
        exec(att, "EXECUTE PROCEDURE ADD_SP_ADRESAT('Второй', '')");
        // The address is given with spaces and capitals here, and in its lowercase form for the
        // second addressee below.
        exec(att, "EXECUTE PROCEDURE SET_ADRESAT_EMAIL((SELECT ID FROM SP_ADRESAT WHERE ADR = 'Первый'), "
                  "' Info@Partner.Example ')");
        exec(att, "EXECUTE PROCEDURE SET_ADRESAT_EMAIL((SELECT ID FROM SP_ADRESAT WHERE ADR = 'Второй'), "
                  "'info@partner.example')");
        // Only one row remains, on the second addressee: the test expects the two spellings to
        // count as one address, and the later call to move that address to its addressee.
        QCOMPARE(rows(att, "SELECT a.ADR || '|' || e.EMAIL FROM SP_ADRESAT_EMAIL e JOIN SP_ADRESAT a "
                           "ON a.ID = e.ID_ADRESAT"),
                 QStringList{"Второй|info@partner.example"});
        // A removed document takes its letter's key along; the letter may be registered anew.
        exec(att, "DELETE FROM REGISTR WHERE ID = 501");
        // Deleting the document removes its row in MAIL_DOC as well, so the same letter can be
        // registered again.
        QVERIFY(rows(att, "SELECT ID_REG FROM MAIL_DOC").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMailSchema)
#include "test_mail_schema.moc"

// Registration numbers on a private Firebird server: the two counters, many
// workstations registering at once, the approval states of an outgoing
// document and its numbering, and what each role may do.
#include "core/data_module.h"
#include "core/schema.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QDir>

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <latch>
#include <map>
#include <numeric>
#include <thread>

using namespace kv::fb;

namespace {

// Runs sql in tr with the named parameters bound and returns every row as a map. Keys are
// upper-cased column names, so callers read "ID" or "NDOC" whatever case the alias had.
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

// EXECUTE PROCEDURE with the inputs given by name (the others null); returns the outputs.
QVariantMap call(Attachment &att, Transaction &tr, const QString &proc, const QVariantMap &in = {})
{
    // Input names come from RDB$PROCEDURE_PARAMETERS, rows with type 0, in declared order. This
    // lets the caller pass only some inputs, by name.
    QStringList names;
    for (const QVariantMap &r : rows(att, tr,
                                     "SELECT TRIM(RDB$PARAMETER_NAME) N FROM RDB$PROCEDURE_PARAMETERS "
                                     "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 0 "
                                     "ORDER BY RDB$PARAMETER_NUMBER",
                                     {{"P", proc}}))
        names << r.value("N").toString();
    // A key that names no input is thrown as a client error instead of being dropped, so a
    // misspelled name fails the test.
    for (auto it = in.begin(); it != in.end(); ++it)
        if (!names.contains(it.key()))
            throw Error::client(proc + " has no input " + it.key());
    // Every input is bound. Ones missing from in get an invalid QVariant, that is NULL, so ADDVXOD
    // called with only SODERG passes NULL for the rest. A procedure without inputs gets no
    // parentheses.
    Statement s(att, "EXECUTE PROCEDURE " + proc + (names.isEmpty() ? QString() : " (:" + names.join(", :") + ")"));
    for (const QString &n : names)
        s.setParam(n, in.value(n));
    s.execute(tr);
    QVariantMap out;
    // At most the first output row is read. A procedure with no outputs gives an empty map.
    if (s.columnCount() > 0 && s.fetch())
        for (int i = 0; i < s.columnCount(); ++i)
            out.insert(s.column(i).name.toUpper(), s.value(i));
    return out;
}

// The server's text of the error the action raises; empty when it succeeds.
template <class F>
QString failure(F &&action)
{
    // Returns an empty string on success, otherwise the Error's text, or "error <code>" when the
    // text is empty. A failure therefore never reads as success.
    try {
        action();
        return {};
    } catch (const Error &e) {
        return e.message().isEmpty() ? QString("error %1").arg(e.serverCode()) : e.message();
    }
}

// Lock and update conflicts of concurrent writers.
bool isConflict(const QString &message)
{
    // Matches the server's text without regard to case. Any of the three phrases counts as losing
    // to a concurrent writer.
    return message.contains("lock conflict", Qt::CaseInsensitive) ||
           message.contains("update conflict", Qt::CaseInsensitive) ||
           message.contains("deadlock", Qt::CaseInsensitive);
}

int counter(Attachment &att, const QString &kind)
{
    // Reads the kind's counter in its own read transaction. P_NDOC is the last number issued: a
    // counter of 100 means the next document gets 101.
    Transaction tr(att, Transaction::Kind::Read);
    return call(att, tr, "CURENT_NDOC_" + kind).value("P_NDOC").toInt();
}

} // namespace

// All slots share one private server. m_docs holds the approval and numbering documents, the roles
// database is built on first use, and slots that need clean counters make a fresh database each.
class TestNumbering : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Started in initTestCase. Every attachment to m_docs and to the roles database goes through
    // its params.
    kvtest::PrivateServer m_server;
    // Approval states and numbering of outgoing documents.
    QString m_docs;
    // SYSDBA's attachment to m_docs, used by makeDocument, act, stateOf and the approval slots.
    std::unique_ptr<Attachment> m_att;
    // SP_ISPOLN IDs of the two employees added in initTestCase, in creation order: the author
    // first.
    int m_author = 0, m_other = 0;
    // Roles: a database with the login CLERK_<role> for each role, each linked to the
    // employee of the same name.
    QString m_rolesDb;
    // Maps each role to the SP_ISPOLN ID of its employee, filled by rolesDatabase.
    QHash<QString, int> m_roleEmployee;
    static inline const QStringList kRoles{"USER", "RESOL", "SECRETAR", "ADMIN"};

    // Built once and cached in m_rolesDb. For each role it creates the login CLERK_<role> with
    // password pw<role>, grants the role, adds an employee named after the login and links the two
    // with SET_USER_ISPOLN.
    QString rolesDatabase()
    {
        if (!m_rolesDb.isEmpty())
            return m_rolesDb;
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment sys;
        sys.attach(m_server.params(db));
        for (const QString &r : kRoles) {
            Transaction tr(sys, Transaction::Kind::Update);
            for (const QString &ddl : {QString("CREATE OR ALTER USER CLERK_%1 PASSWORD 'pw%1'").arg(r),
                                       QString("GRANT \"%1\" TO CLERK_%1").arg(r)}) {
                Statement s(sys, ddl, Statement::Params::Raw);
                s.execute(tr);
            }
            tr.commit();
            Transaction tw(sys, Transaction::Kind::Update);
            call(sys, tw, "ADD_SP_ISPOLN", {{"FAM", "CLERK_" + r}});
            // The new employee is taken as the highest ID in SP_ISPOLN within the same
            // transaction.
            const int id = rows(sys, tw, "SELECT MAX(ID) ID FROM SP_ISPOLN").first().value("ID").toInt();
            call(sys, tw, "SET_USER_ISPOLN", {{"P_ID", id}, {"P_USER_NAME", "CLERK_" + r}});
            tw.commit();
            m_roleEmployee.insert(r, id);
        }
        m_rolesDb = db;
        return db;
    }

    // One connection per role (and SYSDBA's, for an empty role), kept for the test case.
    std::map<QString, std::unique_ptr<Attachment>> m_roleAttachments;
    // Keeps one attachment per role, opened on first use. An empty role attaches with the server's
    // default parameters, used as SYSDBA by stateChangesByRole.
    Attachment &attachedAs(const QString &role)
    {
        std::unique_ptr<Attachment> &att = m_roleAttachments[role];
        if (!att) {
            att = std::make_unique<Attachment>();
            if (role.isEmpty())
                att->attach(m_server.params(rolesDatabase()));
            else
                att->attach(m_server.params(rolesDatabase(), "CLERK_" + role, "pw" + role, role));
        }
        return *att;
    }

    // Registers one document of the kind in a transaction of its own.
    static QVariantMap registerDocument(Attachment &att, const QString &kind, const QString &text)
    {
        Transaction tr(att, Transaction::Kind::Update);
        const QVariantMap out = call(att, tr, kind == "VXOD" ? "ADDVXOD" : "ADDISXOD", {{"SODERG", text}});
        tr.commit();
        return out;
    }

    void act(Transaction &tr, int doc, const QString &action, QVariantMap *out = nullptr)
    {
        // Approval values passed as P_PR_UTV: send 0, approve 1, reject -1. "bad value" passes 2
        // so the procedure can be seen to refuse it.
        static const QHash<QString, int> approval{{"send", 0}, {"approve", 1}, {"reject", -1}, {"bad value", 2}};
        QVariantMap r;
        if (approval.contains(action))
            r = call(*m_att, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_PR_UTV", approval[action]}});
        else if (action == "number" || action == "number with 0")
            r = call(*m_att, tr, "REG_ISXOD_DOC", {{"P_ID_REG", doc}, {"P_PR_UTV", action == "number" ? 1 : 0}});
        else
            qFatal("unknown action %s", qPrintable(action));
        if (out)
            *out = r;
    }

    // A new outgoing document brought into the state.
    int makeDocument(const QString &state)
    {
        // An ID expected not to exist, returned without touching the database.
        if (state == "missing")
            return 2147483000;
        Transaction tr(*m_att, Transaction::Kind::Update);
        int doc = 0;
        // ADDISXOD registers and numbers the document at once, without approval.
        if (state == "registered") {
            doc = call(*m_att, tr, "ADDISXOD", {{"AUTOR", m_author}}).value("P_ID_REG").toInt();
        } else {
            // Any other state starts with a document made for approval. The actions listed for the
            // state then run in the same transaction, so "numbered" runs send, approve and number
            // before the single commit.
            doc = call(*m_att, tr, "ADD_ISXOD_FOR_UTVERGDEN", {{"AUTOR", m_author}, {"HARDOC", 1}})
                      .value("P_ID_REG")
                      .toInt();
            static const QHash<QString, QStringList> path{{"not sent", {}},
                                                          {"sent", {"send"}},
                                                          {"approved", {"send", "approve"}},
                                                          {"rejected", {"send", "reject"}},
                                                          {"numbered", {"send", "approve", "number"}}};
            if (!path.contains(state))
                qFatal("unknown state %s", qPrintable(state));
            for (const QString &a : path[state])
                act(tr, doc, a);
        }
        tr.commit();
        return doc;
    }

    // "numbered" when the document has a number, else its approval state.
    QString stateOf(int doc)
    {
        // Joins REGISTR with ISXOD. No row gives "missing". A number wins over the approval value,
        // a NULL value gives "not sent", and a value outside 0, 1 and -1 gives "?".
        Transaction tr(*m_att, Transaction::Kind::Read);
        const QList<QVariantMap> r = rows(*m_att, tr,
                                          "SELECT r.NDOC, x.PR_UTVERGDEN FROM REGISTR r JOIN ISXOD x "
                                          "ON x.ID_REG = r.ID WHERE r.ID = :ID",
                                          {{"ID", doc}});
        if (r.isEmpty())
            return "missing";
        if (r.first().value("NDOC").isValid())
            return "numbered";
        const QVariant st = r.first().value("PR_UTVERGDEN");
        if (!st.isValid())
            return "not sent";
        return QHash<int, QString>{{0, "sent"}, {1, "approved"}, {-1, "rejected"}}.value(st.toInt(), "?");
    }

private slots:
    void initTestCase()
    {
        // The server must be running before any database is built, since every later step attaches
        // through it.
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        m_docs = kvtest::freshDatabase(m_env.root());
        m_att = std::make_unique<Attachment>();
        m_att->attach(m_server.params(m_docs));
        Transaction tr(*m_att, Transaction::Kind::Update);
        // Adds two employees. With IDs in creation order, the author gets the lower ID.
        for (const char *fam : {"Автор", "Руководитель"})
            call(*m_att, tr, "ADD_SP_ISPOLN", {{"FAM", fam}});
        const QList<QVariantMap> e = rows(*m_att, tr, "SELECT ID FROM SP_ISPOLN ORDER BY ID");
        m_author = e.at(0).value("ID").toInt();
        m_other = e.at(1).value("ID").toInt();
        tr.commit();
    }

    void cleanupTestCase()
    {
        // Detaches the role attachments and then SYSDBA's before the server member is destroyed.
        m_roleAttachments.clear();
        m_att.reset();
    }

    // ---------------------------------------------------------------- counters

    void counters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("other");
        QTest::newRow("incoming") << "VXOD" << "ISXOD";
        QTest::newRow("outgoing") << "ISXOD" << "VXOD";
    }
    // Each row uses a fresh database, so both counters start at 0.
    void counters()
    {
        QFETCH(QString, kind);
        QFETCH(QString, other);
        Attachment att;
        att.attach(m_server.params(kvtest::freshDatabase(m_env.root())));
        const auto regnom = [&](const QString &k) {
            Transaction tr(att, Transaction::Kind::Read);
            return call(att, tr, "CURENT_REGNOM_" + k).value("PMAX_NOM").toInt();
        };
        QCOMPARE(counter(att, kind), 0);
        QCOMPARE(regnom(kind), 0);
        // Set in an update transaction, as the counter window does (a set journals
        // itself); read in the read-only one.
        {
            Transaction up(att, Transaction::Kind::Update);
            // Setting the other kind to 7 first shows that setting one counter leaves the other
            // alone.
            call(att, up, "EDIT_CURENT_NDOC_" + other, {{"P_CUR_REG_NOM", 7}});
            call(att, up, "EDIT_CURENT_NDOC_" + kind, {{"P_CUR_REG_NOM", 100}});
            up.commit();
            Transaction rd(att, Transaction::Kind::Read);
            QCOMPARE(call(att, rd, "CURENT_NDOC_" + kind).value("P_NDOC").toInt(), 100);
            rd.commit();
        }
        QCOMPARE(counter(att, other), 7);

        // Consecutive numbers after the counter, each read back from the document.
        for (int expected : {101, 102, 103}) {
            const QVariantMap r = registerDocument(att, kind, "Письмо");
            QCOMPARE(r.value("P_NDOC").toInt(), expected);
            Transaction tr(att, Transaction::Kind::Read);
            const QList<QVariantMap> doc = rows(att, tr, "SELECT NDOC, HARDOC FROM REGISTR WHERE ID = :ID",
                                                {{"ID", r.value("P_ID_REG")}});
            QCOMPARE(doc.first().value("NDOC").toInt(), expected);
            QCOMPARE(doc.first().value("HARDOC").toInt(), kind == "VXOD" ? 0 : 1);
        }
        QCOMPARE(counter(att, kind), 103);
        QCOMPARE(regnom(kind), 103);
        // The other counter is untouched.
        QCOMPARE(counter(att, other), 7);
        QCOMPARE(regnom(other), 0);

        // A registration that is rolled back leaves a gap; its number is not issued again.
        {
            Transaction tr(att, Transaction::Kind::Update);
            // Number 104 is issued inside tr and then rolled back. The next registration gets 105,
            // so the counter does not move back.
            QCOMPARE(call(att, tr, kind == "VXOD" ? "ADDVXOD" : "ADDISXOD").value("P_NDOC").toInt(), 104);
            tr.rollback();
        }
        QCOMPARE(registerDocument(att, kind, "После отката").value("P_NDOC").toInt(), 105);
        QCOMPARE(regnom(kind), 105);

        // Invalid counter values are refused and change nothing.
        for (const QVariant &bad : {QVariant(-1), QVariant()}) {
            Transaction up(att, Transaction::Kind::Update);
            const QString err = failure([&] { call(att, up, "EDIT_CURENT_NDOC_" + kind, {{"P_CUR_REG_NOM", bad}}); });
            QVERIFY2(err.contains("E_COUNTER_VALUE"), qPrintable(err));
        }
        QCOMPARE(counter(att, kind), 105);
    }

    // Eight workstations register incoming and outgoing documents at the same time.
    void parallelRegistration()
    {
        // A database of its own. Setting the incoming counter to 500 makes incoming numbers start
        // at 501, distinct from the outgoing 1..200.
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        att.attach(m_server.params(db));
        {
            Transaction up(att, Transaction::Kind::Update);
            call(att, up, "EDIT_CURENT_NDOC_VXOD", {{"P_CUR_REG_NOM", 500}});
            up.commit();
        }
        // Eight workers with 25 rounds each make 200 documents of each kind.
        constexpr int workers = 8, each = 25;
        struct Result {
            QList<int> vxod, isxod;
            QString error;
        };
        std::vector<Result> results(workers);
        // Every thread attaches first and then waits here, so the registrations begin together
        // rather than one after another.
        std::latch ready(workers);
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                Result &res = results[size_t(w)];
                // failure catches any Error inside the thread, so nothing escapes it. The text is
                // kept per worker for the checks after join.
                res.error = failure([&] {
                    Attachment own;
                    own.attach(m_server.params(db));
                    ready.arrive_and_wait();
                    for (int i = 0; i < each; ++i) {
                        const QString text = QString("Рабочее место %1, документ %2").arg(w).arg(i);
                        res.vxod << registerDocument(own, "VXOD", text).value("P_NDOC").toInt();
                        res.isxod << registerDocument(own, "ISXOD", text).value("P_NDOC").toInt();
                    }
                });
            });
        for (std::thread &t : threads)
            t.join();

        // Sorts a copy and compares it with first..first+199, which catches both repeats and gaps.
        const auto expectRange = [](QList<int> got, int first) {
            std::sort(got.begin(), got.end());
            QList<int> want(workers * each);
            std::iota(want.begin(), want.end(), first);
            return got == want;
        };
        QList<int> vxod, isxod;
        for (const Result &r : results) {
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            // Each workstation sees its own numbers rising.
            QVERIFY(std::is_sorted(r.vxod.begin(), r.vxod.end()));
            vxod << r.vxod;
            isxod << r.isxod;
        }
        QVERIFY2(expectRange(vxod, 501), "incoming numbers are not 501..700 without repeats");
        QVERIFY2(expectRange(isxod, 1), "outgoing numbers are not 1..200 without repeats");

        Transaction tr(att, Transaction::Kind::Read);
        // Grouping the stored rows by HARDOC: row 0 holds the incoming documents, starting at 501,
        // and row 1 the outgoing, starting at 1. Each must have 200 rows with 200 distinct numbers
        // from lo to lo+199.
        const QList<QVariantMap> stored =
            rows(att, tr,
                 "SELECT HARDOC, COUNT(*) N, COUNT(DISTINCT NDOC) D, MIN(NDOC) LO, MAX(NDOC) HI "
                 "FROM REGISTR GROUP BY HARDOC ORDER BY HARDOC");
        QCOMPARE(stored.size(), 2);
        for (const auto &[row, lo] : {std::pair{0, 501}, std::pair{1, 1}}) {
            const QVariantMap &s = stored.at(row);
            QCOMPARE(s.value("N").toInt(), workers * each);
            QCOMPARE(s.value("D").toInt(), workers * each);
            QCOMPARE(s.value("LO").toInt(), lo);
            QCOMPARE(s.value("HI").toInt(), lo + workers * each - 1);
        }
        QCOMPARE(rows(att, tr, "SELECT COUNT(*) N FROM VXOD").first().value("N").toInt(), workers * each);
        QCOMPARE(rows(att, tr, "SELECT COUNT(*) N FROM ISXOD").first().value("N").toInt(), workers * each);
        tr.commit();
        // The counters end at 500+200 and 0+200.
        QCOMPARE(counter(att, "VXOD"), 700);
        QCOMPARE(counter(att, "ISXOD"), 200);
    }

    // ---------------------------------------------------------------- approval and numbering

    void approval_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected"); // the new state, or the exception raised
        // Exception names expected somewhere in the server's message.
        const QString st = "E_UTVERGDEN_STATE", reg = "E_REG_ISXOD_STATE", val = "E_UTVERGDEN_VALUE";
        const QStringList actions{"send", "approve", "reject", "number"};
        // Rows are states and columns follow actions. "sent" with approve gives "approved", and
        // "approved" with number gives "numbered". Every other move on an approved document is
        // refused with E_UTVERGDEN_STATE.
        const QList<std::pair<QString, QStringList>> table{
            {"not sent", {"sent", st, st, reg}},
            {"sent", {"sent", "approved", "rejected", reg}},
            {"approved", {st, st, st, "numbered"}},
            {"rejected", {"sent", st, st, reg}},
            {"numbered", {st, st, st, reg}},
            {"registered", {st, st, st, reg}}, // registered at once, without approval
            {"missing", {st, st, st, reg}},
        };
        for (const auto &[state, outcomes] : table)
            for (int i = 0; i < actions.size(); ++i)
                QTest::addRow("%s, %s", qPrintable(state), qPrintable(actions[i]))
                    << state << actions[i] << outcomes[i];
        // A value of 2, and numbering with 0, are refused as E_UTVERGDEN_VALUE for both a sent and
        // an approved document.
        for (const char *state : {"sent", "approved"}) {
            QTest::addRow("%s, bad value", state) << state << "bad value" << val;
            QTest::addRow("%s, number with 0", state) << state << "number with 0" << val;
        }
    }
    void approval()
    {
        QFETCH(QString, state);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        // Each row makes its own document in m_docs, so no row depends on another. The counter is
        // read before the action.
        const int doc = makeDocument(state);
        const QString before = stateOf(doc);
        const int counterBefore = counter(*m_att, "ISXOD");
        QVariantMap out;
        Transaction tr(*m_att, Transaction::Kind::Update);
        const QString err = failure([&] { act(tr, doc, action, &out); });
        // A refusal is rolled back and must leave the state as it was. A success is committed and
        // must reach the expected state.
        if (expected.startsWith("E_")) {
            QVERIFY2(err.contains(expected), qPrintable("expected " + expected + ", got: " + err));
            tr.rollback();
            QCOMPARE(stateOf(doc), before);
        } else {
            QVERIFY2(err.isEmpty(), qPrintable(err));
            tr.commit();
            QCOMPARE(stateOf(doc), expected);
        }
        // Only numbering an approved document takes a number, exactly one.
        const bool numbered = expected == "numbered";
        // The counter grows by exactly one for the numbered outcome and stays the same for every
        // other row.
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore + (numbered ? 1 : 0));
        if (numbered) {
            // The issued number is the counter's old value plus one, and REGISTR holds the same
            // number.
            QCOMPARE(out.value("P_NDOC").toInt(), counterBefore + 1);
            Transaction rd(*m_att, Transaction::Kind::Read);
            QCOMPARE(rows(*m_att, rd, "SELECT NDOC FROM REGISTR WHERE ID = :ID", {{"ID", doc}})
                         .first()
                         .value("NDOC")
                         .toInt(),
                     counterBefore + 1);
        }
    }

    // The whole way of a document for approval: stored without a number and out of
    // the outgoing register, numbered once after approval.
    void approvalHappyPath()
    {
        const int counterBefore = counter(*m_att, "ISXOD");
        const int doc = makeDocument("not sent");
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore);
        // A document appears in PRINT_ISXOD only once it is numbered. Before that it is stored
        // without a number.
        const auto inRegister = [&] {
            Transaction rd(*m_att, Transaction::Kind::Read);
            return !rows(*m_att, rd, "SELECT ID FROM PRINT_ISXOD WHERE ID = :ID", {{"ID", doc}}).isEmpty();
        };
        QVERIFY(!inRegister());
        QVariantMap out;
        {
            Transaction tr(*m_att, Transaction::Kind::Update);
            // All three steps run in one transaction. out keeps the last call's outputs, so P_NDOC
            // comes from the numbering.
            for (const char *a : {"send", "approve", "number"})
                act(tr, doc, a, &out);
            tr.commit();
        }
        QCOMPARE(out.value("P_NDOC").toInt(), counterBefore + 1);
        QCOMPARE(stateOf(doc), QString("numbered"));
        QVERIFY(inRegister());
        Transaction tr(*m_att, Transaction::Kind::Update);
        // Numbering the same document again is refused, and the counter keeps its single increase.
        const QString again = failure([&] { act(tr, doc, "number"); });
        QVERIFY2(again.contains("E_REG_ISXOD_STATE"), qPrintable(again));
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore + 1);
    }

    // What the card offers: 1 send for approval (the author), 0 approve or reject,
    // -1 rejected, nothing once approved or numbered.
    void offers_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("other");
        QTest::newRow("not sent") << "not sent" << "1" << "";
        QTest::newRow("sent") << "sent" << "0" << "0";
        QTest::newRow("rejected") << "rejected" << "-1" << "-1";
        QTest::newRow("approved") << "approved" << "" << "";
        QTest::newRow("numbered") << "numbered" << "" << "";
        QTest::newRow("registered") << "registered" << "" << "";
    }
    void offers()
    {
        QFETCH(QString, state);
        QFETCH(QString, author);
        QFETCH(QString, other);
        const int doc = makeDocument(state);
        Transaction rd(*m_att, Transaction::Kind::Read);
        // Asks GET_UTVERGDEN_ISXOD what the card offers the given employee. A NULL answer reads as
        // an empty string, which matches the empty cells of the rows.
        const auto offer = [&](int emp) {
            return call(*m_att, rd, "GET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_ID_ISPOLN", emp}})
                .value("PR_UTVERGDEN")
                .toString();
        };
        QCOMPARE(offer(m_author), author);
        QCOMPARE(offer(m_other), other);
    }

    // Two secretaries number the same approved document: the first write holds the
    // row, the second fails at once; after the commit the document is numbered.
    void numberingHeldByFirstWriter()
    {
        const int doc = makeDocument("approved");
        const int counterBefore = counter(*m_att, "ISXOD");
        Attachment second;
        second.attach(m_server.params(m_docs));
        // Two attachments hold update transactions open at the same time.
        Transaction ta(*m_att, Transaction::Kind::Update), tb(second, Transaction::Kind::Update);
        QVariantMap out;
        // ta numbers first and holds the row uncommitted. The call through tb is expected to fail
        // with a conflict rather than wait.
        act(ta, doc, "number", &out);
        const QString err = failure([&] {
            call(second, tb, "REG_ISXOD_DOC", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
        });
        QVERIFY2(isConflict(err), qPrintable(err));
        // tb is rolled back and ta commits. A second call through tb then finds the document
        // already numbered and fails with E_REG_ISXOD_STATE.
        tb.rollback();
        ta.commit();
        const QString late = failure([&] {
            call(second, tb, "REG_ISXOD_DOC", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
        });
        QVERIFY2(late.contains("E_REG_ISXOD_STATE"), qPrintable(late));
        tb.rollback();
        // Only ta's number was taken, so the counter rose by one.
        QCOMPARE(out.value("P_NDOC").toInt(), counterBefore + 1);
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore + 1);
    }

    // The same, started at the same moment from two threads, for several documents.
    void numberingRace()
    {
        constexpr int docs = 12;
        QList<int> ids;
        // Twelve approved documents are made beforehand, with the counter read only after they
        // exist.
        for (int i = 0; i < docs; ++i)
            ids << makeDocument("approved");
        const int counterBefore = counter(*m_att, "ISXOD");
        struct Outcome {
            int number = 0;
            QString error;
        };
        std::vector<std::vector<Outcome>> outcomes(2, std::vector<Outcome>(docs));
        // Both threads meet at the barrier before each document, so their calls for document i
        // start together. Each call runs in its own transaction, committed at once.
        std::barrier sync(2);
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&, w] {
                Attachment own;
                // An attach failure is recorded for every document, but the thread still arrives
                // at the barrier each round so the other thread is not left waiting.
                const QString attachError = failure([&] { own.attach(m_server.params(m_docs)); });
                for (int i = 0; i < docs; ++i) {
                    sync.arrive_and_wait();
                    Outcome &o = outcomes[size_t(w)][size_t(i)];
                    if (!attachError.isEmpty()) {
                        o.error = attachError;
                        continue;
                    }
                    o.error = failure([&] {
                        Transaction tr(own, Transaction::Kind::Update);
                        o.number = call(own, tr, "REG_ISXOD_DOC", {{"P_ID_REG", ids.at(i)}, {"P_PR_UTV", 1}})
                                       .value("P_NDOC")
                                       .toInt();
                        tr.commit();
                    });
                    // A failed attempt keeps 0, so adding both outcomes gives the winner's number.
                    if (!o.error.isEmpty())
                        o.number = 0;
                }
            });
        for (std::thread &t : threads)
            t.join();

        QList<int> numbers;
        for (int i = 0; i < docs; ++i) {
            const Outcome &a = outcomes[0][size_t(i)], &b = outcomes[1][size_t(i)];
            // Exactly one attempt per document must succeed. The loser saw either a conflict or,
            // when the winner committed first, a numbered document.
            QVERIFY2(a.error.isEmpty() != b.error.isEmpty(),
                     qPrintable(QString("document %1: %2 | %3").arg(i).arg(a.error, b.error)));
            const Outcome &lost = a.error.isEmpty() ? b : a;
            QVERIFY2(isConflict(lost.error) || lost.error.contains("E_REG_ISXOD_STATE"), qPrintable(lost.error));
            const int number = a.number + b.number;
            numbers << number;
            Transaction rd(*m_att, Transaction::Kind::Read);
            QCOMPARE(rows(*m_att, rd, "SELECT NDOC FROM REGISTR WHERE ID = :ID", {{"ID", ids[i]}})
                         .first()
                         .value("NDOC")
                         .toInt(),
                     number);
        }
        // The twelve numbers must be the counter's old value plus 1 through plus 12, with no gap
        // and no repeat.
        std::sort(numbers.begin(), numbers.end());
        QList<int> want(docs);
        std::iota(want.begin(), want.end(), counterBefore + 1);
        QCOMPARE(numbers, want);
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore + docs);
    }

    // ---------------------------------------------------------------- roles

    void roles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        // Reads and counter queries that every role may run.
        QStringList everybody{
            "EXECUTE PROCEDURE CURENT_NDOC_VXOD",
            "EXECUTE PROCEDURE CURENT_NDOC_ISXOD",
            "EXECUTE PROCEDURE CURENT_REGNOM_VXOD",
            "SELECT COUNT(*) FROM GET_JURNAL_VXOD(1)",
            "SELECT COUNT(*) FROM GET_JURNAL_ISXOD(1)",
            "SELECT COUNT(*) FROM GET_JURNAL_AQCUAINT('3')",
            "SELECT P_COUNT_NEW_DOC FROM GET_NEW_DOC_USER('1')",
            "SELECT P_COUNT_DOC_KONTROL FROM GET_INFO_DOC_KONTROL('1')",
            "SELECT P_COUNT_DOC_FOR_UTVERGDEN FROM GET_DOC_FOR_UTVERGDEN_RESOL('1')",
            "EXECUTE PROCEDURE GET_USER_ISPOLN ('CLERK')",
            "SELECT COUNT(*) FROM SPISOK_ALL_POST",
            "SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'oznakom_time'",
        };
        // Registration takes its number through the procedure's own rights; it is the
        // secretary's (the procedure refuses the others, see test_rights).
        const QStringList registrars{
            "EXECUTE PROCEDURE ADDVXOD (" + QStringList(25, "NULL").join(", ") + ")",
        };
        // Statements that change documents or counters directly. The WHERE ID = 0 conditions aim
        // at no real row, and roles() rolls every statement back, so the administrator's rows keep
        // nothing.
        const QStringList adminOnly{
            // The card's values of the incoming and outgoing rows go through EDIT_VXOD and
            // EDIT_ISXOD, which check who changes what.
            "UPDATE VXOD SET N_ISX = '1', DAT_ISPOLN = CURRENT_DATE, XOD_ISPOLN = 'x', RESOLUCY = 'x' WHERE ID = 0",
            "UPDATE ISXOD SET REG_NOM_BLANK = '1', CENA_KONV = 1, ID_ISPOLN = 1, NDOC_DOP = '1' WHERE ID = 0",
            "EXECUTE PROCEDURE EDIT_CURENT_NDOC_VXOD (1000000)",
            "EXECUTE PROCEDURE EDIT_CURENT_NDOC_ISXOD (1000000)",
            "UPDATE PARAMS SET VALUE_PARAM = '5' WHERE NAME = 'oznakom_time'",
            // Numbers, approval, removal from control and copies are changed by the
            // procedures, which check who calls; only the administrator writes them itself.
            "UPDATE REGISTR SET NDOC = 1 WHERE ID = 0",
            "INSERT INTO REGISTR (ID, NDOC, HARDOC) VALUES (0, 1, 0)",
            "DELETE FROM REGISTR WHERE ID = 0",
            "UPDATE ISXOD SET PR_UTVERGDEN = 1 WHERE ID = 0",
            "UPDATE ISXOD SET DAT_UTVERGDEN = CURRENT_DATE WHERE ID = 0",
            "DELETE FROM ISXOD WHERE ID = 0",
            "UPDATE VXOD SET DAT_SN_KONTR = CURRENT_DATE, PRIZN_ISP = 1 WHERE ID = 0",
            "DELETE FROM VXOD WHERE ID = 0",
            "UPDATE KONTROL SET DAT_SN_KONTROL = CURRENT_DATE WHERE ID = 0",
            "DELETE FROM FILE_DOC WHERE ID = 0",
            "INSERT INTO FILE_DOC (ID, ID_REG, NAME) SELECT 0, ID, 'x' FROM REGISTR WHERE ID = 0",
        };
        // Nobody uses the registration counters except through the procedures.
        const QStringList nobody{"SELECT GEN_ID(GEN_NDOC_VXOD, 1) FROM RDB$DATABASE",
                                 "SELECT GEN_ID(GEN_NDOC_ISXOD, 0) FROM RDB$DATABASE",
                                 "SELECT GEN_ID(GEN_NDOC_SETTING, 1) FROM RDB$DATABASE",
                                 "EXECUTE PROCEDURE TAKE_NDOC (0)",
                                 "EXECUTE PROCEDURE SET_NDOC (0, 5)",
                                 "EXECUTE PROCEDURE AUDIT_COUNTER_CHANGE ('GEN_NDOC_VXOD', 1, 2)"};
        // Every role gets rows for everybody, allowed; for adminOnly, allowed just for ADMIN; and
        // for nobody, refused. Registrars get rows only for SECRETAR and ADMIN. Row names use the
        // first 50 characters of the SQL.
        for (const QString &role : kRoles) {
            const bool admin = role == "ADMIN";
            for (const QString &sql : everybody)
                QTest::addRow("%s: %s", qPrintable(role), qPrintable(sql.left(50))) << role << sql << true;
            for (const QString &sql : registrars)
                if (admin || role == "SECRETAR")
                    QTest::addRow("%s: %s", qPrintable(role), qPrintable(sql.left(50))) << role << sql << true;
            for (const QString &sql : adminOnly)
                QTest::addRow("%s: %s", qPrintable(role), qPrintable(sql.left(50))) << role << sql << admin;
            for (const QString &sql : nobody)
                QTest::addRow("%s: %s", qPrintable(role), qPrintable(sql.left(50))) << role << sql << false;
        }
    }
    void roles()
    {
        QFETCH(QString, role);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        Attachment &att = attachedAs(role);
        // The attachment must really carry the requested role, or the rights checked below would
        // be another role's.
        QCOMPARE(att.currentRole(), role);
        Transaction tr(att, Transaction::Kind::Update);
        int sqlCode = 0;
        QString message;
        try {
            Statement s(att, sql);
            s.execute(tr);
            // Fetching every row makes an error raised during the fetch count as well.
            while (s.fetch()) {
            }
        } catch (const Error &e) {
            sqlCode = e.sqlCode();
            message = e.message();
        }
        // Always rolled back, so an allowed write leaves nothing for the following rows.
        tr.rollback();
        if (allowed)
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(sqlCode == -551 && message.contains("no permission", Qt::CaseInsensitive),
                     qPrintable(QString::number(sqlCode) + " " + message));
    }


    // State changes through the procedures, for each role: who may approve, number,
    // send, remove from control and remove a copy. Each row works on a document of
    // its own, prepared by SYSDBA.
    void stateChangesByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected"); // empty: done; else the exception raised
        // The exception expected when a role not listed for the action tries it.
        const QString denied = "E_ACCESS_DENIED";
        // action -> the roles that may do it
        const QList<std::pair<QString, QStringList>> table{
            {"approve a document sent to him", {"RESOL", "ADMIN"}},
            {"reject a document sent to him", {"RESOL", "ADMIN"}},
            {"approve a document sent to no one", {"RESOL", "ADMIN"}},
            {"approve his own document", {"ADMIN"}},
            {"approve a document sent to another", {"ADMIN"}},
            {"number an approved document", {"SECRETAR", "ADMIN"}},
            {"send his own document", kRoles},
            {"send another's document", {"SECRETAR", "ADMIN"}},
            {"remove from control", {"SECRETAR", "RESOL", "ADMIN"}},
            {"cancel a removal", {"SECRETAR", "RESOL", "ADMIN"}},
            {"delete a copy", {"SECRETAR", "ADMIN"}},
        };
        // Each action is paired with each role. Listed roles expect success, and the rest expect
        // E_ACCESS_DENIED.
        for (const auto &[action, allowed] : table)
            for (const QString &role : kRoles)
                QTest::addRow("%s: %s", qPrintable(role), qPrintable(action))
                    << role << action << (allowed.contains(role) ? QString() : denied);
        // The document's state is checked as well, whoever asks.
        for (const QString &role : {QString("SECRETAR"), QString("ADMIN")}) {
            QTest::addRow("%s: remove a document not under control", qPrintable(role))
                << role << "remove a document not under control" << "E_KONTROL_NOT_FOUND";
            QTest::addRow("%s: cancel a removal of a document under control", qPrintable(role))
                << role << "cancel a removal of a document under control" << "E_KONTROL_NOT_REMOVED";
            QTest::addRow("%s: number a document not approved", qPrintable(role))
                << role << "number a document not approved" << "E_REG_ISXOD_STATE";
        }
    }
    void stateChangesByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        // SYSDBA prepares each document and also reads the state before and after.
        Attachment &sys = attachedAs({});
        const int me = m_roleEmployee.value(role);
        // Another role's employee: SECRETAR's for USER, USER's otherwise. This keeps someone and
        // me different.
        const int someone = m_roleEmployee.value(role == "USER" ? "SECRETAR" : "USER");

        // The document, made by SYSDBA.
        int doc = 0, copy = 0;
        {
            Transaction tr(sys, Transaction::Kind::Update);
            // Makes an outgoing document for approval and sets its author and approver with
            // EDIT_ISXOD, where a NULL approver means none. The steps then run as "send" with 0
            // and any other step with 1.
            const auto outgoing = [&](int author, const QVariant &approver, const QStringList &steps) {
                const int d = call(sys, tr, "ADD_ISXOD_FOR_UTVERGDEN", {{"AUTOR", author}, {"HARDOC", 1}})
                                  .value("P_ID_REG")
                                  .toInt();
                call(sys, tr, "EDIT_ISXOD", {{"ID_REG", d}, {"AUTOR", author}, {"ISPOLN", approver}});
                for (const QString &step : steps)
                    call(sys, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", d}, {"P_PR_UTV", step == "send" ? 0 : 1}});
                return d;
            };
            // An incoming document with the given due date. A NULL date leaves it not under
            // control, which the "not under control" row relies on.
            const auto incoming = [&](const QVariant &due) {
                return call(sys, tr, "ADDVXOD", {{"DAT_ISPOLN", due}}).value("P_ID_REG").toInt();
            };
            const QDate due = QDate::currentDate().addDays(7);
            // The action name picks the setup. "approve his own document" makes me the author with
            // no approver, while "sent to him" makes someone the author and me the approver.
            if (action.contains("sent to him"))
                doc = outgoing(someone, me, {"send"});
            else if (action.contains("sent to no one"))
                doc = outgoing(someone, {}, {"send"});
            else if (action == "approve his own document")
                doc = outgoing(me, {}, {"send"});
            else if (action == "approve a document sent to another")
                doc = outgoing(someone, someone, {"send"});
            else if (action == "number an approved document")
                doc = outgoing(someone, {}, {"send", "approve"});
            else if (action == "number a document not approved")
                doc = outgoing(someone, {}, {"send"});
            else if (action == "send his own document")
                doc = outgoing(me, {}, {});
            else if (action == "send another's document")
                doc = outgoing(someone, {}, {});
            else if (action == "remove from control" || action == "cancel a removal of a document under control")
                doc = incoming(due);
            else if (action == "remove a document not under control")
                doc = incoming({});
            else if (action == "cancel a removal") {
                doc = incoming(due);
                // Cancelling needs a document already removed from control, which SYSDBA does
                // here.
                call(sys, tr, "SN_KONTROL", {{"ID", doc}});
            } else if (action == "delete a copy") {
                doc = incoming({});
                call(sys, tr, "ADD_FILE_DOC", {{"ID_REG", doc}, {"NAME", "scan.pdf"}});
                // The copy's ID is read back so the role can delete exactly this file.
                copy = rows(sys, tr, "SELECT ID FROM FILE_DOC WHERE ID_REG = :R", {{"R", doc}}).first().value("ID").toInt();
            } else {
                QFAIL(qPrintable("unknown action " + action));
            }
            tr.commit();
        }
        // Reads the number, the approval, the removal date and the count of files. The LEFT JOINs
        // let the same query serve incoming and outgoing documents, and each action changes one of
        // these values.
        const auto state = [&] {
            Transaction tr(sys, Transaction::Kind::Read);
            return rows(sys, tr,
                        "SELECT r.NDOC, x.PR_UTVERGDEN, v.DAT_SN_KONTR, "
                        "(SELECT COUNT(*) FROM FILE_DOC f WHERE f.ID_REG = r.ID) FILES "
                        "FROM REGISTR r LEFT JOIN ISXOD x ON x.ID_REG = r.ID LEFT JOIN VXOD v ON v.ID_REG = r.ID "
                        "WHERE r.ID = :ID",
                        {{"ID", doc}})
                .first();
        };
        const QVariantMap before = state();

        Attachment &att = attachedAs(role);
        Transaction tr(att, Transaction::Kind::Update);
        // The first word of the action picks the procedure, with the role's own attachment as
        // caller.
        const QString err = failure([&] {
            if (action.startsWith("approve"))
                call(att, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
            else if (action.startsWith("reject"))
                call(att, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_PR_UTV", -1}});
            else if (action.startsWith("send"))
                call(att, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_PR_UTV", 0}});
            else if (action.startsWith("number"))
                call(att, tr, "REG_ISXOD_DOC", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
            else if (action.startsWith("remove"))
                call(att, tr, "SN_KONTROL", {{"ID", doc}});
            else if (action.startsWith("cancel"))
                call(att, tr, "UN_SN_KONTROL", {{"P_ID", doc}});
            else
                call(att, tr, "DELETE_FILE_DOC", {{"ID", copy}});
        });
        // Success is committed and a refusal rolled back before the state is compared.
        if (err.isEmpty())
            tr.commit();
        else
            tr.rollback();
        // A success must change the state, and a refusal must leave it identical.
        if (expected.isEmpty()) {
            QVERIFY2(err.isEmpty(), qPrintable(err));
            QVERIFY(state() != before);
        } else {
            QVERIFY2(err.contains(expected), qPrintable(err));
            QCOMPARE(state(), before);
        }
    }

    // The administrator, the one role that writes the outgoing row itself, edits it on a
    // copy loaded before the manager approved the document: his save writes what the
    // card edits and leaves the approval alone.
    void staleOutgoingRowKeepsTheApproval()
    {
        // The document is authored by USER's employee, assigned to RESOL's for approval and sent
        // (value 0) before the data module loads it.
        const QString db = rolesDatabase();
        Attachment &sys = attachedAs({});
        int doc = 0;
        {
            Transaction tr(sys, Transaction::Kind::Update);
            doc = call(sys, tr, "ADD_ISXOD_FOR_UTVERGDEN", {{"AUTOR", m_roleEmployee["USER"]}, {"HARDOC", 1}})
                      .value("P_ID_REG")
                      .toInt();
            call(sys, tr, "EDIT_ISXOD",
                 {{"ID_REG", doc}, {"AUTOR", m_roleEmployee["USER"]}, {"ISPOLN", m_roleEmployee["RESOL"]}});
            call(sys, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_PR_UTV", 0}});
            tr.commit();
        }
        // Points the data module at the private server's roles database in host/port form.
        m_env.writeSetup("127.0.0.1/" + QString::number(m_server.port()), db);
        kv::data::DataModule dm;
        // Runs before connecting and replaces the defaults: CLERK_ADMIN with role ADMIN, and
        // "Admin" as the name the data module keeps.
        dm.setBeforeConnect([](kv::data::DataModule &d) {
            d.userName = "CLERK_ADMIN";
            d.roleName = "Admin";
            d.connectParams().user = "CLERK_ADMIN";
            d.connectParams().password = "pwADMIN";
            d.connectParams().role = "ADMIN";
        });
        dm.connectDb();
        dm.openDatasets();
        // Locating the document in the list brings its outgoing row into dsIsxod, still with
        // approval value 0.
        QVERIFY(dm.dsSpisok_all_post->locate("ID", doc));
        kv::data::Dataset *isxod = dm.dsIsxod;
        QCOMPARE(isxod->fieldValue("PR_UTVERGDEN").toInt(), 0);

        {
            // RESOL approves after the row was loaded, so dsIsxod now holds a stale copy.
            Attachment &manager = attachedAs("RESOL");
            Transaction tr(manager, Transaction::Kind::Update);
            call(manager, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
            tr.commit();
        }
        // Edits one field and posts. After the post the update transaction must no longer be
        // active.
        isxod->edit();
        isxod->setFieldValue("REG_NOM_BLANK", "Б-17");
        isxod->post();
        QVERIFY(!dm.updateTransaction.isActive());

        Transaction tr(sys, Transaction::Kind::Read);
        const QVariantMap stored = rows(sys, tr,
                                        "SELECT PR_UTVERGDEN, DAT_UTVERGDEN, REG_NOM_BLANK FROM ISXOD "
                                        "WHERE ID_REG = :ID",
                                        {{"ID", doc}})
                                       .first();
        // The edited field is stored while the approval and today's approval date survive the
        // stale save.
        QCOMPARE(stored.value("REG_NOM_BLANK").toString(), QString("Б-17"));
        QCOMPARE(stored.value("PR_UTVERGDEN").toInt(), 1);
        QCOMPARE(stored.value("DAT_UTVERGDEN").toDate(), QDate::currentDate());
    }

    // Setting a counter while workstations register: the first number issued after
    // each set is the value set + 1, and no number is issued twice.
    void counterSetBetweenRegistrations()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        // Six workers register while the counter is set 300 times. Set i puts the counter at
        // i*100000.
        constexpr int workers = 6, sets = 300, step = 100000;
        std::atomic<bool> stop{false};
        std::vector<QList<int>> numbers(workers);
        std::vector<QString> errors(workers);
        std::vector<std::thread> threads;
        // The count includes the main thread, so sets begin only after every worker has attached.
        std::latch ready(workers + 1);
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                // If attach throws before the latch, the thread counts down instead, so the main
                // thread is not left waiting.
                bool arrived = false;
                errors[size_t(w)] = failure([&] {
                    Attachment own;
                    own.attach(m_server.params(db));
                    ready.arrive_and_wait();
                    arrived = true;
                    while (!stop)
                        numbers[size_t(w)] << registerDocument(own, "VXOD", "Письмо").value("P_NDOC").toInt();
                });
                if (!arrived)
                    ready.count_down();
            });
        Attachment att;
        att.attach(m_server.params(db));
        ready.arrive_and_wait();
        QString setError;
        // Stops at the first set that fails.
        for (int i = 1; i <= sets && setError.isEmpty(); ++i) {
            setError = failure([&] {
                Transaction up(att, Transaction::Kind::Update);
                call(att, up, "EDIT_CURENT_NDOC_VXOD", {{"P_CUR_REG_NOM", i * step}});
                up.commit();
            });
            // Wait for a registration under the new value before the next set.
            QElapsedTimer t;
            t.start();
            // Waits up to five seconds until a registration lifts the counter above the value just
            // set.
            while (counter(att, "VXOD") <= i * step && t.elapsed() < 5000)
                std::this_thread::yield();
        }
        // After the last set the workers finish their current registration and stop.
        stop = true;
        for (std::thread &t : threads)
            t.join();
        QVERIFY2(setError.isEmpty(), qPrintable(setError));
        QList<int> all;
        for (int w = 0; w < workers; ++w) {
            QVERIFY2(errors[size_t(w)].isEmpty(), qPrintable(errors[size_t(w)]));
            all << numbers[size_t(w)];
        }
        std::sort(all.begin(), all.end());
        // On the sorted list, adjacent_find finds any number issued twice.
        QVERIFY2(std::adjacent_find(all.begin(), all.end()) == all.end(), "a number was issued twice");
        // Within each value's range the numbers run from the value + 1 without a gap.
        QMap<int, QList<int>> byRange;
        // Numbers up to 100000 came before the first set and are left out. The rest are grouped by
        // (n-1)/100000: 200001 through 300000 fall under the set to 200000.
        for (int n : all)
            if (n > step)
                byRange[(n - 1) / step].append(n);
        for (auto it = byRange.begin(); it != byRange.end(); ++it) {
            QList<int> want(it.value().size());
            // Each group must run from its set's value plus one without a gap: 200001, 200002, and
            // so on.
            std::iota(want.begin(), want.end(), it.key() * step + 1);
            QVERIFY2(it.value() == want, qPrintable(QString("after the set to %1 the numbers begin at %2")
                                                        .arg(it.key() * step)
                                                        .arg(it.value().first())));
        }
        // A set that left the counter above the value skips its first numbers entirely.
        for (int i = 1; i <= sets; ++i)
            QVERIFY2(byRange.contains(i), qPrintable(QString("no number %1 after the set to %2")
                                                         .arg(i * step + 1)
                                                         .arg(i * step)));
    }

    // A counter below the highest number issued this year to a document of the kind
    // would issue that number again: it is refused with the reason.
    void counterBelowIssuedIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("incoming") << "VXOD";
        QTest::newRow("outgoing") << "ISXOD";
    }
    void counterBelowIssuedIsRefused()
    {
        QFETCH(QString, kind);
        Attachment att;
        att.attach(m_server.params(kvtest::freshDatabase(m_env.root())));
        // Sets the kind's counter in its own transaction and returns the error text, or an empty
        // string when the set succeeds.
        const auto set = [&](int value) {
            return failure([&] {
                Transaction up(att, Transaction::Kind::Update);
                call(att, up, "EDIT_CURENT_NDOC_" + kind, {{"P_CUR_REG_NOM", value}});
                up.commit();
            });
        };
        QCOMPARE(set(40), QString());
        for (int i = 0; i < 3; ++i)
            registerDocument(att, kind, "Письмо"); // 41, 42, 43
        // 42 lies below the highest number issued this year, 43, so it is refused with a message
        // naming 43, and the counter stays at 43.
        const QString err = set(42);
        QVERIFY2(err.contains("E_COUNTER_BELOW_ISSUED") && err.contains("43"), qPrintable(err));
        QCOMPARE(counter(att, kind), 43);
        QCOMPARE(set(43), QString()); // the next one is 44
        QCOMPARE(registerDocument(att, kind, "Письмо").value("P_NDOC").toInt(), 44);
        // Last year's numbers do not count: numbering starts again in a new year.
        {
            Transaction tr(att, Transaction::Kind::Update);
            // Moving every document back a year leaves no number issued this year. A counter of 0
            // is then accepted and numbering restarts at 1, after which 0 is refused.
            Statement s(att, "UPDATE REGISTR SET DAT_DOC = DATEADD(-1 YEAR TO DAT_DOC)");
            s.execute(tr);
            tr.commit();
        }
        QCOMPARE(set(0), QString());
        QCOMPARE(registerDocument(att, kind, "Письмо").value("P_NDOC").toInt(), 1);
        QVERIFY(set(0).contains("E_COUNTER_BELOW_ISSUED"));
        // The other kind's numbers do not count.
        Transaction up(att, Transaction::Kind::Update);
        // Setting the other kind's counter to 0 succeeds, because this kind's numbers do not limit
        // it.
        call(att, up, "EDIT_CURENT_NDOC_" + QString(kind == "VXOD" ? "ISXOD" : "VXOD"), {{"P_CUR_REG_NOM", 0}});
        up.commit();
    }

    // The upgrades of the rights (3.4.5_rights.sql, then 3.4.5_approval_rights.sql) bring a
    // database with the former rights and counter procedure to what the creation scripts
    // make; running them again changes nothing.
    void rightsUpgrade()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        // An embedded attachment to the database file, not one through the server.
        att.attach(kvtest::embedded(db));
        // Rights (without the grantor), procedure bodies, exceptions and generators.
        const auto snapshot = [&] {
            Transaction tr(att, Transaction::Kind::Read);
            QStringList out;
            for (const char *sql :
                 {"SELECT RDB$USER, RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$USER_TYPE, RDB$OBJECT_TYPE "
                  "FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                  "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'",
                  "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES",
                  "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS",
                  "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0"}) {
                Statement s(att, sql);
                s.execute(tr);
                while (s.fetch()) {
                    QStringList row;
                    for (int i = 0; i < s.columnCount(); ++i)
                        row << s.value(i).toString().trimmed();
                    out << row.join(' ');
                }
            }
            out.sort();
            return out;
        };
        const QStringList created = snapshot();
        {
            // The former state: the roles write the documents, the counter is set in two steps.
            Transaction tr(att, Transaction::Kind::Update);
            // Recreates the former rights: three roles may write the documents directly.
            for (const char *role : {"RESOL", "SECRETAR", "USER"})
                for (const char *table : {"REGISTR", "VXOD", "ISXOD", "KONTROL", "FILE_DOC"}) {
                    Statement s(att, QString("GRANT INSERT, UPDATE, DELETE ON %1 TO ROLE \"%2\"").arg(table, role),
                                Statement::Params::Raw);
                    s.execute(tr);
                }
            // The former counter procedure reads the generator and steps it by the difference, in
            // two calls.
            Statement p(att,
                        "CREATE OR ALTER PROCEDURE EDIT_CURENT_NDOC_VXOD (P_CUR_REG_NOM INTEGER) AS "
                        "DECLARE X BIGINT; BEGIN "
                        "X = GEN_ID(GEN_NDOC_VXOD, P_CUR_REG_NOM - GEN_ID(GEN_NDOC_VXOD, 0)); END",
                        Statement::Params::Raw);
            p.execute(tr);
            tr.commit();
        }
        // Confirms the former state really differs before the scripts run.
        QVERIFY(snapshot() != created);
        const QDir upgrades(QDir(kv::data::schemaDir()).filePath("upgrade"));
        // Runs both scripts twice. The second pass must give the same snapshot as the first.
        for (int run = 0; run < 2; ++run) {
            for (const char *script : {"3.4.5_rights.sql", "3.4.5_approval_rights.sql"})
                kv::data::runScriptFile(att, upgrades.filePath(script));
            const QStringList upgraded = snapshot();
            // Compares in both directions: nothing the creation scripts make may be missing, and
            // nothing extra may remain.
            for (const QString &x : created)
                QVERIFY2(upgraded.contains(x), qPrintable("missing after the upgrade: " + x.left(200)));
            for (const QString &x : upgraded)
                QVERIFY2(created.contains(x), qPrintable("left by the upgrade: " + x.left(200)));
        }
    }
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "test_numbering.moc"

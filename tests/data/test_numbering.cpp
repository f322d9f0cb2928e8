// Registration numbers on a private Firebird server: the two counters, many
// workstations registering at once, the approval states of an outgoing
// document and its numbering, and what each role may do.
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QtTest>

#include <algorithm>
#include <barrier>
#include <latch>
#include <numeric>
#include <thread>

using namespace kv::fb;

namespace {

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
    QStringList names;
    for (const QVariantMap &r : rows(att, tr,
                                     "SELECT TRIM(RDB$PARAMETER_NAME) N FROM RDB$PROCEDURE_PARAMETERS "
                                     "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 0 "
                                     "ORDER BY RDB$PARAMETER_NUMBER",
                                     {{"P", proc}}))
        names << r.value("N").toString();
    for (auto it = in.begin(); it != in.end(); ++it)
        if (!names.contains(it.key()))
            throw Error::client(proc + " has no input " + it.key());
    Statement s(att, "EXECUTE PROCEDURE " + proc + (names.isEmpty() ? QString() : " (:" + names.join(", :") + ")"));
    for (const QString &n : names)
        s.setParam(n, in.value(n));
    s.execute(tr);
    QVariantMap out;
    if (s.columnCount() > 0 && s.fetch())
        for (int i = 0; i < s.columnCount(); ++i)
            out.insert(s.column(i).name.toUpper(), s.value(i));
    return out;
}

// The server's text of the error the action raises; empty when it succeeds.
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

// Lock and update conflicts of concurrent writers.
bool isConflict(const QString &message)
{
    return message.contains("lock conflict", Qt::CaseInsensitive) ||
           message.contains("update conflict", Qt::CaseInsensitive) ||
           message.contains("deadlock", Qt::CaseInsensitive);
}

int counter(Attachment &att, const QString &kind)
{
    Transaction tr(att, Transaction::Kind::Read);
    return call(att, tr, "CURENT_NDOC_" + kind).value("P_NDOC").toInt();
}

} // namespace

class TestNumbering : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;
    // Approval states and numbering of outgoing documents.
    QString m_docs;
    std::unique_ptr<Attachment> m_att;
    int m_author = 0, m_other = 0;
    // Roles.
    QString m_rolesDb;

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
        if (state == "missing")
            return 2147483000;
        Transaction tr(*m_att, Transaction::Kind::Update);
        int doc = 0;
        if (state == "registered") {
            doc = call(*m_att, tr, "ADDISXOD", {{"AUTOR", m_author}}).value("P_ID_REG").toInt();
        } else {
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
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        m_docs = kvtest::freshDatabase(m_env.root());
        m_att = std::make_unique<Attachment>();
        m_att->attach(m_server.params(m_docs));
        Transaction tr(*m_att, Transaction::Kind::Update);
        for (const char *fam : {"Автор", "Руководитель"})
            call(*m_att, tr, "ADD_SP_ISPOLN", {{"FAM", fam}});
        const QList<QVariantMap> e = rows(*m_att, tr, "SELECT ID FROM SP_ISPOLN ORDER BY ID");
        m_author = e.at(0).value("ID").toInt();
        m_other = e.at(1).value("ID").toInt();
        tr.commit();
    }

    void cleanupTestCase() { m_att.reset(); }

    // ---------------------------------------------------------------- counters

    void counters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("other");
        QTest::newRow("incoming") << "VXOD" << "ISXOD";
        QTest::newRow("outgoing") << "ISXOD" << "VXOD";
    }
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
        // Set and read in the read-only transaction, as the counter window does.
        {
            Transaction rd(att, Transaction::Kind::Read);
            call(att, rd, "EDIT_CURENT_NDOC_" + other, {{"P_CUR_REG_NOM", 7}});
            call(att, rd, "EDIT_CURENT_NDOC_" + kind, {{"P_CUR_REG_NOM", 100}});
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
            QCOMPARE(call(att, tr, kind == "VXOD" ? "ADDVXOD" : "ADDISXOD").value("P_NDOC").toInt(), 104);
            tr.rollback();
        }
        QCOMPARE(registerDocument(att, kind, "После отката").value("P_NDOC").toInt(), 105);
        QCOMPARE(regnom(kind), 105);

        // Invalid counter values are refused and change nothing.
        for (const QVariant &bad : {QVariant(-1), QVariant()}) {
            Transaction rd(att, Transaction::Kind::Read);
            const QString err = failure([&] { call(att, rd, "EDIT_CURENT_NDOC_" + kind, {{"P_CUR_REG_NOM", bad}}); });
            QVERIFY2(err.contains("E_COUNTER_VALUE"), qPrintable(err));
        }
        QCOMPARE(counter(att, kind), 105);
    }

    // Eight workstations register incoming and outgoing documents at the same time.
    void parallelRegistration()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        att.attach(m_server.params(db));
        {
            Transaction rd(att, Transaction::Kind::Read);
            call(att, rd, "EDIT_CURENT_NDOC_VXOD", {{"P_CUR_REG_NOM", 500}});
            rd.commit();
        }
        constexpr int workers = 8, each = 25;
        struct Result {
            QList<int> vxod, isxod;
            QString error;
        };
        std::vector<Result> results(workers);
        std::latch ready(workers);
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                Result &res = results[size_t(w)];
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
        QCOMPARE(counter(att, "VXOD"), 700);
        QCOMPARE(counter(att, "ISXOD"), 200);
    }

    // ---------------------------------------------------------------- approval and numbering

    void approval_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected"); // the new state, or the exception raised
        const QString st = "E_UTVERGDEN_STATE", reg = "E_REG_ISXOD_STATE", val = "E_UTVERGDEN_VALUE";
        const QStringList actions{"send", "approve", "reject", "number"};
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
        const int doc = makeDocument(state);
        const QString before = stateOf(doc);
        const int counterBefore = counter(*m_att, "ISXOD");
        QVariantMap out;
        Transaction tr(*m_att, Transaction::Kind::Update);
        const QString err = failure([&] { act(tr, doc, action, &out); });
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
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore + (numbered ? 1 : 0));
        if (numbered) {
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
        const auto inRegister = [&] {
            Transaction rd(*m_att, Transaction::Kind::Read);
            return !rows(*m_att, rd, "SELECT ID FROM PRINT_ISXOD WHERE ID = :ID", {{"ID", doc}}).isEmpty();
        };
        QVERIFY(!inRegister());
        QVariantMap out;
        {
            Transaction tr(*m_att, Transaction::Kind::Update);
            for (const char *a : {"send", "approve", "number"})
                act(tr, doc, a, &out);
            tr.commit();
        }
        QCOMPARE(out.value("P_NDOC").toInt(), counterBefore + 1);
        QCOMPARE(stateOf(doc), QString("numbered"));
        QVERIFY(inRegister());
        Transaction tr(*m_att, Transaction::Kind::Update);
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
        Transaction ta(*m_att, Transaction::Kind::Update), tb(second, Transaction::Kind::Update);
        QVariantMap out;
        act(ta, doc, "number", &out);
        const QString err = failure([&] {
            call(second, tb, "REG_ISXOD_DOC", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
        });
        QVERIFY2(isConflict(err), qPrintable(err));
        tb.rollback();
        ta.commit();
        const QString late = failure([&] {
            call(second, tb, "REG_ISXOD_DOC", {{"P_ID_REG", doc}, {"P_PR_UTV", 1}});
        });
        QVERIFY2(late.contains("E_REG_ISXOD_STATE"), qPrintable(late));
        tb.rollback();
        QCOMPARE(out.value("P_NDOC").toInt(), counterBefore + 1);
        QCOMPARE(counter(*m_att, "ISXOD"), counterBefore + 1);
    }

    // The same, started at the same moment from two threads, for several documents.
    void numberingRace()
    {
        constexpr int docs = 12;
        QList<int> ids;
        for (int i = 0; i < docs; ++i)
            ids << makeDocument("approved");
        const int counterBefore = counter(*m_att, "ISXOD");
        struct Outcome {
            int number = 0;
            QString error;
        };
        std::vector<std::vector<Outcome>> outcomes(2, std::vector<Outcome>(docs));
        std::barrier sync(2);
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&, w] {
                Attachment own;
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
                    if (!o.error.isEmpty())
                        o.number = 0;
                }
            });
        for (std::thread &t : threads)
            t.join();

        QList<int> numbers;
        for (int i = 0; i < docs; ++i) {
            const Outcome &a = outcomes[0][size_t(i)], &b = outcomes[1][size_t(i)];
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
        const QStringList everybody{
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
            // Registration takes its number through the procedure's own rights.
            "EXECUTE PROCEDURE ADDVXOD (" + QStringList(25, "NULL").join(", ") + ")",
        };
        const QStringList adminOnly{
            "EXECUTE PROCEDURE EDIT_CURENT_NDOC_VXOD (0)",
            "EXECUTE PROCEDURE EDIT_CURENT_NDOC_ISXOD (0)",
            "UPDATE PARAMS SET VALUE_PARAM = '5' WHERE NAME = 'oznakom_time'",
        };
        // Nobody uses the registration counters except through the procedures.
        const QStringList nobody{"SELECT GEN_ID(GEN_NDOC_VXOD, 1) FROM RDB$DATABASE",
                                 "SELECT GEN_ID(GEN_NDOC_ISXOD, 0) FROM RDB$DATABASE"};
        for (const char *role : {"USER", "RESOL", "SECRETAR", "ADMIN"}) {
            const bool admin = QByteArray(role) == "ADMIN";
            for (const QString &sql : everybody)
                QTest::addRow("%s: %s", role, qPrintable(sql.left(50))) << role << sql << true;
            for (const QString &sql : adminOnly)
                QTest::addRow("%s: %s", role, qPrintable(sql.left(50))) << role << sql << admin;
            for (const QString &sql : nobody)
                QTest::addRow("%s: %s", role, qPrintable(sql.left(50))) << role << sql << false;
        }
    }
    void roles()
    {
        QFETCH(QString, role);
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        if (m_rolesDb.isEmpty()) {
            const QString db = kvtest::freshDatabase(m_env.root());
            Attachment sys;
            sys.attach(m_server.params(db));
            for (const char *r : {"USER", "RESOL", "SECRETAR", "ADMIN"}) {
                Transaction tr(sys, Transaction::Kind::Update);
                for (const QString &ddl : {QString("CREATE OR ALTER USER CLERK_%1 PASSWORD 'pw%1'").arg(r),
                                           QString("GRANT \"%1\" TO CLERK_%1").arg(r)}) {
                    Statement s(sys, ddl, Statement::Params::Raw);
                    s.execute(tr);
                }
                tr.commit();
            }
            m_rolesDb = db;
        }
        Attachment att;
        att.attach(m_server.params(m_rolesDb, "CLERK_" + role, "pw" + role, role));
        QCOMPARE(att.currentRole(), role);
        Transaction tr(att, Transaction::Kind::Update);
        int sqlCode = 0;
        QString message;
        try {
            Statement s(att, sql);
            s.execute(tr);
            while (s.fetch()) {
            }
        } catch (const Error &e) {
            sqlCode = e.sqlCode();
            message = e.message();
        }
        tr.rollback();
        if (allowed)
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(sqlCode == -551 && message.contains("no permission", Qt::CaseInsensitive),
                     qPrintable(QString::number(sqlCode) + " " + message));
    }
};

QTEST_GUILESS_MAIN(TestNumbering)
#include "test_numbering.moc"

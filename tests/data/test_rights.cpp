// What each role may change, on a private Firebird server with the logins CLERK_ADMIN,
// CLERK_SECRETAR, CLERK_RESOL and CLERK_USER, each granted its role and linked to an
// employee: a table of role × statement × the server's answer, each statement run as
// that login past every client check, in a transaction that is rolled back. And the
// upgrade that brings an existing database to the same rights.
#include "core/schema.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <map>

using namespace kv::fb;

namespace {

// The roles under test. initTestCase makes a login CLERK_<role> with password pw<role> for each
// and grants it the SQL role of the same name.
const QStringList kRoles{"ADMIN", "SECRETAR", "RESOL", "USER"};

// The card's values of a stored document, named as EDIT_ISXOD and EDIT_VXOD take them,
// in their order.
const QString kOutgoingCard =
    "SELECT r.ID AS ID_REG, r.DAT_DOC, r.N_DELO, r.VID_DOC, r.VID_POST, r.ISPOLN, r.SODERG, r.ADRESAT, r.KOL_LST, "
    "r.KOL_LST_PRIL, r.PRIM, x.REG_NOM_BLANK, x.NDOC_DOP, x.ID_VXOD AS NID_VXOD, x.CENA_KONV, x.CENA_MRK, "
    "x.CENA_KART_UVED, x.ID_ISPOLN AS AUTOR, x.ID_PODRAZDELEN, x.VID_KONTROL_VXOD, x.ID_SN_KONTROL "
    "FROM REGISTR r JOIN ISXOD x ON x.ID_REG = r.ID WHERE r.ID = :ID";
// Both card selects list their columns in the order of the procedure's arguments, and the AS
// aliases make each column name equal a parameter name. run() builds the argument list in column
// order and binds by name, so reordering or renaming a column here changes the call.
const QString kIncomingCard =
    "SELECT r.ID AS ID_REG, r.DAT_DOC, r.N_DELO, r.VID_DOC, r.VID_POST, r.ISPOLN, r.SODERG, r.ADRESAT, r.KOL_LST, "
    "r.KOL_LST_PRIL, r.PRIM, v.N_ISX, v.DAT_ISX, v.DAT_POL, v.DAT_ISPOLN, v.RESOLUCY, v.DAT_RESOLUCY, "
    "v.PARENT_ID_REG FROM REGISTR r JOIN VXOD v ON v.ID_REG = r.ID WHERE r.ID = :ID";

// Binds every map entry by name and runs in the caller's transaction. When the statement returns
// columns it fetches to the end; a procedure call or DML statement returns none and stops at once.
void exec(Attachment &att, Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    Statement s(att, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        s.setParam(it.key(), it.value());
    s.execute(tr);
    while (s.columnCount() > 0 && s.fetch()) {
    }
}

// Returns the first column of the first row, or an invalid QVariant when there is no row. Used
// both for SELECT MAX(ID) and for procedures that return the new key.
QVariant scalar(Attachment &att, Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    Statement s(att, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        s.setParam(it.key(), it.value());
    s.execute(tr);
    const QVariant v = s.fetch() ? s.value(0) : QVariant();
    s.close();
    return v;
}

// Reads in a read transaction of its own, so it sees only committed data. Each row becomes its
// trimmed column texts joined by a space, and the list is sorted, so two snapshots compare
// regardless of row order and CHAR padding.
QStringList texts(Attachment &att, const QString &sql)
{
    Transaction tr(att, Transaction::Kind::Read);
    Statement s(att, sql);
    s.execute(tr);
    QStringList out;
    while (s.fetch()) {
        QStringList row;
        for (int i = 0; i < s.columnCount(); ++i)
            row << s.value(i).toString().trimmed();
        out << row.join(' ');
    }
    out.sort();
    return out;
}

// The server's answer: "ok", "no permission", or the name of the exception raised (the
// whole message when it is none of these).
QString answerOf(const std::function<void()> &action)
{
    // Any other exception leaves the function, so only the server's errors become answers.
    try {
        action();
        return "ok";
    } catch (const Error &e) {
        // SQLCODE -551 with that text is a missing grant on a table or procedure.
        if (e.sqlCode() == -551 && e.message().contains("no permission", Qt::CaseInsensitive))
            return "no permission";
        // A raised exception appears by name in the message and the first E_ word is taken, so
        // E_ACCESS_DENIED and E_DOC_FIXED compare as plain strings in the table.
        const QRegularExpressionMatch m = QRegularExpression("\\b(E_[A-Z_]+)\\b").match(e.message());
        return m.hasMatch() ? m.captured(1) : e.message();
    }
}

} // namespace

// One private server, one database and one fixture serve every slot. Each statement of the table
// runs in a transaction that is rolled back, so every row sees the fixture as initTestCase left
// it.
class TestRights : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    // Started in initTestCase; its params() build the connection for the system login or a named
    // one.
    kvtest::PrivateServer m_server;
    // Path of the database built in initTestCase.
    QString m_db;
    // Keys of the fixture by name: EMP_<role> and the rows below.
    QHash<QString, int> m_key;
    // One attachment per role, opened on first use and kept. The empty key is the system login
    // used to build and read the fixture.
    std::map<QString, std::unique_ptr<Attachment>> m_logins;

    // An empty role uses the server params' default login. Any other role connects as CLERK_<role>
    // with password pw<role>, naming the role at attach time so currentRole() reports it.
    Attachment &attachedAs(const QString &role)
    {
        std::unique_ptr<Attachment> &att = m_logins[role];
        if (!att) {
            att = std::make_unique<Attachment>();
            if (role.isEmpty())
                att->attach(m_server.params(m_db));
            else
                att->attach(m_server.params(m_db, "CLERK_" + role, "pw" + role, role));
        }
        return *att;
    }

    QString withKeys(QString text, const QString &role) const
    {
        // {ME} becomes the key of the role's own employee, before the general pass. For the USER
        // role, SET_ACQUAINT_DOC ({V_R}, {ME}) gets the keys of V_R and EMP_USER. A name with no
        // key stays in braces, and the statement then fails on the server.
        text.replace("{ME}", QString::number(m_key.value("EMP_" + role)));
        for (auto it = m_key.begin(); it != m_key.end(); ++it)
            text.replace("{" + it.key() + "}", QString::number(it.value()));
        return text;
    }

    // "EDIT_ISXOD <doc> NAME=literal ...": the card of the stored document saved with
    // those values changed (literals as SQL writes them); anything else: the statement.
    void run(Attachment &att, Transaction &tr, const QString &statement)
    {
        // Captures the procedure, the document key and the trailing pairs. A value is a quoted
        // string without inner quotes, DATE followed by a quoted string, or any run without
        // spaces. The DATE form comes before the last one, so DATE '...' is taken as one value.
        const QRegularExpressionMatch edit =
            QRegularExpression("^(EDIT_ISXOD|EDIT_VXOD) (\\d+)((?: \\w+=(?:'[^']*'|DATE '[^']*'|\\S+))*)$").match(statement);
        // Anything not in the EDIT form goes to the server as written.
        if (!edit.hasMatch()) {
            exec(att, tr, statement);
            return;
        }
        // Maps each column name to its SQL literal, for instance SODERG to a quoted string or
        // ISPOLN to a bare number.
        QHash<QString, QString> changed;
        const QRegularExpression pair("(\\w+)=('[^']*'|DATE '[^']*'|\\S+)");
        for (auto it = pair.globalMatch(edit.captured(3)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            changed.insert(m.captured(1), m.captured(2));
        }
        // The stored card is read on the system login in its own read transaction. The values
        // passed on therefore do not depend on what the tested role may read, and come only from
        // committed data.
        Attachment &sys = attachedAs({});
        Transaction rd(sys, Transaction::Kind::Read);
        Statement card(sys, edit.captured(1) == "EDIT_ISXOD" ? kOutgoingCard : kIncomingCard);
        card.setParam("ID", edit.captured(2).toInt());
        card.execute(rd);
        // A document key with no card row fails the test here, and run returns without calling
        // anything.
        QVERIFY(card.fetch());
        QStringList args;
        // Each card column becomes either its changed literal or a named parameter of the same
        // name, in column order. For EDIT_ISXOD with SODERG changed, the call reads EDIT_ISXOD
        // (:ID_REG, :DAT_DOC, …) with the new text in SODERG's place and every other column still
        // a parameter.
        for (int i = 0; i < card.columnCount(); ++i) {
            const QString name = card.column(i).name.toUpper();
            args << changed.value(name, ":" + name);
            // Removing each consumed name leaves only names no card column has.
            changed.remove(name);
        }
        // A leftover name is a slip in the table, reported rather than ignored.
        QVERIFY2(changed.isEmpty(), qPrintable("no such value: " + changed.keys().join(", ")));
        // The call runs on the tested login with the literals written inline.
        Statement call(att, "EXECUTE PROCEDURE " + edit.captured(1) + " (" + args.join(", ") + ")");
        for (int i = 0; i < card.columnCount(); ++i) {
            const QString name = card.column(i).name.toUpper();
            // A column replaced by a literal is no longer a parameter of the call, so hasParam
            // skips it. Every other column gets its stored value, so a save with no changes passes
            // the stored card back unchanged.
            if (call.hasParam(name))
                call.setParam(name, card.value(i));
        }
        // Runs in the caller's transaction, which roleAnswers rolls back.
        call.execute(tr);
    }

private slots:
    void initTestCase()
    {
        // A failed start reports the server's last error message.
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        m_db = kvtest::freshDatabase(m_env.root());
        Attachment &sys = attachedAs({});
        // Each role's user and grant are committed in their own transaction, before any fixture
        // row is written.
        for (const QString &r : kRoles) {
            Transaction tr(sys, Transaction::Kind::Update);
            for (const QString &ddl : {QString("CREATE OR ALTER USER CLERK_%1 PASSWORD 'pw%1'").arg(r),
                                       QString("GRANT \"%1\" TO CLERK_%1").arg(r)}) {
                // DDL, run raw with no parameters bound.
                Statement s(sys, ddl, Statement::Params::Raw);
                s.execute(tr);
            }
            tr.commit();
        }
        // All fixture rows go into one transaction committed at the end. last() reads MAX(ID)
        // inside it, so it sees the row just added and takes the table's newest key as the one
        // just created.
        Transaction tr(sys, Transaction::Kind::Update);
        const auto last = [&](const QString &table) {
            return scalar(sys, tr, "SELECT MAX(ID) FROM " + table).toInt();
        };
        exec(sys, tr, "EXECUTE PROCEDURE ADD_PODRAZDELEN ('Канцелярия')");
        m_key["DEPT"] = last("SP_PODRAZDELEN");
        // OTHER gets an employee but no login, so it can stand as the third party in the table:
        // another author, executor or approver.
        for (const QString &r : kRoles + QStringList{"OTHER"}) {
            exec(sys, tr, "EXECUTE PROCEDURE ADD_SP_ISPOLN ('Сотрудник " + r + "', NULL, NULL, NULL, NULL, :D, NULL, "
                          "NULL, NULL, NULL, NULL)",
                 {{"D", m_key["DEPT"]}});
            m_key["EMP_" + r] = last("SP_ISPOLN");
            // Each role's login is linked to its own employee, the key {ME} stands for in that
            // role's rows.
            if (r != "OTHER")
                exec(sys, tr, "EXECUTE PROCEDURE SET_USER_ISPOLN (:E, :U)", {{"E", m_key["EMP_" + r]}, {"U", "CLERK_" + r}});
        }
        // Every document below uses this kind, so the rows deleting it answer E_REF_IN_USE for the
        // roles allowed to try.
        exec(sys, tr, "EXECUTE PROCEDURE ADD_VID_DOC ('Письмо')");
        m_key["VID_USED"] = last("VID_DOC");
        exec(sys, tr, "EXECUTE PROCEDURE ADD_SP_ADRESAT ('ООО Адресат', 'Москва')");
        m_key["ADDRESSEE"] = last("SP_ADRESAT");
        exec(sys, tr, "EXECUTE PROCEDURE ADD_SP_NOMENKLATURE (:D, '01', NULL, NULL)", {{"D", m_key["DEPT"]}});
        m_key["NOM"] = last("SP_NOMENKLATURE");

        // Outgoing documents in each state: author, approver, the steps taken.
        const auto outgoing = [&](const QString &name, const QString &author, const QString &approver,
                                  const QStringList &steps) {
            // Creates the document for approval with the given author and returns its new key.
            const int doc = scalar(sys, tr, "EXECUTE PROCEDURE ADD_ISXOD_FOR_UTVERGDEN (CURRENT_DATE, 1, :K, NULL, "
                                            ":A, NULL, NULL, NULL, NULL)",
                                   {{"K", m_key["VID_USED"]}, {"A", m_key[author]}})
                                .toInt();
            // Sets the text, the approver (NULL when none is given) and the author again.
            exec(sys, tr, "EXECUTE PROCEDURE EDIT_ISXOD (:D, CURRENT_DATE, NULL, :K, NULL, :P, 'Текст " + name +
                              "', 'ООО Адресат', 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, :A, NULL, NULL, NULL)",
                 {{"D", doc}, {"K", m_key["VID_USED"]}, {"P", approver.isEmpty() ? QVariant() : QVariant(m_key[approver])},
                  {"A", m_key[author]}});
            // Steps run in order. number registers the document; send gives approval state 0,
            // approve 1, and any other step, such as reject, -1.
            for (const QString &step : steps) {
                if (step == "number")
                    exec(sys, tr, "EXECUTE PROCEDURE REG_ISXOD_DOC (:D, 1)", {{"D", doc}});
                else
                    exec(sys, tr, "EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD (:D, :S)",
                         {{"D", doc}, {"S", step == "send" ? 0 : step == "approve" ? 1 : -1}});
            }
            m_key[name] = doc;
        };
        // Two open documents (one by a user, one by the manager), two sent, one returned, one
        // approved and numbered. D_OPEN_R and D_SENT_R have the manager as author and no approver.
        outgoing("D_OPEN_U", "EMP_USER", "EMP_RESOL", {});
        outgoing("D_OPEN_R", "EMP_RESOL", {}, {});
        outgoing("D_SENT", "EMP_USER", "EMP_RESOL", {"send"});
        outgoing("D_SENT_R", "EMP_RESOL", {}, {"send"});
        outgoing("D_REJECTED", "EMP_USER", "EMP_RESOL", {"send", "reject"});
        outgoing("D_APPROVED", "EMP_USER", "EMP_RESOL", {"send", "approve", "number"});
        // Registered by the secretary at once, with a number and without approval.
        exec(sys, tr, "EXECUTE PROCEDURE ADDISXOD (CURRENT_DATE, NULL, 1, :K, NULL, NULL, 'Сразу с номером', "
                      "'ООО Адресат', 1, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, :A, NULL, NULL, NULL)",
             {{"K", m_key["VID_USED"]}, {"A", m_key["EMP_USER"]}});
        // ADDISXOD's key is taken as the newest REGISTR row.
        m_key["D_REGISTERED"] = last("REGISTR");
        // One further addressee on an open document and one on an approved one, for the edit and
        // delete rows of the table.
        exec(sys, tr, "EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS (:D, 'Копия в архив')", {{"D", m_key["D_OPEN_U"]}});
        m_key["A_OPEN"] = last("ISXOD_DOP_ADRESS");
        exec(sys, tr, "EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS (:D, 'Копия в архив')", {{"D", m_key["D_APPROVED"]}});
        m_key["A_APPROVED"] = last("ISXOD_DOP_ADRESS");

        // Incoming documents: one whose resolution author is the manager, one another's;
        // every role's employee is an executor of the first.
        const auto incoming = [&](const QString &name, const QString &author) {
            // Registers an incoming document by the given author, with a resolution, a control
            // date, OTHER as executor and one movement, keeping each new key.
            exec(sys, tr, "EXECUTE PROCEDURE ADDVXOD (CURRENT_DATE, NULL, 0, :K, NULL, :A, 'Запрос', "
                                          "'ООО Адресат', 1, 0, NULL, NULL, NULL, '15', CURRENT_DATE, CURRENT_DATE, "
                                          "DATE '2030-01-10', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                                 {{"K", m_key["VID_USED"]}, {"A", m_key[author]}});
            m_key[name] = last("REGISTR");
            // name.mid(1) drops the leading V, so V_R yields the keys VX_R, RH_R, K_R, EX_R and
            // MV_R that the table refers to.
            m_key["VX" + name.mid(1)] = scalar(sys, tr, "SELECT ID FROM VXOD WHERE ID_REG = :D", {{"D", m_key[name]}}).toInt();
            exec(sys, tr, "EXECUTE PROCEDURE ADD_RESOLUCY_HISTORY (:V, :A, 'Рассмотреть', NULL)",
                 {{"V", m_key["VX" + name.mid(1)]}, {"A", m_key[author]}});
            m_key["RH" + name.mid(1)] = last("RESOLUCY_HISTORY");
            exec(sys, tr, "EXECUTE PROCEDURE ADD_KONTROL (:D, DATE '2030-01-05', NULL)", {{"D", m_key[name]}});
            m_key["K" + name.mid(1)] = last("KONTROL");
            exec(sys, tr, "EXECUTE PROCEDURE ADD_ISPOLN_DOC (:D, :E, NULL, CURRENT_DATE)",
                 {{"D", m_key[name]}, {"E", m_key["EMP_OTHER"]}});
            m_key["EX" + name.mid(1)] = last("ISPOLN_DOC");
            exec(sys, tr, "EXECUTE PROCEDURE ADD_MOVE_VXOD (:V, 8, :E, CURRENT_DATE)",
                 {{"V", m_key["VX" + name.mid(1)]}, {"E", m_key["EMP_OTHER"]}});
            m_key["MV" + name.mid(1)] = last("MOVE_VXOD");
        };
        // V_R has the manager as resolution author; V_O has an employee outside the roles.
        incoming("V_R", "EMP_RESOL");
        incoming("V_O", "EMP_OTHER");
        // The second came by e-mail; its sender's address is kept with the addressee.
        exec(sys, tr, "EXECUTE PROCEDURE ADD_MAIL_DOC (:D, 'kept@letter.example')", {{"D", m_key["V_O"]}});
        exec(sys, tr, "EXECUTE PROCEDURE SET_ADRESAT_EMAIL (:A, 'office@addressee.example')",
             {{"A", m_key["ADDRESSEE"]}});
        // Every role's employee becomes an executor of V_R and is listed for acquaintance there,
        // so each login has its own rows for {ME}.
        for (const QString &r : kRoles) {
            exec(sys, tr, "EXECUTE PROCEDURE ADD_ISPOLN_DOC (:D, :E, NULL, CURRENT_DATE)",
                 {{"D", m_key["V_R"]}, {"E", m_key["EMP_" + r]}});
            exec(sys, tr, "EXECUTE PROCEDURE ADD_ACQUAINT_DOC (:D, :E, NULL, CURRENT_DATE)",
                 {{"D", m_key["V_R"]}, {"E", m_key["EMP_" + r]}});
        }
        tr.commit();
    }

    // Releases every login's attachment at the end of the run.
    void cleanupTestCase() { m_logins.clear(); }

    // Each path of the table is refused by the server to the roles that must not take it
    // and left open to those whose windows take it.
    void roleAnswers_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // Short names for the answers the table repeats: two raised exceptions and the server's
        // refusal of a grant.
        const QString denied = "E_ACCESS_DENIED", fixed = "E_DOC_FIXED", none = "no permission";
        // statement -> answers by role ("*" for the others)
        const QList<std::pair<QString, QHash<QString, QString>>> table{
            // A login takes over no employee: only the administrator links, one to one.
            {"EXECUTE PROCEDURE SET_USER_ISPOLN ({EMP_OTHER}, 'CLERK_RESOL')", {{"ADMIN", "E_USER_LINKED"}, {"*", denied}}},
            {"EXECUTE PROCEDURE SET_USER_ISPOLN ({EMP_RESOL}, 'NEW_LOGIN')", {{"ADMIN", "E_USER_LINKED"}, {"*", denied}}},
            {"EXECUTE PROCEDURE SET_USER_ISPOLN ({EMP_OTHER}, 'NEW_LOGIN')", {{"ADMIN", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE SET_USER_ISPOLN ({EMP_RESOL}, NULL)", {{"ADMIN", "ok"}, {"*", denied}}},
            {"UPDATE SP_ISPOLN SET USER_NAME = 'CLERK_RESOL' WHERE ID = {EMP_OTHER}", {{"*", none}}},
            {"UPDATE SP_ISPOLN SET USER_NAME = NULL WHERE ID = {EMP_RESOL}", {{"*", none}}},
            // Sent: author and approver fixed (the manager who makes himself approver of
            // his own document under another author's name).
            {"EDIT_ISXOD {D_SENT_R} ISPOLN={EMP_RESOL} AUTOR={EMP_OTHER}",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", fixed}, {"USER", denied}}},
            {"EDIT_ISXOD {D_SENT} ISPOLN={EMP_OTHER}", {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EDIT_ISXOD {D_SENT} SODERG='Другой текст'",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EDIT_ISXOD {D_SENT} REG_NOM_BLANK='Б-1'", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"RESOL", denied}, {"USER", fixed}}},
            // Not sent, or returned: the author and the secretary; the author stays himself
            // and approves nothing of his own.
            {"EDIT_ISXOD {D_OPEN_U} SODERG='Новый текст' ISPOLN={EMP_OTHER}",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"RESOL", denied}, {"USER", "ok"}}},
            {"EDIT_ISXOD {D_REJECTED} SODERG='Исправлено' ISPOLN={EMP_OTHER}",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"RESOL", denied}, {"USER", "ok"}}},
            {"EDIT_ISXOD {D_OPEN_R} AUTOR={EMP_OTHER}", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EDIT_ISXOD {D_OPEN_R} ISPOLN={EMP_RESOL}", {{"ADMIN", "ok"}, {"*", denied}}},
            // Approved and numbered: the content is the administrator's alone; the
            // secretary keeps the dispatch details; a save that changes nothing passes.
            {"EDIT_ISXOD {D_APPROVED} SODERG='Подмена' DAT_DOC=DATE '1999-01-01' ISPOLN={EMP_OTHER}",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EDIT_ISXOD {D_APPROVED} DAT_DOC=DATE '1999-01-01'",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EDIT_ISXOD {D_APPROVED} REG_NOM_BLANK='Б-2' CENA_KONV=12.5",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"RESOL", denied}, {"USER", fixed}}},
            {"EDIT_ISXOD {D_APPROVED}", {{"*", "ok"}}},
            // Registered at once by the secretary: his to keep, its author's no more.
            {"EDIT_ISXOD {D_REGISTERED} SODERG='Исправлено секретарем'",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS ({D_REGISTERED}, 'Еще адресат')",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"UPDATE ISXOD SET ID_ISPOLN = {ME} WHERE ID_REG = {D_APPROVED}", {{"ADMIN", "ok"}, {"*", none}}},
            {"UPDATE REGISTR SET SODERG = 'x', DAT_DOC = DATE '1999-01-01' WHERE ID = {D_APPROVED}",
             {{"ADMIN", "ok"}, {"*", none}}},
            // The incoming card: the secretary; its resolution author the resolution and
            // control date of his own documents.
            {"EDIT_VXOD {V_R} SODERG='Подмена'", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EDIT_VXOD {V_R} RESOLUCY='Исполнить' DAT_RESOLUCY=DATE '2030-01-02' DAT_ISPOLN=DATE '2030-01-20'",
             {{"USER", denied}, {"*", "ok"}}},
            {"EDIT_VXOD {V_O} RESOLUCY='Исполнить'", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EDIT_VXOD {V_R}", {{"*", "ok"}}},
            {"UPDATE VXOD SET RESOLUCY = 'x' WHERE ID_REG = {V_R}", {{"ADMIN", "ok"}, {"*", none}}},
            // Acquaintance: one's own; anyone's by the secretary.
            {"UPDATE ISPOLN_DOC SET DAT_ACQUAINT = CURRENT_DATE WHERE ID_REG = {V_R}", {{"ADMIN", "ok"}, {"*", none}}},
            {"UPDATE ACQUAINT_DOC SET DAT_ACQUAINT = CURRENT_DATE WHERE ID_REG = {V_R}", {{"ADMIN", "ok"}, {"*", none}}},
            {"EXECUTE PROCEDURE SET_ACQUAINT_DOC ({V_R}, {EMP_OTHER})", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE SET_ACQUAINT_DOC ({V_R}, {ME})", {{"*", "ok"}}},
            // The books: through their procedures only, by the secretary; rows in use stay.
            {"DELETE FROM SP_PODRAZDELEN WHERE ID = {DEPT}", {{"*", none}}},
            {"DELETE FROM SP_ISPOLN WHERE ID = {EMP_USER}", {{"*", none}}},
            {"UPDATE SP_ADRESAT SET ADR = 'x' WHERE ID = {ADDRESSEE}", {{"*", none}}},
            {"DELETE FROM VID_DOC WHERE ID = {VID_USED}", {{"*", none}}},
            {"EXECUTE PROCEDURE DELETE_PODRAZDELEN ({DEPT})",
             {{"ADMIN", "E_REF_IN_USE"}, {"SECRETAR", "E_REF_IN_USE"}, {"*", denied}}},
            {"EXECUTE PROCEDURE DELETE_SP_ISPOLN ({EMP_USER})",
             {{"ADMIN", "E_REF_IN_USE"}, {"SECRETAR", "E_REF_IN_USE"}, {"*", denied}}},
            {"EXECUTE PROCEDURE DELETE_VID_DOC ({VID_USED})",
             {{"ADMIN", "E_REF_IN_USE"}, {"SECRETAR", "E_REF_IN_USE"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_PODRAZDELEN ('Новый отдел')", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE EDIT_SP_ADRESAT ({ADDRESSEE}, 'ООО Новое имя', NULL)",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE DELETE_SP_ADRESAT ({ADDRESSEE})", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_SP_RESOL ('К исполнению')", {{"USER", denied}, {"*", "ok"}}},
            // Letters from e-mail: registered as incoming documents, their senders'
            // addresses kept as the book of addressees; neither table written directly.
            {"EXECUTE PROCEDURE ADD_MAIL_DOC ({V_R}, 'new@letter.example')",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_MAIL_DOC ({V_R}, 'kept@letter.example')",
             {{"ADMIN", "E_MAIL_REGISTERED"}, {"SECRETAR", "E_MAIL_REGISTERED"}, {"*", denied}}},
            {"INSERT INTO MAIL_DOC (ID_REG, MESSAGE_ID) VALUES ({V_R}, 'direct@letter.example')",
             {{"ADMIN", "ok"}, {"*", none}}},
            {"DELETE FROM MAIL_DOC WHERE ID_REG = {V_O}", {{"ADMIN", "ok"}, {"*", none}}},
            {"EXECUTE PROCEDURE SET_ADRESAT_EMAIL ({ADDRESSEE}, 'new@addressee.example')",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"INSERT INTO SP_ADRESAT_EMAIL (ID_ADRESAT, EMAIL) VALUES ({ADDRESSEE}, 'direct@addressee.example')",
             {{"*", none}}},
            {"UPDATE SP_ADRESAT_EMAIL SET EMAIL = 'other@addressee.example'", {{"*", none}}},
            {"DELETE FROM SP_ADRESAT_EMAIL", {{"*", none}}},
            // Registration with a number and further addressees check the caller.
            {"EXECUTE PROCEDURE ADDISXOD (" + QStringList(23, "NULL").join(", ") + ")",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADDVXOD (" + QStringList(25, "NULL").join(", ") + ")",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_ISXOD_FOR_UTVERGDEN (NULL, 1, NULL, NULL, {EMP_OTHER}, NULL, NULL, NULL, NULL)",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_ISXOD_FOR_UTVERGDEN (NULL, 1, NULL, NULL, {ME}, NULL, NULL, NULL, NULL)", {{"*", "ok"}}},
            {"EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS ({D_APPROVED}, 'Еще адресат')",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EXECUTE PROCEDURE DELETE_ISXOD_DOP_ADRESS ({A_APPROVED})",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EXECUTE PROCEDURE EDIT_ISXOD_DOP_ADRESS ({A_OPEN}, {D_APPROVED}, 'Перенесен')",
             {{"ADMIN", "ok"}, {"SECRETAR", fixed}, {"RESOL", denied}, {"USER", fixed}}},
            {"EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS ({D_OPEN_U}, 'Еще адресат')", {{"RESOL", denied}, {"*", "ok"}}},
            {"DELETE FROM ISXOD_DOP_ADRESS WHERE ID = {A_APPROVED}", {{"ADMIN", "ok"}, {"*", none}}},
            // Executors, resolutions, control dates, movement.
            {"EXECUTE PROCEDURE ADD_ISPOLN_DOC ({V_R}, {EMP_OTHER}, NULL, CURRENT_DATE)", {{"USER", denied}, {"*", "ok"}}},
            {"EXECUTE PROCEDURE ADD_ISPOLN_DOC ({V_O}, {EMP_OTHER}, NULL, CURRENT_DATE)",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE DELETE_ISPOLN_DOC ({EX_O})", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"DELETE FROM ISPOLN_DOC WHERE ID = {EX_O}", {{"ADMIN", "ok"}, {"*", none}}},
            {"EXECUTE PROCEDURE ADD_RESOLUCY_HISTORY ({VX_R}, {EMP_RESOL}, 'Исполнить', NULL)",
             {{"USER", denied}, {"*", "ok"}}},
            {"EXECUTE PROCEDURE DELETE_RESOLUCY_HISTORY ({RH_O})", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"EXECUTE PROCEDURE ADD_KONTROL ({V_O}, DATE '2030-02-01', NULL)",
             {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"UPDATE KONTROL SET DAT_KONTROL = CURRENT_DATE WHERE ID = {K_R}", {{"ADMIN", "ok"}, {"*", none}}},
            {"EXECUTE PROCEDURE ADD_MOVE_VXOD ({VX_R}, 9, {EMP_RESOL}, CURRENT_DATE)", {{"USER", denied}, {"*", "ok"}}},
            {"EXECUTE PROCEDURE DELETE_MOVE_VXOD ({MV_R})", {{"ADMIN", "ok"}, {"SECRETAR", "ok"}, {"*", denied}}},
            {"DELETE FROM MOVE_VXOD WHERE ID = {MV_R}", {{"ADMIN", "ok"}, {"*", none}}},
            // Parameters by type and range; a nomenclature number is never empty.
            {"UPDATE PARAMS SET VALUE_PARAM = 'abc' WHERE NAME = 'oznakom_time'", {{"ADMIN", "E_PARAM_VALUE"}, {"*", none}}},
            {"UPDATE PARAMS SET VALUE_PARAM = '30' WHERE NAME = 'oznakom_time'", {{"ADMIN", "ok"}, {"*", none}}},
            {"UPDATE PARAMS SET VALUE_PARAM = '2000' WHERE NAME = 'Max_Size_File_Doc'",
             {{"ADMIN", "E_PARAM_VALUE"}, {"*", none}}},
            {"UPDATE PARAMS SET VALUE_PARAM = '12345' WHERE NAME = 'INN'", {{"ADMIN", "E_PARAM_VALUE"}, {"*", none}}},
            {"UPDATE PARAMS SET VALUE_PARAM = '../../etc/passwd' WHERE NAME = 'Print_Vxod'",
             {{"ADMIN", "E_PARAM_VALUE"}, {"*", none}}},
            {"UPDATE PARAMS SET VALUE_PARAM = '70000' WHERE NAME = 'Mail_Port'", {{"ADMIN", "E_PARAM_VALUE"}, {"*", none}}},
            {"UPDATE PARAMS SET VALUE_PARAM = '3' WHERE NAME = 'Mail_TLS'", {{"ADMIN", "E_PARAM_VALUE"}, {"*", none}}},
            {"EXECUTE PROCEDURE ADD_SP_NOMENKLATURE ({DEPT}, '  ', NULL, NULL)",
             {{"ADMIN", "E_NOMENKLATURE_NOM"}, {"SECRETAR", "E_NOMENKLATURE_NOM"}, {"*", denied}}},
            {"EXECUTE PROCEDURE EDIT_SP_NOMENKLATURE ({NOM}, {DEPT}, NULL, NULL, NULL)",
             {{"ADMIN", "E_NOMENKLATURE_NOM"}, {"SECRETAR", "E_NOMENKLATURE_NOM"}, {"*", denied}}},
        };
        // One row per statement and role, answered by the role's own entry or else the "*" entry.
        // {{USER, denied}, {*, ok}} gives ok to ADMIN, SECRETAR and RESOL and E_ACCESS_DENIED to
        // USER. A statement with neither entry gets an empty answer, which roleAnswers rejects.
        // Keys are substituted per role, since {ME} differs, and the row name keeps the first 90
        // characters.
        for (const auto &[statement, answers] : table)
            for (const QString &role : kRoles)
                QTest::addRow("%s: %s", qPrintable(role), qPrintable(withKeys(statement, role).left(90)))
                    << role << withKeys(statement, role) << answers.value(role, answers.value("*"));
    }
    void roleAnswers()
    {
        QFETCH(QString, role);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        // Guards against a table entry with no answer for this role.
        QVERIFY(!expected.isEmpty());
        Attachment &att = attachedAs(role);
        // Confirms the login actually runs under the role being tested.
        QCOMPARE(att.currentRole(), role);
        Transaction tr(att, Transaction::Kind::Update);
        // The statement runs as the role's login, and server errors come back as answers rather
        // than failures of the slot.
        const QString answer = answerOf([&] { run(att, tr, statement); });
        // Rolled back before comparing, so neither a passing nor a failing row changes the data
        // later rows see on the shared attachments.
        tr.rollback();
        QCOMPARE(answer, expected);
    }

    // A manager approves nothing of his own through the card: sent, his document cannot
    // get him as approver and someone else as author, so the approval stays refused.
    void ownApprovalThroughTheCard()
    {
        Attachment &manager = attachedAs("RESOL");
        // The manager's own sent document, created without an approver.
        const int doc = m_key["D_SENT_R"];
        Transaction tr(manager, Transaction::Kind::Update);
        const QString swap = answerOf([&] {
            run(manager, tr, withKeys("EDIT_ISXOD {D_SENT_R} ISPOLN={EMP_RESOL} AUTOR={EMP_OTHER}", "RESOL"));
        });
        // Making himself approver under another author's name is refused because the document is
        // sent.
        QCOMPARE(swap, QString("E_DOC_FIXED"));
        const QString approve = answerOf([&] {
            exec(manager, tr, "EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD (:D, 1)", {{"D", doc}});
        });
        // With the swap refused, approving the document as its author is refused as well.
        QCOMPARE(approve, QString("E_ACCESS_DENIED"));
        tr.rollback();
    }

    // The upgrade brings an existing database to the rights, procedures and one-to-one
    // links a new one has, with 3.4.5_mail.sql after it as documented; a second run of
    // both (the rights' script now after the letters') changes nothing.
    void upgradeGivesTheRightsOfANewDatabase_data()
    {
        QTest::addColumn<QString>("before");
        // The "former rights" row prepares an older database by hand; the 3.4.4 row builds one
        // from the older schema and the upgrade chain.
        QTest::newRow("created with the former rights") << "former rights";
        QTest::newRow("3.4.4 through the upgrade scripts") << "3.4.4";
    }
    void upgradeGivesTheRightsOfANewDatabase()
    {
        QFETCH(QString, before);
        const QString dir = QDir(kv::data::schemaDir()).filePath("upgrade") + "/";
        // The two scripts under test, in the documented order.
        const QStringList scripts{dir + "3.4.5_approval_rights.sql", dir + "3.4.5_mail.sql"};
        QStringList procedures;
        // Collects every procedure either script creates or alters, quoted for the IN list of the
        // snapshot.
        for (const QString &script : scripts) {
            QFile f(script);
            QVERIFY(f.open(QIODevice::ReadOnly));
            for (auto it = QRegularExpression("CREATE OR ALTER PROCEDURE (\\w+)").globalMatch(QString::fromUtf8(f.readAll()));
                 it.hasNext();)
                procedures << "'" + it.next().captured(1) + "'";
        }
        // Guards the pattern: if it stopped matching, the snapshot would compare almost no
        // procedures.
        QVERIFY(procedures.size() > 50);
        QVERIFY(procedures.contains("'ADD_MAIL_DOC'"));

        // A new database from the current schema scripts is the reference the upgrade must reach.
        const QString db = kvtest::freshDatabase(m_env.root());
        Attachment att;
        // Opened embedded on the database file, not through the private server.
        att.attach(kvtest::embedded(db));
        // Collects user privileges outside the system relations, the source of each collected
        // procedure, the PARAMS check trigger, every exception with its message and the unique
        // flag of the login index, each list sorted by texts().
        const auto snapshot = [&] {
            return texts(att, "SELECT RDB$USER, RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME, RDB$USER_TYPE, "
                              "RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                              "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'") +
                   texts(att, "SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME IN (" +
                                  procedures.join(", ") + ")") +
                   texts(att, "SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                              "'PARAMS_CHECK_VALUE'") +
                   texts(att, "SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS") +
                   texts(att, "SELECT RDB$INDEX_NAME, RDB$UNIQUE_FLAG FROM RDB$INDICES WHERE RDB$INDEX_NAME = "
                              "'IDX_SP_ISPOLN_USER_NAME'");
        };
        // The reference, taken before anything is changed.
        const QStringList created = snapshot();
        // Each DDL statement runs in a committed transaction of its own.
        const auto ddl = [&](const QString &sql) {
            Transaction tr(att, Transaction::Kind::Update);
            Statement s(att, sql, Statement::Params::Raw);
            s.execute(tr);
            tr.commit();
        };
        // Runs the old schema script, then the upgrade chain up to but not including the two
        // scripts under test.
        if (before == "3.4.4") {
            kv::data::runScriptFile(att, dir + "make_3.4.4.sql");
            for (const char *s : {"3.4.4_to_3.4.5.sql", "3.4.5_rights.sql", "3.4.5_audit.sql", "3.4.5_performance.sql",
                                  "3.4.5_calendar.sql", "3.4.5_navigator.sql", "3.4.5_trees.sql", "3.4.5_copy_text.sql"})
                kv::data::runScriptFile(att, dir + s);
        } else {
            // The roles wrote the books (the addressees' e-mail addresses too) and the
            // details themselves, and the card's columns of the documents; the link of a
            // login was neither checked nor unique.
            for (const char *role : {"RESOL", "SECRETAR", "USER"}) {
                // Each of the three roles gets direct write access to the books and detail tables,
                // the addressees' e-mail table included.
                for (const char *table : {"SP_ISPOLN", "SP_PODRAZDELEN", "VID_DOC", "ISPOLN_DOC", "ACQUAINT_DOC",
                                          "ISXOD_DOP_ADRESS", "MOVE_VXOD", "KONTROL", "SP_ADRESAT_EMAIL"})
                    ddl(QString("GRANT INSERT, UPDATE, DELETE ON %1 TO ROLE \"%2\"").arg(table, role));
                // Column grants on card fields of both document kinds.
                ddl(QString("GRANT UPDATE (RESOLUCY, DAT_ISPOLN) ON VXOD TO ROLE \"%1\"").arg(role));
                ddl(QString("GRANT UPDATE (ID_ISPOLN, REG_NOM_BLANK) ON ISXOD TO ROLE \"%1\"").arg(role));
            }
            // SET_USER_ISPOLN with no check on the caller or the login.
            ddl("CREATE OR ALTER PROCEDURE SET_USER_ISPOLN (P_ID INTEGER, P_USER_NAME VARCHAR(63)) AS "
                "BEGIN UPDATE SP_ISPOLN SET USER_NAME = :P_USER_NAME WHERE ID = :P_ID; END");
        }
        // The link's index of before, which let two employees share a login.
        ddl("DROP INDEX IDX_SP_ISPOLN_USER_NAME");
        // A non-unique index on the upper-cased login, so two employees may share a login that
        // differs only in case.
        ddl("CREATE INDEX IDX_SP_ISPOLN_USER_NAME ON SP_ISPOLN COMPUTED BY (UPPER(USER_NAME))");
        {
            // Two employees share a login, a third has a blank one; the copies' limit is unset.
            Transaction tr(att, Transaction::Kind::Update);
            // CLERK and clerk are the same login under UPPER; the single space is a blank login.
            for (const char *user : {"CLERK", "clerk", " "})
                exec(att, tr, "INSERT INTO SP_ISPOLN (FAM, USER_NAME) VALUES ('Сотрудник', :U)", {{"U", user}});
            // The copies' limit is emptied; the final check reads what the upgrade leaves in it.
            exec(att, tr, "UPDATE PARAMS SET VALUE_PARAM = '' WHERE NAME = 'Max_Size_File_Doc'");
            tr.commit();
        }
        // The prepared database must differ from the reference, or the comparison would prove
        // nothing.
        QVERIFY(snapshot() != created);
        // The upgrade runs on a connection of its own, as the update runner's.
        att.detach();
        // Reattached, so the scripts run on a fresh connection.
        att.attach(kvtest::embedded(db));
        // The second pass runs both scripts again and must reach the same state.
        for (int run = 0; run < 2; ++run) {
            for (const QString &script : scripts)
                kv::data::runScriptFile(att, script);
            const QStringList upgraded = snapshot();
            // Checked in both directions: the upgraded state holds everything a new database has,
            // and nothing more.
            for (const QString &x : created)
                QVERIFY2(upgraded.contains(x), qPrintable("missing after the upgrade: " + x.left(300)));
            for (const QString &x : upgraded)
                QVERIFY2(created.contains(x), qPrintable("left by the upgrade: " + x.left(300)));
        }
        // After the upgrade only one employee keeps CLERK. The duplicate and the blank login come
        // back empty, since texts trims values and reads NULL as empty, and sort first.
        QCOMPARE(texts(att, "SELECT USER_NAME FROM SP_ISPOLN WHERE FAM = 'Сотрудник'"),
                 QStringList({"", "", "CLERK"}));
        // The emptied limit comes back as 50.
        QCOMPARE(texts(att, "SELECT VALUE_PARAM FROM PARAMS WHERE NAME = 'Max_Size_File_Doc'"), QStringList{"50"});
    }
};

QTEST_GUILESS_MAIN(TestRights)
#include "test_rights.moc"

#include "outgoing_approval.h"

#include "book_combo.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "document_store.h"
#include "extra_addressees_window.h"
#include "fb/fb_statement.h"
#include "main_frame.h"
#include "name_keys.h"
#include "platform/messages.h"
#include "registration_card.h"
#include "wait_cursor.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;
using kv::platform::Messages;

namespace registration {

namespace {

const QString kStoreForApproval = QStringLiteral(
    "EXECUTE PROCEDURE ADD_ISXOD_FOR_UTVERGDEN(:DAT_DOC, :HARDOC, :VID_DOC, :VID_POST, :AUTOR, :NDOC_DOP, :ID_VXOD, "
    ":VID_KONTROL_VXOD, :ID_SN_KONTROL)");
const QString kSetApproval = QStringLiteral("EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD(:P_ID_REG, :P_PR_UTV)");
const QString kGetApproval = QStringLiteral("EXECUTE PROCEDURE GET_UTVERGDEN_ISXOD(:P_ID_REG, :P_ID_ISPOLN)");
const QString kNumber = QStringLiteral("EXECUTE PROCEDURE REG_ISXOD_DOC(:P_ID_REG, :P_PR_UTV)");
const QString kReadFacts = QStringLiteral(
    "SELECT r.HARDOC, r.NDOC, r.ISPOLN, x.ID_REG AS X_ID, x.PR_UTVERGDEN, x.ID_ISPOLN "
    "FROM REGISTR r LEFT JOIN ISXOD x ON x.ID_REG = r.ID WHERE r.ID = :ID");

const QString kAddFailed = QStringLiteral("Ошибка, ошибка добавления записи!!! Обратитесь к администратору!!!");
const QString kSent = QStringLiteral("Исходящий документ отправлен на утверждение.");
const QString kNoDocument = QStringLiteral("Документ не найден в базе данных. Обновите список и повторите действие.");
const QString kNotOutgoing = QStringLiteral("Документ не является исходящим.");
const QString kNoNumberGiven =
    QStringLiteral("Сервер не вернул регистрационный номер. Документ не зарегистрирован. Обратитесь к администратору!!!");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

ApprovalFacts factsOrThrow(int id)
{
    const std::optional<ApprovalFacts> facts = readApprovalFacts(id);
    if (!facts)
        throw kv::fb::Error::client(kNoDocument);
    return *facts;
}

// Refuses with the reason the rules give.
void require(const QString &refusal)
{
    if (!refusal.isEmpty())
        throw kv::fb::Error::client(refusal);
}

// Runs one procedure in a unit of work of its own and commits; the outputs come back.
QVariantMap runAndCommit(const QString &sql, const QVariantMap &params)
{
    DataModule &dm = module();
    QVariantMap out;
    UnitOfWork uow(dm);
    Statement st(dm.db, sql);
    for (const QString &name : st.paramNames())
        st.setParam(name, params.value(name.toUpper()));
    uow.exec(st);
    dm.guarded([&] {
        if (st.columnCount() > 0 && st.fetch())
            for (int i = 0; i < st.columnCount(); ++i)
                out.insert(st.column(i).name.toUpper(), st.value(i));
        st.close();
    });
    try {
        uow.commit();
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(kAddFailed);
    }
    return out;
}

bool sameEmployee(const QVariant &a, int b) { return !a.isNull() && b > 0 && a.toInt() == b; }

// The lists that show the document: reopened and put on it.
void followInLists(int id)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return;
    for (kv::data::Dataset *list : {dm->dsSpisok_all_post, dm->dJurnal_Isxod}) {
        if (!list || !list->isActive())
            continue;
        try {
            list->reopen();
            list->locate(QStringLiteral("ID"), id);
        } catch (const std::exception &) {
            // The command is done; a list that cannot be reread shows its old rows.
        }
    }
}

void closeCard(RegistrationCard *card)
{
    if (auto *frame = kv::windows::MainFrame::instance(); frame && card->subWindow())
        frame->closeChildWindow(card);
    else
        card->close();
}

void hideAll(RegistrationCard *card)
{
    for (QAction *a : {card->m_sendForApproval, card->m_approve, card->m_reject, card->m_registerOutgoing})
        a->setVisible(false);
}

} // namespace

// ---------------------------------------------------------------------------
// rules

bool Caller::isAdministrator() const
{
    return DataModule::isAdministratorRole(role) || user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0;
}

bool Caller::hasRole(const char *key) const { return role.trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0; }

Caller Caller::current()
{
    Caller c;
    if (DataModule *dm = DataModule::instance()) {
        c.role = dm->roleName;
        c.user = dm->userName;
        c.employee = dm->userEmployeeId;
    }
    return c;
}

std::optional<ApprovalFacts> readApprovalFacts(int id)
{
    DataModule &dm = module();
    return dm.guarded([&]() -> std::optional<ApprovalFacts> {
        Statement st(dm.db, kReadFacts);
        st.setParam(QStringLiteral("ID"), id);
        st.execute(dm.readTr());
        if (!st.fetch()) {
            st.close();
            return std::nullopt;
        }
        ApprovalFacts f;
        f.id = id;
        f.outgoing = st.value(QStringLiteral("HARDOC")).toInt() == 1 && !st.value(QStringLiteral("X_ID")).isNull();
        f.number = st.value(QStringLiteral("NDOC"));
        f.approval = st.value(QStringLiteral("PR_UTVERGDEN"));
        f.author = st.value(QStringLiteral("ID_ISPOLN"));
        f.approver = st.value(QStringLiteral("ISPOLN"));
        st.close();
        return f;
    });
}

QString refusalToSend(const ApprovalFacts &doc, const Caller &caller)
{
    if (!doc.outgoing)
        return kNotOutgoing;
    if (!caller.isAdministrator() && !caller.hasRole("Secretar") && !doc.author.isNull() &&
        !sameEmployee(doc.author, caller.employee))
        return QStringLiteral("Отправить исходящий документ на утверждение может только его автор или секретарь.");
    if (!doc.number.isNull())
        return QStringLiteral("Документ уже зарегистрирован: отправлять на утверждение нечего.");
    if (!doc.approval.isNull() && doc.approval.toInt() == Approved)
        return QStringLiteral("Документ уже утвержден.");
    return {};
}

QString refusalToDecide(const ApprovalFacts &doc, const Caller &caller)
{
    if (!doc.outgoing)
        return kNotOutgoing;
    if (!caller.isAdministrator()) {
        if (!caller.hasRole("Resol") || caller.employee <= 0 || sameEmployee(doc.author, caller.employee) ||
            (!doc.approver.isNull() && doc.approver.toInt() != caller.employee))
            return QStringLiteral("Утвердить или отклонить исходящий документ может только руководитель (роль Resol), "
                                  "которому документ направлен; автор свой документ не утверждает.");
    }
    if (doc.approval.isNull() || doc.approval.toInt() != SentForApproval)
        return QStringLiteral("Документ не ожидает утверждения: он не отправлен на утверждение, уже утвержден или "
                              "отклонен. Обновите данные.");
    return {};
}

QString refusalToNumber(const ApprovalFacts &doc, const Caller &caller)
{
    if (!doc.outgoing)
        return kNotOutgoing;
    if (!caller.isAdministrator() && !caller.hasRole("Secretar"))
        return QStringLiteral("Присвоить регистрационный номер исходящему документу может только секретарь.");
    if (!doc.number.isNull() || doc.approval.isNull() || doc.approval.toInt() != Approved)
        return QStringLiteral("Регистрационный номер присваивается только утвержденному исходящему документу без "
                              "номера. Документ не утвержден или номер ему уже присвоен. Обновите данные.");
    return {};
}

QVariant offeredApproval(int id, int employee)
{
    DataModule &dm = module();
    return dm.guarded([&] {
        Statement st(dm.db, kGetApproval);
        st.setParam(QStringLiteral("P_ID_REG"), id);
        st.setParam(QStringLiteral("P_ID_ISPOLN"), employee);
        st.execute(dm.readTr());
        const QVariant v = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return v;
    });
}

ApprovalCommands approvalCommands(const ApprovalFacts &doc, const QVariant &offered, const Caller &caller)
{
    ApprovalCommands c;
    if (!doc.outgoing)
        return c;
    const bool sendOffered = !offered.isNull() && offered.toInt() == 1;
    const bool awaiting = !offered.isNull() && offered.toInt() == SentForApproval;
    c.send = sendOffered && refusalToSend(doc, caller).isEmpty();
    c.approve = c.reject = awaiting && refusalToDecide(doc, caller).isEmpty();
    c.number = refusalToNumber(doc, caller).isEmpty();
    return c;
}

// ---------------------------------------------------------------------------
// state changes

int storeForApproval(const ApprovalDraft &d)
{
    const QVariantMap out = runAndCommit(kStoreForApproval, {{"DAT_DOC", d.documentDate},
                                                             {"HARDOC", 1},
                                                             {"VID_DOC", d.documentKind},
                                                             {"VID_POST", d.correspondence},
                                                             {"AUTOR", d.author},
                                                             {"NDOC_DOP", d.linkedIncomingNumber},
                                                             {"ID_VXOD", d.linkedIncoming},
                                                             {"VID_KONTROL_VXOD", d.controlKind},
                                                             {"ID_SN_KONTROL", d.controlKey}});
    const QVariant id = out.value(QStringLiteral("P_ID_REG"));
    if (id.isNull() || id.toInt() <= 0)
        throw kv::fb::Error::client(kAddFailed);
    return id.toInt();
}

void sendForApproval(int id)
{
    require(refusalToSend(factsOrThrow(id), Caller::current()));
    runAndCommit(kSetApproval, {{"P_ID_REG", id}, {"P_PR_UTV", int(SentForApproval)}});
}

void decideApproval(int id, Approval decision)
{
    if (decision != Approved && decision != Rejected)
        throw kv::fb::Error::client(QStringLiteral("Недопустимое решение об утверждении документа."));
    require(refusalToDecide(factsOrThrow(id), Caller::current()));
    runAndCommit(kSetApproval, {{"P_ID_REG", id}, {"P_PR_UTV", int(decision)}});
}

int numberApproved(int id)
{
    require(refusalToNumber(factsOrThrow(id), Caller::current()));
    const QVariant n = runAndCommit(kNumber, {{"P_ID_REG", id}, {"P_PR_UTV", 1}}).value(QStringLiteral("P_NDOC"));
    if (n.isNull())
        throw kv::fb::Error::client(kNoNumberGiven);
    return n.toInt();
}

QString numberedMessage(int number)
{
    return QStringLiteral("Регистрация исходящего документа успешна завершена! Присвоен регистрационный номер № ") +
           QString::number(number);
}

// ---------------------------------------------------------------------------
// the card

void attachApprovalCommands(RegistrationCard *card)
{
    QObject::connect(card->m_sendForApproval, &QAction::triggered, card, [card] { runSendForApproval(card); });
    QObject::connect(card->m_approve, &QAction::triggered, card, [card] { runDecision(card, Approved); });
    QObject::connect(card->m_reject, &QAction::triggered, card, [card] { runDecision(card, Rejected); });
    QObject::connect(card->m_registerOutgoing, &QAction::triggered, card, [card] { runNumbering(card); });
}

void followOutgoingDocument(RegistrationCard *card, const StoredDocument &doc)
{
    hideAll(card);
    if (doc.kind != 1)
        return;
    if (auto *extra = card->findChild<ExtraAddresseesWindow *>(); extra && extra->isVisible())
        extra->reread();
    if (auto *choose = card->findChild<QToolButton *>(QStringLiteral("chooseAnsweredControl")))
        choose->setEnabled(card->m_executionState->text() != QStringLiteral("исполнен."));
    ApprovalFacts facts;
    facts.id = doc.id;
    facts.outgoing = true;
    facts.number = doc.number;
    facts.approval = doc.approval;
    facts.author = doc.author;
    facts.approver = doc.responsible;
    const Caller caller = Caller::current();
    QVariant offered;
    try {
        offered = offeredApproval(doc.id, caller.employee);
    } catch (const std::exception &e) {
        // The document stays on the card; only the commands of approval are not offered.
        DataModule::showError(e);
    }
    const ApprovalCommands c = approvalCommands(facts, offered, caller);
    card->m_sendForApproval->setVisible(c.send);
    card->m_approve->setVisible(c.approve);
    card->m_reject->setVisible(c.reject);
    card->m_registerOutgoing->setVisible(c.number);
    if (c.number) {
        card->m_save->setVisible(false);
        card->m_cancel->setVisible(false);
    }
}

ApprovalDraft draftOfCard(RegistrationCard *card)
{
    ApprovalDraft d;
    const QDate date = card->m_documentDate->value();
    d.documentDate = date.isValid() ? QVariant(date) : QVariant();
    const auto key = [](const QString &table, const QString &name, const QString &notFound) -> QVariant {
        if (name.trimmed().isEmpty())
            return {};
        const QVariant k = books::keyByName(table, QStringLiteral("NAIM"), name);
        if (k.isNull())
            Messages::warning(notFound);
        return k;
    };
    d.documentKind = key(QStringLiteral("VID_DOC"), card->m_documentKind->text(),
                         QStringLiteral("Внимание! Выбранный вид документа не найден!"));
    d.correspondence = key(QStringLiteral("VID_POST"), card->m_correspondenceKind->text(),
                           QStringLiteral("Внимание! Выбранный вид почты не найден!"));
    const int me = Caller::current().employee;
    d.author = me > 0 ? QVariant(me) : QVariant();
    if (!card->m_linkedIncomingNumber->text().isEmpty()) {
        d.linkedIncomingNumber = card->m_linkedIncomingNumber->text();
        d.linkedIncoming = card->m_linkedIncoming;
        d.controlKind = card->m_controlKind;
        d.controlKey = card->m_controlKey;
    }
    return d;
}

RegistrationCard *newDocumentForApproval(QWidget *owner)
{
    RegistrationCard *card = openCard(owner);
    card->m_forApproval = true;
    card->m_linkedIncoming = card->m_controlKind = card->m_controlKey = QVariant();
    card->prepareNew();
    card->m_sendForApproval->setVisible(true);
    card->m_documentClass->setCurrentIndex(1);
    card->m_documentClass->setEnabled(false);
    return card;
}

RegistrationCard *newAnswerForApproval(QWidget *owner, int incomingKey, int controlKind, int controlKey,
                                       const QString &incomingNumber)
{
    RegistrationCard *card = newDocumentForApproval(owner);
    card->m_linkedIncoming = incomingKey;
    card->m_controlKind = controlKind;
    card->m_controlKey = controlKey;
    card->m_linkedIncomingNumber->setText(incomingNumber);
    card->m_linkedIncomingNumber->setEnabled(false);
    return card;
}

bool runSendForApproval(RegistrationCard *card)
{
    // The card is stored first: a new one for approval without a number, a stored one
    // with its changes. A failing store stops here with its error shown.
    if (card->m_inserted && card->m_forApproval) {
        if (!card->storeForApproval())
            return false;
    } else if (!card->save()) {
        return false;
    }
    const int id = card->documentKey();
    if (id <= 0)
        return false;
    try {
        WaitCursor wait;
        sendForApproval(id);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return false;
    }
    Messages::information(kSent);
    emit card->documentSaved(id);
    followInLists(id);
    closeCard(card);
    return true;
}

bool runDecision(RegistrationCard *card, Approval decision)
{
    const int id = card->documentKey();
    if (id <= 0)
        return false;
    try {
        WaitCursor wait;
        decideApproval(id, decision);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return false;
    }
    emit card->documentSaved(id);
    followInLists(id);
    closeCard(card);
    return true;
}

bool runNumbering(RegistrationCard *card)
{
    const int id = card->documentKey();
    if (id <= 0)
        return false;
    int number = 0;
    try {
        WaitCursor wait;
        number = numberApproved(id);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return false;
    }
    card->m_outgoingNumber->setText(QString::number(number));
    Messages::information(numberedMessage(number));
    emit card->documentSaved(id);
    // The document answers a control of an incoming document: the removal of that
    // document from control is offered now that the answer has its number.
    if (!card->m_linkedIncomingNumber->text().isEmpty())
        emit card->removalFromControlDue(id);
    followInLists(id);
    closeCard(card);
    return true;
}

} // namespace registration

#include "linked_documents.h"

#include "core/data_module.h"
#include "document_rows_dialog.h"
#include "platform/messages.h"
#include "registration_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using kv::data::DataModule;
using kv::platform::Messages;

namespace registration {

namespace {

const QString kControls = QStringLiteral(
    "SELECT FIRST (:CNT) ID, NDOC, DAT_DOC, SODERG, NAIM_ADRESAT, FAM, DAT_ISPOLN, DAT_SN_KONTROL, VID_KONTROL, "
    "ID_SN_KONTR FROM SPISOK_KONTROL_ALL WHERE VID_KONTROL = :KIND AND DAT_SN_KONTROL IS NULL "
    "ORDER BY ID DESC, DAT_ISPOLN");
const QString kControlOf = QStringLiteral(
    "SELECT ID, NDOC, DAT_DOC, SODERG, NAIM_ADRESAT, FAM, DAT_ISPOLN, DAT_SN_KONTROL, VID_KONTROL, ID_SN_KONTR "
    "FROM SPISOK_KONTROL_ALL WHERE VID_KONTROL = :KIND AND ID_SN_KONTR = :KEY ORDER BY DAT_ISPOLN");
const QString kControlsOfDocument = QStringLiteral(
    "SELECT ID, NDOC, DAT_DOC, SODERG, NAIM_ADRESAT, FAM, VID_KONTROL, DAT_ISPOLN, DAT_SN_KONTROL "
    "FROM SPISOK_KONTROL_ALL WHERE ID = :ID ORDER BY VID_KONTROL, DAT_ISPOLN");
const QString kEarlierIncoming = QStringLiteral(
    "SELECT FIRST (:CNT) r.ID, r.NDOC, r.DAT_DOC, r.SODERG, r.ADRESAT AS NAIM_ADRESAT, v.N_ISX, v.DAT_ISX "
    "FROM REGISTR r JOIN VXOD v ON v.ID_REG = r.ID WHERE r.HARDOC = 0 AND r.ID < :ID ORDER BY r.ID DESC");
const QString kChooseCaption = QStringLiteral("Входящие документы - контроль(Ответственные исполнители)");
const QString kControlsCaption = QStringLiteral("Сведения о сроках исполнения входящих документов");
const QString kPrimaryCaption = QStringLiteral("Картотека документов - входящие (состояние документов)");

QList<QPair<QString, QString>> controlColumns()
{
    return {{QStringLiteral("NDOC"), QStringLiteral("Рег. №")},
            {QStringLiteral("DAT_DOC"), QStringLiteral("Дата регистрации")},
            {QStringLiteral("SODERG"), QStringLiteral("Наименование документа")},
            {QStringLiteral("NAIM_ADRESAT"), QStringLiteral("Адресат")},
            {QStringLiteral("FAM"), QStringLiteral("Ответственный")},
            {QStringLiteral("DAT_ISPOLN"), QStringLiteral("Срок исполнения")},
            {QStringLiteral("DAT_SN_KONTROL"), QStringLiteral("Снят с контроля")}};
}

int rowLimit()
{
    DataModule *dm = DataModule::instance();
    return dm && dm->RecordLimit > 0 ? dm->RecordLimit : 500;
}

QToolButton *button(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QWidget *row(QLineEdit *editor, const QList<QToolButton *> &buttons, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor, 1);
    for (QToolButton *b : buttons)
        layout->addWidget(b);
    return box;
}

void run(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

} // namespace

bool applyControlChoice(RegistrationCard *card, const ControlChoice &c)
{
    if (c.incomingKey <= 0 || c.due.isNull() || !c.removed.isNull() || c.controlKey.isNull() ||
        (c.kind != 0 && c.kind != 1))
        return false;
    card->m_linkedIncoming = c.incomingKey;
    card->m_controlKind = c.kind;
    card->m_controlKey = c.controlKey;
    card->m_linkedIncomingNumber->setText(c.number);
    card->m_controlInfo->setText((c.kind == 0 ? QStringLiteral("Основной контроль (")
                                              : QStringLiteral("Дополнительный контроль (")) +
                                 c.due.toDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(")"));
    card->m_executionState->setText(QStringLiteral("не исполнен!"));
    card->m_executionState->setStyleSheet(QStringLiteral("color: red"));
    return true;
}

void chooseAnsweredControl(RegistrationCard *card)
{
    run([&] {
        const QList<RowsPage> pages{
            {QStringLiteral("Основной контроль"), kControls, {{"CNT", rowLimit()}, {"KIND", 0}}, controlColumns()},
            {QStringLiteral("Дополнительный контроль"), kControls, {{"CNT", rowLimit()}, {"KIND", 1}}, controlColumns()}};
        const std::optional<ChosenRow> chosen = chooseDocumentRow(kChooseCaption, pages, true, card);
        if (!chosen)
            return;
        const QVariantMap &v = chosen->values;
        ControlChoice c;
        c.incomingKey = v.value(QStringLiteral("ID")).toInt();
        c.number = v.value(QStringLiteral("NDOC")).toString();
        c.kind = chosen->page == 0 ? 0 : 1;
        c.controlKey = v.value(QStringLiteral("ID_SN_KONTR"));
        c.due = v.value(QStringLiteral("DAT_ISPOLN"));
        c.removed = v.value(QStringLiteral("DAT_SN_KONTROL"));
        if (!applyControlChoice(card, c))
            Messages::warning(QStringLiteral("У выбранного документа нет открытого срока контроля. Выберите другой документ."));
    });
}

void showAnsweredControl(RegistrationCard *card)
{
    if (card->m_controlKind.isNull() || card->m_controlKey.isNull())
        return;
    run([&] {
        chooseDocumentRow(kControlsCaption,
                          {{QString(), kControlOf, {{"KIND", card->m_controlKind}, {"KEY", card->m_controlKey}},
                            controlColumns()}},
                          false, card);
    });
}

void applyPrimaryDocument(RegistrationCard *card, const QVariant &id, const QVariant &number, const QVariant &date)
{
    if (id.isNull() || id.toInt() <= 0)
        return;
    card->m_primaryDocument->setText(QString::number(id.toInt()));
    card->m_primaryDocumentLabel->setText(QStringLiteral("Рег. №") + number.toString() + QStringLiteral(" от ") +
                                          (date.isNull() ? QString() : date.toDate().toString(QStringLiteral("dd.MM.yyyy"))));
}

void choosePrimaryDocument(RegistrationCard *card)
{
    if (card->documentKey() <= 0)
        return;
    run([&] {
        const QList<RowsPage> pages{{QString(), kEarlierIncoming, {{"CNT", rowLimit()}, {"ID", card->documentKey()}},
                                     {{QStringLiteral("ID"), QStringLiteral("ID")},
                                      {QStringLiteral("NDOC"), QStringLiteral("Рег. №")},
                                      {QStringLiteral("DAT_DOC"), QStringLiteral("Дата регистрации")},
                                      {QStringLiteral("SODERG"), QStringLiteral("Наименование документа")},
                                      {QStringLiteral("NAIM_ADRESAT"), QStringLiteral("Адресат")},
                                      {QStringLiteral("N_ISX"), QStringLiteral("Исходящий номер")},
                                      {QStringLiteral("DAT_ISX"), QStringLiteral("Дата создания")}}}};
        if (const std::optional<ChosenRow> chosen = chooseDocumentRow(kPrimaryCaption, pages, true, card))
            applyPrimaryDocument(card, chosen->values.value(QStringLiteral("ID")),
                                 chosen->values.value(QStringLiteral("NDOC")),
                                 chosen->values.value(QStringLiteral("DAT_DOC")));
    });
}

void clearPrimaryDocument(RegistrationCard *card)
{
    card->m_primaryDocument->clear();
    card->m_primaryDocumentLabel->clear();
}

void showPrimaryDocument(RegistrationCard *card)
{
    bool ok = false;
    const int id = card->m_primaryDocument->text().trimmed().toInt(&ok);
    if (!ok || id <= 0)
        return;
    QList<QPair<QString, QString>> columns = controlColumns();
    columns.insert(5, {QStringLiteral("VID_KONTROL"), QStringLiteral("Вид контроля")});
    run([&] { chooseDocumentRow(kControlsCaption, {{QString(), kControlsOfDocument, {{"ID", id}}, columns}}, false, card); });
}

QWidget *linkedIncomingEditor(RegistrationCard *card, QLineEdit *editor, QWidget *parent)
{
    auto *choose = button(QStringLiteral("..."), QStringLiteral("Выбрать входящий документ для снятия с контроля"), parent);
    auto *info = button(QStringLiteral("i"), QStringLiteral("Сведения о входящем документе"), parent);
    choose->setObjectName(QStringLiteral("chooseAnsweredControl"));
    info->setObjectName(QStringLiteral("showAnsweredControl"));
    QObject::connect(choose, &QToolButton::clicked, card, [card] { chooseAnsweredControl(card); });
    QObject::connect(info, &QToolButton::clicked, card, [card] { showAnsweredControl(card); });
    return row(editor, {choose, info}, parent);
}

QWidget *primaryDocumentEditor(RegistrationCard *card, QLineEdit *editor, QWidget *parent)
{
    auto *choose = button(QStringLiteral("..."), QStringLiteral("ID первичного документа"), parent);
    auto *clear = button(QStringLiteral("×"), QStringLiteral("Очистить значение"), parent);
    auto *info = button(QStringLiteral("i"), QStringLiteral("Просмотр основных сведений о первичном документе"), parent);
    choose->setObjectName(QStringLiteral("choosePrimaryDocument"));
    clear->setObjectName(QStringLiteral("clearPrimaryDocument"));
    info->setObjectName(QStringLiteral("showPrimaryDocument"));
    QObject::connect(choose, &QToolButton::clicked, card, [card] { choosePrimaryDocument(card); });
    QObject::connect(clear, &QToolButton::clicked, card, [card] { clearPrimaryDocument(card); });
    QObject::connect(info, &QToolButton::clicked, card, [card] { showPrimaryDocument(card); });
    return row(editor, {choose, clear, info}, parent);
}

} // namespace registration

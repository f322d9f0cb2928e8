#include "linked_documents.h"

#include "core/data_module.h"
#include "registration_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using kv::data::DataModule;

namespace registration {

namespace {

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
        if (const std::optional<ControlChoice> chosen = chooseIncomingControl(card))
            applyControlChoice(card, *chosen);
    });
}

void showAnsweredControl(RegistrationCard *card)
{
    if (card->m_controlKind.isNull() || card->m_controlKey.isNull())
        return;
    run([&] {
        showControlDatesOf(card,
                           {{QStringLiteral("VID_KONTROL"), QString::number(card->m_controlKind.toLongLong())},
                            {QStringLiteral("ID_SN_KONTR"), QString::number(card->m_controlKey.toLongLong())}},
                           false);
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
        if (const std::optional<PrimaryDocumentChoice> chosen = chooseEarlierIncoming(card, card->documentKey()))
            applyPrimaryDocument(card, chosen->id, chosen->number, chosen->date);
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
    run([&] { showControlDatesOf(card, {{QStringLiteral("ID"), QString::number(id)}}, true); });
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

#include "mark_editor.h"

#include "price_input.h"
#include "text_limit.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

MarkEditor::MarkEditor(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditNameMark"));
    kv::widgets::limitText(m_name, QStringLiteral("SP_MARK"), QStringLiteral("NAIM"), QStringLiteral("Наименование марки"));
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("EditCenaMark"));
    m_value->setAlignment(Qt::AlignRight);
    kv::widgets::installPriceRules(m_value);
    layout->addWidget(m_name);
    layout->addWidget(m_value);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(320, sizeHint().height());
}

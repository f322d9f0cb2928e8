#include "name_editor.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NameEditor::NameEditor(QWidget *owner, const QString &caption, const QString &fieldName) : QDialog(owner)
{
    setWindowTitle(caption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(fieldName);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_field->setTabChangesFocus(true);
    layout->addWidget(m_field, 1);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(false);
    m_ok->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(420, 160);
}

QString NameEditor::name() const { return m_field->toPlainText(); }

void NameEditor::setName(const QString &text) { m_field->setPlainText(text); }

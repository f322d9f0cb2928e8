/*
 * Shows one editable line preloaded with the given text, above OK and Cancel buttons mapped to
 * accept and reject. text() returns the line as it currently stands.
 */
#include "navigator/function_edit_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

FunctionEditDialog::FunctionEditDialog(const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fEdit_NavFunc"));
    setWindowTitle(QStringLiteral("Редактирование параметра"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    m_functionEdit = new QLineEdit(text, this);
    m_functionEdit->setObjectName(QStringLiteral("edFunc"));
    // This lifts QLineEdit's default 32767-character limit, so a long expression is not cut off.
    m_functionEdit->setMaxLength(std::numeric_limits<int>::max());
    layout->addWidget(m_functionEdit);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only the width is set here, and the height stays the one the layout chose.
    resize(420, height());
}

QString FunctionEditDialog::text() const
{
    return m_functionEdit->text();
}

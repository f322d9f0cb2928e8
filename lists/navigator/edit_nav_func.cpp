/*
 * Builds a dialog with one line edit, prefilled with the given text, above OK and Cancel buttons
 * wired to accept and reject. text() reads the edit's current contents.
 */
#include "navigator/edit_nav_func.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

TfEdit_NavFunc::TfEdit_NavFunc(const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fEdit_NavFunc"));
    setWindowTitle(QStringLiteral("Редактирование параматра"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    edFunc = new QLineEdit(text, this);
    edFunc->setObjectName(QStringLiteral("edFunc"));
    // Lifts QLineEdit's default limit of 32767 characters so a long title or expression is not
    // cut.
    edFunc->setMaxLength(std::numeric_limits<int>::max());
    layout->addWidget(edFunc);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Widens the dialog to 420 pixels and keeps its current height.
    resize(420, height());
}

QString TfEdit_NavFunc::text() const
{
    return edFunc->text();
}

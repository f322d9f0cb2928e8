/*
 * Builds a formula from double clicks on a list of field titles and a list of four operators. Each
 * click grows two texts side by side: the edit control, which shows titles, and Formula_Fld, which
 * receives operators directly and, for a field, whatever m_fieldPart returns for its position. OK
 * brackets Formula_Fld and closes the dialog, while formulaText reads back only the shown text.
 */
#include "navigator/formula_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The tooltip of both lists says that an item is chosen by double-clicking it.
const QString kChooseHint = QStringLiteral("Выбор - двойной щелчок мышью");
}

TFormula_Field::TFormula_Field(const QStringList &titles, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Formula_Field"));
    setWindowTitle(QStringLiteral("Ввод формулы"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Список полей "), this));
    auto *lists = new QHBoxLayout;
    lbField = new QListWidget(this);
    lbField->setObjectName(QStringLiteral("lbField"));
    lbField->setToolTip(kChooseHint);
    lbField->addItems(titles);
    lbFormula = new QListWidget(this);
    lbFormula->setObjectName(QStringLiteral("lbFormula"));
    lbFormula->setToolTip(kChooseHint);
    lbFormula->addItems({QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")});
    lbFormula->setMaximumWidth(40);
    lists->addWidget(lbField, 1);
    lists->addWidget(lbFormula);
    layout->addLayout(lists, 1);
    edFormula = new QPlainTextEdit(this);
    edFormula->setObjectName(QStringLiteral("edFormula"));
    edFormula->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edFormula->setMaximumHeight(80);
    layout->addWidget(edFormula);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    resize(360, 320);

    // The clicked item is turned into its row number, which is the position both handlers and
    // m_fieldPart expect.
    connect(lbField, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { fieldDoubleClicked(lbField->row(item)); });
    connect(lbFormula, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { operatorDoubleClicked(lbFormula->row(item)); });
    connect(btnOk, &QPushButton::clicked, this, &TFormula_Field::accept);
}

void TFormula_Field::fieldDoubleClicked(int position)
{
    // A position outside the list is ignored and changes neither text.
    if (position < 0 || position >= lbField->count())
        return;
    appendVisible(u' ' + lbField->item(position)->text());
    // Double-clicking "Price" at position 0 shows " Price" but adds only m_fieldPart(0) to
    // Formula_Fld. With no callback set, Formula_Fld is left as it was.
    if (m_fieldPart)
        Formula_Fld += m_fieldPart(position);
}

void TFormula_Field::operatorDoubleClicked(int position)
{
    if (position < 0 || position >= lbFormula->count())
        return;
    // An operator gets a leading space, e.g. " *", and is added the same way to both texts.
    const QString op = u' ' + lbFormula->item(position)->text();
    appendVisible(op);
    Formula_Fld += op;
}

QString TFormula_Field::formulaText() const
{
    return edFormula->toPlainText();
}

void TFormula_Field::accept()
{
    // The whole collected expression becomes one bracketed operand, e.g. "a * b" turns into "(a *
    // b)".
    Formula_Fld = u'(' + Formula_Fld + u')';
    QDialog::accept();
}

void TFormula_Field::appendVisible(const QString &text)
{
    edFormula->setPlainText(edFormula->toPlainText() + text);
}

/*
 * Lays out the formula dialog and connects double clicks on its field and operator lists to
 * handlers that grow the shown formula and m_formula together. The shown formula gets titles,
 * while m_formula gets the piece the setFieldPart callback gives for a field and the operator
 * itself. accept brackets m_formula before closing, and formulaText returns only the shown
 * formula.
 */
#include "navigator/formula_field_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The tooltip shared by both lists says that an item is chosen by double-clicking it.
const QString kChooseHint = QStringLiteral("Выбор - двойной щелчок мышью");
}

FormulaFieldDialog::FormulaFieldDialog(const QStringList &titles, QWidget *parent)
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
    m_formulaEdit = new QPlainTextEdit(this);
    m_formulaEdit->setObjectName(QStringLiteral("edFormula"));
    m_formulaEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_formulaEdit->setMaximumHeight(80);
    layout->addWidget(m_formulaEdit);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    resize(360, 320);

    // lbField->row(item) converts the clicked item to the row position used by the handler and the
    // callback.
    connect(lbField, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { fieldDoubleClicked(lbField->row(item)); });
    connect(lbFormula, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { operatorDoubleClicked(lbFormula->row(item)); });
    connect(m_ok, &QPushButton::clicked, this, &FormulaFieldDialog::accept);
}

void FormulaFieldDialog::fieldDoubleClicked(int position)
{
    // Rows outside the field list are ignored.
    if (position < 0 || position >= lbField->count())
        return;
    // For example, the row "Qty" shows " Qty", while m_formula gets only m_fieldPart's piece for
    // that row, or nothing when no callback is set.
    appendVisible(u' ' + lbField->item(position)->text());
    if (m_fieldPart)
        m_formula += m_fieldPart(position);
}

void FormulaFieldDialog::operatorDoubleClicked(int position)
{
    if (position < 0 || position >= lbFormula->count())
        return;
    // Picking "/" appends " /" to both texts alike.
    const QString op = u' ' + lbFormula->item(position)->text();
    appendVisible(op);
    m_formula += op;
}

QString FormulaFieldDialog::formulaText() const
{
    return m_formulaEdit->toPlainText();
}

void FormulaFieldDialog::accept()
{
    // After a field, "+" and another field, m_formula holds piece0 + " +" + piece1 and is enclosed
    // as "(" + that + ")".
    m_formula = u'(' + m_formula + u')';
    QDialog::accept();
}

void FormulaFieldDialog::appendVisible(const QString &text)
{
    m_formulaEdit->setPlainText(m_formulaEdit->toPlainText() + text);
}

#pragma once
// The formula dialog of the navigator: a formula is built by double-clicking field titles
// and operators; the visible text shows titles, m_formula collects the SQL expression.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "Ввод формулы": builds an SQL expression from the fields of a list.
class FormulaFieldDialog : public QDialog {
    Q_OBJECT
public:
    // The SQL piece a field title adds, by its position in the field list.
    using FieldPart = std::function<QString(int position)>;

    FormulaFieldDialog(const QStringList &titles, QWidget *parent = nullptr);

    // Takes over double clicks on the field list: each one also adds the field's piece
    // to m_formula. Without it a double click only changes the visible formula.
    void setFieldPart(FieldPart part) { m_fieldPart = std::move(part); }

    // A double click on the field at that position, on the operator at that position.
    void fieldDoubleClicked(int position);
    void operatorDoubleClicked(int position);
    // The visible formula.
    QString formulaText() const;

    QListWidget *lbField = nullptr;
    QListWidget *lbFormula = nullptr;
    QPlainTextEdit *m_formulaEdit = nullptr;
    QPushButton *m_ok = nullptr;
    QString m_formula;

public slots:
    // OK: the expression is enclosed in brackets.
    void accept() override;

private:
    void appendVisible(const QString &text);

    FieldPart m_fieldPart;
};

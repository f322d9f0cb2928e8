#pragma once
// The navigator's dialog for changing a row's title and expression.
#include <QDialog>

class QLineEdit;

// "Редактирование параметра": one line of text with OK and Cancel.
class FunctionEditDialog : public QDialog {
    Q_OBJECT
public:
    FunctionEditDialog(const QString &text, QWidget *parent = nullptr);

    QString text() const;

    QLineEdit *m_functionEdit = nullptr;
};

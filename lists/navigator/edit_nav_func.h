#pragma once
// The navigator's dialog for changing a row's title and expression.
#include <QDialog>

class QLineEdit;

// "Редактирование параматра": one line of text with OK and Cancel.
class TfEdit_NavFunc : public QDialog {
    Q_OBJECT
public:
    TfEdit_NavFunc(const QString &text, QWidget *parent = nullptr);

    QString text() const;

    QLineEdit *edFunc = nullptr;
};

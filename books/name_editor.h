#pragma once
// What the editors of the name-only books share.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// A modal dialog with one multi-line name field, OK and Cancel.
class TNameEditor : public QDialog {
    Q_OBJECT
public:
    TNameEditor(QWidget *owner, const QString &caption, const QString &fieldName);

    QString name() const;
    void setName(const QString &text);

    QPlainTextEdit *nameField() const { return m_field; }
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    QPlainTextEdit *m_field;
};

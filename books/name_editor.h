#pragma once
// What the editors of the name-only books share.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// A modal dialog with one multi-line name field, OK and Cancel.
class NameEditor : public QDialog {
    Q_OBJECT
public:
    NameEditor(QWidget *owner, const QString &caption, const QString &fieldName);

    QString name() const;
    void setName(const QString &text);

    QPlainTextEdit *nameField() const { return m_field; }
    QPushButton *m_ok;
    QPushButton *m_cancel;

private:
    QPlainTextEdit *m_field;
};

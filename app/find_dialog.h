#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// A modeless find dialog: the text to look for and "Найти далее", which asks the
// window that opened it for the next match downwards, letter case ignored.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QLineEdit *m_text;
    QPushButton *m_findNext;
    QPushButton *m_close;

signals:
    void findNext(const QString &text);
};

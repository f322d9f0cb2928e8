#pragma once
#include <QDialog>

class QLabel;

// What the program is, which versions meet here, and who is logged in.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *owner = nullptr);

    QLabel *m_clientVersion;
    QLabel *m_databaseVersion;
    QLabel *m_userName;
    QLabel *m_userEmployee;
    QLabel *m_role;
};

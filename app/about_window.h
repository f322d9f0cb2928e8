#pragma once
#include <QDialog>

class QLabel;

// What the program is, who made it and how to reach him, which versions meet here,
// and who is logged in.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget *owner = nullptr);

    // The links of the contact lines, opened with the desktop's browser or mail program.
    static const QString kSiteLink;
    static const QString kMailLink;

    QLabel *m_icon;
    QLabel *m_maker;
    QLabel *m_site;
    QLabel *m_mail;
    QLabel *m_clientVersion;
    QLabel *m_databaseVersion;
    QLabel *m_userName;
    QLabel *m_userEmployee;
    QLabel *m_role;

    // Opens a link of a contact line; says so when the desktop has nothing to open it.
    static void openLink(const QString &link);
};

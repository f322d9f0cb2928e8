#pragma once
#include <QDialog>

class QLabel;

// What the program is, which versions meet here, and who is logged in.
class TForm22 : public QDialog {
    Q_OBJECT
public:
    explicit TForm22(QWidget *owner = nullptr);

    QLabel *lVerClient;
    QLabel *lVerDB;
    QLabel *lUser;
    QLabel *lUserIspoln;
    QLabel *lRole;
};

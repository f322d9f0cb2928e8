#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The window that runs SQL scripts (database updates) against this workstation's database.
class TfTestDll : public QDialog {
    Q_OBJECT
public:
    explicit TfTestDll(QWidget *parent = nullptr);

    QTabWidget *Pages;
    QWidget *tsScript;
    QWidget *tsOutput;
    QPlainTextEdit *mScript;
    QPlainTextEdit *mLog;
    QPushButton *btnOpen;
    QPushButton *btnConnect;
    QPushButton *btnRun;

public slots:
    void btnOpenClick();
    void btnConnectClick();
    void btnRunClick();

private:
    void appendLog(const QString &text);
};

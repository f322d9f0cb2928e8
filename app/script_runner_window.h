/*
 * Declares the script runner dialog, whose widgets are public members and whose three slots back
 * the numbered buttons.
 */
#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The window that runs SQL scripts (database updates) against this workstation's database.
class ScriptRunnerWindow : public QDialog {
    Q_OBJECT
public:
    explicit ScriptRunnerWindow(QWidget *parent = nullptr);

    QTabWidget *m_pages;
    QWidget *m_scriptPage;
    QWidget *m_outputPage;
    QPlainTextEdit *m_script;
    QPlainTextEdit *m_log;
    QPushButton *m_open;
    QPushButton *m_generateConnect;
    QPushButton *m_run;

public slots:
    void openScript();
    void generateConnect();
    void runScript();

private:
    // Appends one line to the report page; the engine callbacks write through it.
    void appendLog(const QString &text);
};

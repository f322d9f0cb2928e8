#pragma once
#include "core/backup.h"
#include "wait_cursor.h"

#include <QDialog>
#include <optional>

class QStatusBar;
class QTextEdit;

// The progress window of the server backup and restore: the service's output line by line.
class ServiceOutputWindow : public QDialog, public kv::data::ServiceProgress {
    Q_OBJECT
public:
    explicit ServiceOutputWindow(QWidget *parent = nullptr);

    QTextEdit *m_output;
    QStatusBar *m_statusBar;

    // Shows the window (input to other windows blocked) and the wait cursor; the status
    // bar says whether closing the window stops the run.
    void begin(bool canStop) override;
    // Appends the line and lets the window repaint; false once the user closed the window
    // of a run that can be stopped.
    bool line(const QString &text) override;

    static inline const QString StopHint = QStringLiteral("Закрытие окна прерывает процесс");
    static inline const QString Stopping = QStringLiteral("Процесс прерывается...");
    static inline const QString NoStopHint =
        QStringLiteral("Процесс нельзя прервать: окно закроется, когда он завершится");
    // Closes the window and restores the cursor.
    void end() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    std::optional<WaitCursor> m_wait;
    bool m_running = false;
    bool m_canStop = false;
    bool m_stopAsked = false;
    void askStop();
};

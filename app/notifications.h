#pragma once
// The notifications of the tray: at the period the user chose, the counts of new
// incoming documents, of documents whose control date has come and (for resolution
// authors) of outgoing documents awaiting approval are asked from the server for the
// employee linked to the login and shown as balloons, one after another.
//
// Everything runs on the main thread: a tick starts a chain of single-shot timers
// (count 1, wait the display time, count 2, ...); a tick that comes while a chain
// runs is skipped, and stop() ends both the period and the chain.
#include <QList>
#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QTimer;

// Where the balloons go: the tray icon, or a test's recorder.
class BalloonSink {
public:
    virtual ~BalloonSink() = default;
    virtual void showBalloon(const QString &title, const QString &text, int displayMs) = 0;
};

// Balloons of the warning kind on a tray icon.
class TrayBalloons final : public BalloonSink {
public:
    explicit TrayBalloons(QSystemTrayIcon *icon) : m_icon(icon) {}
    void showBalloon(const QString &title, const QString &text, int displayMs) override;

private:
    QSystemTrayIcon *m_icon;
};

class DocumentNotifications : public QObject {
    Q_OBJECT
public:
    enum class Count {
        NewDocuments, // GET_NEW_DOC_USER
        Deadlines,    // GET_INFO_DOC_KONTROL
        ForApproval,  // GET_DOC_FOR_UTVERGDEN_RESOL
    };
    enum class Journal { Incoming, Outgoing };

    // The balloon titles; a click on a balloon opens the journal its title names.
    static const QString kNewDocumentsTitle;
    static const QString kDeadlinesTitle;
    static const QString kForApprovalTitle;

    // The sink is not owned; it must outlive the notifications or be replaced first.
    explicit DocumentNotifications(BalloonSink *sink, QObject *parent = nullptr);
    void setSink(BalloonSink *sink) { m_sink = sink; }

    // The counts a role key gets, in the order they are shown (any letter case).
    static QList<Count> countsFor(const QString &roleKey);
    // The balloon of a count: its title and its text ("Внимание! " CR LF ...).
    static QString titleOf(Count count);
    static QString textOf(Count count, int value);
    // The journal a balloon title opens.
    static Journal journalOf(const QString &title);

    // The period in milliseconds; 0 stops the timer and a running chain. A new period
    // restarts the timer.
    void setPeriod(int ms);
    int period() const { return m_periodMs; }
    QTimer *periodTimer() const { return m_timer; }
    // How long a balloon stands before the next one may replace it.
    void setDisplayTime(int ms) { m_displayMs = ms; }
    int displayTime() const { return m_displayMs; }

    // One period: starts the chain for the login's role, unless the period is off or a
    // chain still runs.
    void tick();
    bool chainRunning() const { return !m_pending.isEmpty() || m_waiting; }
    // Stops the period and any running chain.
    void stop();

    // The user clicked the balloon shown last.
    void balloonClicked();
    const QString &lastTitle() const { return m_lastTitle; }

signals:
    void journalRequested(DocumentNotifications::Journal journal);
    // A chain has ended (also when stopped).
    void chainFinished();

private:
    void runNextStep();
    int countOf(Count count);

    BalloonSink *m_sink;
    QTimer *m_timer;
    QTimer *m_step;
    int m_periodMs = 0;
    int m_displayMs = 10000;
    QList<Count> m_pending;
    bool m_waiting = false;
    QString m_lastTitle;
};

#include "notifications.h"

#include "core/data_module.h"

#include <QLoggingCategory>
#include <QSystemTrayIcon>
#include <QTimer>

using kv::data::DataModule;

Q_LOGGING_CATEGORY(lcNotifications, "kv.notifications")

void TrayBalloons::showBalloon(const QString &title, const QString &text, int displayMs)
{
    if (m_icon)
        m_icon->showMessage(title, text, QSystemTrayIcon::Warning, displayMs);
}

const QString DocumentNotifications::kNewDocumentsTitle = QStringLiteral("Журнал входящих документов");
const QString DocumentNotifications::kDeadlinesTitle = QStringLiteral("Контроль исполнения документов");
const QString DocumentNotifications::kForApprovalTitle = QStringLiteral("Журнал исходящих документов");

DocumentNotifications::DocumentNotifications(BalloonSink *sink, QObject *parent)
    : QObject(parent), m_sink(sink), m_timer(new QTimer(this)), m_step(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmInfo_Doc"));
    m_step->setSingleShot(true);
    // Never early: a coarse timer may fire up to 5% before its time, and the next balloon
    // must not come before the previous one has been shown for its whole display time.
    m_step->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DocumentNotifications::tick);
    connect(m_step, &QTimer::timeout, this, [this] {
        m_waiting = false;
        runNextStep();
    });
}

QList<DocumentNotifications::Count> DocumentNotifications::countsFor(const QString &roleKey)
{
    const QString role = roleKey.trimmed().toUpper();
    if (role == QLatin1String("RESOL"))
        return {Count::NewDocuments, Count::Deadlines, Count::ForApproval};
    if (role == QLatin1String("USER") || role == QLatin1String("ADMIN") || role == QLatin1String("SECRETAR"))
        return {Count::NewDocuments, Count::Deadlines};
    return {}; // any other role, the start-up login among them
}

QString DocumentNotifications::titleOf(Count count)
{
    switch (count) {
    case Count::NewDocuments:
        return kNewDocumentsTitle;
    case Count::Deadlines:
        return kDeadlinesTitle;
    case Count::ForApproval:
        return kForApprovalTitle;
    }
    return {};
}

QString DocumentNotifications::textOf(Count count, int value)
{
    const QString head = QStringLiteral("Внимание! \r\n") + QString::number(value);
    switch (count) {
    case Count::NewDocuments:
        return head + QStringLiteral(" новых документов.");
    case Count::Deadlines:
        return head + QStringLiteral(" документов с наступившими сроками исполнения.");
    case Count::ForApproval:
        return head + QStringLiteral(" исходящих документов для утверждения.");
    }
    return {};
}

DocumentNotifications::Journal DocumentNotifications::journalOf(const QString &title)
{
    return title == kForApprovalTitle ? Journal::Outgoing : Journal::Incoming;
}

void DocumentNotifications::setPeriod(int ms)
{
    m_periodMs = std::max(ms, 0);
    if (m_periodMs == 0)
        stop(); // a chain under way ends too: nothing more is counted
    else
        m_timer->start(m_periodMs);
}

void DocumentNotifications::tick()
{
    if (m_periodMs == 0 || chainRunning())
        return;
    const DataModule *dm = DataModule::instance();
    if (!dm || !dm->connected() || dm->backgroundWork > 0)
        return;
    m_pending = countsFor(dm->roleName);
    runNextStep();
}

void DocumentNotifications::runNextStep()
{
    if (m_pending.isEmpty()) {
        emit chainFinished();
        return;
    }
    if (const DataModule *dm = DataModule::instance(); dm && dm->backgroundWork > 0) {
        // The connection is busy with a long query: this count comes a little later.
        m_waiting = true;
        m_step->start(500);
        return;
    }
    const Count count = m_pending.takeFirst();
    const int value = countOf(count);
    if (value > 0 && m_sink) {
        m_lastTitle = titleOf(count);
        m_sink->showBalloon(m_lastTitle, textOf(count, value), m_displayMs);
    }
    if (m_pending.isEmpty()) {
        emit chainFinished();
        return;
    }
    // The next balloon comes no earlier than one display time later, shown or not.
    m_waiting = true;
    m_step->start(m_displayMs);
}

int DocumentNotifications::countOf(Count count)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return 0;
    // The server receives the linked employee's key as text, "0" when there is none.
    try {
        switch (count) {
        case Count::NewDocuments:
            return dm->Get_Info_New_Doc();
        case Count::Deadlines:
            return dm->Get_Info_Doc_Kontrol();
        case Count::ForApproval:
            return dm->Get_Doc_For_Utvergden_Resol();
        }
    } catch (const std::exception &e) {
        // A failing count is not worth a box every period: it is logged and its balloon skipped.
        qCWarning(lcNotifications).noquote() << titleOf(count) << ":" << QString::fromUtf8(e.what());
    }
    return 0;
}

void DocumentNotifications::stop()
{
    m_timer->stop();
    const bool running = chainRunning();
    m_step->stop();
    m_waiting = false;
    m_pending.clear();
    if (running)
        emit chainFinished();
}

void DocumentNotifications::balloonClicked()
{
    if (!m_lastTitle.isEmpty())
        emit journalRequested(journalOf(m_lastTitle));
}

/*
 * Progress dialog that shows a server service's output while it runs. begin shows it
 * application-modal with a wait cursor, line appends text and tells the service whether to go on,
 * and end hides it. During a run, closing the window or pressing Escape only asks to stop, and
 * line then returns false if stopping is allowed.
 */
#include "service_output_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

ServiceOutputWindow::ServiceOutputWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVerbose"));
    setWindowTitle(QStringLiteral("Выполнение процесса"));
    // Other windows must not start a second service while this one runs.
    setWindowModality(Qt::ApplicationModal);
    resize(640, 420);

    m_output = new QTextEdit;
    m_output->setObjectName(QStringLiteral("edOutput"));
    m_output->setReadOnly(true);
    m_output->setLineWrapMode(QTextEdit::NoWrap);
    m_statusBar = new QStatusBar;
    m_statusBar->setObjectName(QStringLiteral("StatusBar"));
    m_statusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_output);
    layout->addWidget(m_statusBar);
}

void ServiceOutputWindow::begin(bool canStop)
{
    m_stopAsked = false;
    m_canStop = canStop;
    m_running = true;
    m_statusBar->showMessage(canStop ? StopHint : NoStopHint);
    m_output->clear();
    // The wait cursor lives from begin until end resets it.
    m_wait.emplace();
    show();
    QCoreApplication::processEvents();
}

bool ServiceOutputWindow::line(const QString &text)
{
    // Plain text: the service's output is never read as markup.
    QTextCursor c(m_output->document());
    c.movePosition(QTextCursor::End);
    // A new block is added only after existing text, so the first line has no empty line before
    // it.
    if (!m_output->document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
    m_output->verticalScrollBar()->setValue(m_output->verticalScrollBar()->maximum());
    // Processing events here is what lets a close or Escape reach askStop during the run.
    QCoreApplication::processEvents();
    return !m_stopAsked;
}

void ServiceOutputWindow::end()
{
    m_running = false;
    m_statusBar->clearMessage();
    hide();
    m_wait.reset();
}

void ServiceOutputWindow::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // A run that can stop does so at its next line; end() hides the window.
        askStop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ServiceOutputWindow::reject()
{
    if (m_running)
        askStop();
    else
        QDialog::reject();
}

void ServiceOutputWindow::askStop()
{
    // A run that cannot stop ignores the request, and a repeated request changes nothing.
    if (!m_canStop || m_stopAsked)
        return;
    m_stopAsked = true;
    m_statusBar->showMessage(Stopping);
}

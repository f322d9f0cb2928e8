#include "verbose_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmVerbose::TfrmVerbose(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVerbose"));
    setWindowTitle(QStringLiteral("Выполнение процесса"));
    // Other windows must not start a second service while this one runs.
    setWindowModality(Qt::ApplicationModal);
    resize(640, 420);

    edOutput = new QTextEdit;
    edOutput->setObjectName(QStringLiteral("edOutput"));
    edOutput->setReadOnly(true);
    edOutput->setLineWrapMode(QTextEdit::NoWrap);
    StatusBar = new QStatusBar;
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edOutput);
    layout->addWidget(StatusBar);
}

void TfrmVerbose::begin()
{
    m_stopAsked = false;
    m_running = true;
    edOutput->clear();
    m_wait.emplace();
    show();
    QCoreApplication::processEvents();
}

bool TfrmVerbose::line(const QString &text)
{
    // Plain text: the service's output is never read as markup.
    QTextCursor c(edOutput->document());
    c.movePosition(QTextCursor::End);
    if (!edOutput->document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
    edOutput->verticalScrollBar()->setValue(edOutput->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    return !m_stopAsked;
}

void TfrmVerbose::end()
{
    m_running = false;
    hide();
    m_wait.reset();
}

void TfrmVerbose::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // The run stops at its next line; end() hides the window.
        m_stopAsked = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmVerbose::reject()
{
    if (m_running)
        m_stopAsked = true;
    else
        QDialog::reject();
}

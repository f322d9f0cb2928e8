#include "mail_window.h"

#include "core/data_module.h"
#include "mail_registration.h"
#include "platform/messages.h"
#include "registration_card.h"
#include "wait_cursor.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::mail::LetterSummary;
using kv::mail::Mailbox;
using kv::mail::MailboxError;
using kv::mail::MailboxSettings;
using kv::platform::Messages;

namespace {

enum Column { Sender, Subject, Sent, Attachments, Size, ColumnCount };

QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 Б").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 МБ").arg(QString::number(bytes / 1048576.0, 'f', 1));
}

bool sameAccount(const MailboxSettings &a, const MailboxSettings &b)
{
    return a.host == b.host && a.port == b.port && a.security == b.security && a.login == b.login &&
           a.password == b.password && a.folder == b.folder && a.keyword == b.keyword && a.doneFolder == b.doneFolder &&
           a.caFile == b.caFile;
}

} // namespace

MailWindow::MailWindow(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild), m_owner(owner)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setObjectName(QStringLiteral("MailWindow"));
    auto *layout = new QVBoxLayout(this);
    m_toolBar = new QToolBar(this);
    m_refresh = m_toolBar->addAction(QStringLiteral("Обновить"), this, &MailWindow::refresh);
    m_refresh->setToolTip(QStringLiteral("Обновить список писем (F5)"));
    m_register = m_toolBar->addAction(QStringLiteral("Зарегистрировать"), this, &MailWindow::registerCurrent);
    m_register->setToolTip(QStringLiteral("Зарегистрировать выбранное письмо (Enter)"));
    layout->addWidget(m_toolBar);
    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Отправитель"), QStringLiteral("Тема"), QStringLiteral("Дата"),
                                       QStringLiteral("Вложения"), QStringLiteral("Размер")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->horizontalHeader()->setSectionResizeMode(Subject, QHeaderView::Stretch);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { registerCurrent(); });
    layout->addWidget(m_grid, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    setStorageSection(QStringLiteral("Mail"));
    resize(800, 450);
    finishCreation();
}

MailWindow::~MailWindow() = default;

void MailWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        refresh();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        registerCurrent();
        return;
    default:
        WindowBase::keyPressEvent(event);
    }
}

std::shared_ptr<Mailbox> MailWindow::mailbox()
{
    const MailboxSettings settings = registration::mailboxSettings();
    if (!m_mailbox || !sameAccount(m_mailbox->settings(), settings))
        m_mailbox = std::make_shared<Mailbox>(settings);
    return m_mailbox;
}

void MailWindow::refresh()
{
    try {
        WaitCursor wait;
        m_letters = mailbox()->waitingLetters();
    } catch (const MailboxError &e) {
        m_mailbox.reset();
        m_letters.clear();
        showLetters();
        m_status->setText(e.text());
        Messages::error(e.text());
        return;
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    showLetters();
}

void MailWindow::showLetters()
{
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_letters.size()));
    for (int row = 0; row < m_letters.size(); ++row) {
        const LetterSummary &l = m_letters[row];
        const QDateTime when = l.sent.isValid() ? l.sent : l.received;
        const QStringList cells{l.from.display(), l.subject,
                                when.isValid() ? when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                               : QString(),
                                l.attachments.join(QStringLiteral(", ")), sizeText(l.size)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == Size)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == Attachments && !l.attachments.isEmpty())
                item->setToolTip(l.attachments.join(u'\n'));
            m_grid->setItem(row, c, item);
        }
    }
    m_grid->resizeColumnToContents(Sender);
    m_grid->resizeColumnToContents(Sent);
    if (!m_letters.isEmpty())
        m_grid->selectRow(0);
    m_status->setText(m_letters.isEmpty() ? QStringLiteral("Незарегистрированных писем нет.")
                                          : QStringLiteral("Незарегистрированных писем: %1").arg(m_letters.size()));
    m_register->setEnabled(!m_letters.isEmpty());
}

void MailWindow::forget(quint32 uid)
{
    for (qsizetype i = 0; i < m_letters.size(); ++i)
        if (m_letters[i].uid == uid) {
            m_letters.removeAt(i);
            showLetters();
            return;
        }
}

void MailWindow::registerCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_letters.size())
        return;
    const quint32 uid = m_letters[row].uid;
    std::shared_ptr<Mailbox> box;
    kv::mail::Letter letter;
    try {
        WaitCursor wait;
        box = mailbox();
        letter = box->fetchLetter(uid);
    } catch (const MailboxError &e) {
        m_mailbox.reset();
        Messages::error(e.text());
        return;
    } catch (const kv::mail::LetterUnreadable &e) {
        Messages::error(QStringLiteral("Письмо не прочитано. ") + e.text());
        return;
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    // A letter registered before (from a file, or where marking failed) is marked now, so
    // that it is offered no more.
    try {
        if (const auto number = registration::registeredLetterNumber(letter.key())) {
            QString text = registration::alreadyRegisteredText(*number);
            try {
                box->markRegistered(uid);
                forget(uid);
            } catch (const MailboxError &e) {
                text += u'\n' + e.text();
            }
            Messages::warning(text);
            return;
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    QPointer<MailWindow> self(this);
    registration::registerLetter(m_owner, letter, [box, uid, self](int) {
        try {
            box->markRegistered(uid);
        } catch (const MailboxError &e) {
            Messages::warning(QStringLiteral("Документ зарегистрирован, но письмо не отмечено на почтовом сервере: ") +
                              e.text() + QStringLiteral(" Повторная регистрация письма будет отклонена."));
        }
        if (self)
            self->forget(uid);
    });
}

namespace registration {

MailboxSettings mailboxSettings()
{
    DataModule *dm = DataModule::instance();
    QString problem;
    const QString password = kv::mail::mailPassword(&problem);
    if (!problem.isEmpty())
        throw MailboxError(problem.toStdString());
    return MailboxSettings::fromParameters([dm](const QString &name) { return dm->programParameter(name); },
                                           password);
}

MailWindow *openMailWindow(QWidget *owner)
{
    if (!checkMayRegisterLetters())
        return nullptr;
    if (!mailWindowSlot)
        mailWindowSlot = new MailWindow(owner, true);
    MailWindow *w = mailWindowSlot.data();
    if (QMdiSubWindow *sub = w->subWindow()) {
        sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
    }
    w->show();
    w->raise();
    w->refresh();
    return w;
}

} // namespace registration

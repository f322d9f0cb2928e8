#pragma once
// "Почта": the letters of the mailbox not yet registered (sender, subject, date,
// attachments, size); the chosen one opens on a new registration card. Once registered it
// is marked on the server, so that no workstation offers it again.
#include "mail/mailbox.h"
#include "main_frame.h"
#include "window_base.h"

#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QTableWidget;
class QToolBar;

class MailWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    static constexpr const char *kCaption = "Почта";

    explicit MailWindow(QWidget *owner = nullptr, bool mdiChild = true);
    ~MailWindow() override;

    // Reads the list of letters again (a message says why when the mailbox cannot be read).
    void refresh();
    // Registers the current letter: a new card filled from it.
    void registerCurrent();
    // The letters shown, in order.
    const QList<kv::mail::LetterSummary> &letters() const { return m_letters; }

    QToolBar *m_toolBar;
    QAction *m_refresh, *m_register;
    QTableWidget *m_grid;
    QLabel *m_status;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The mailbox of the parameters (made anew when they changed).
    std::shared_ptr<kv::mail::Mailbox> mailbox();
    void showLetters();
    void forget(quint32 uid);

    QWidget *m_owner;
    std::shared_ptr<kv::mail::Mailbox> m_mailbox;
    QList<kv::mail::LetterSummary> m_letters;
};

inline kv::windows::Slot<MailWindow> mailWindowSlot;

namespace registration {

// Opens (or brings forward) the mail window as a child of the main window and reads it;
// a login that does not register letters is told so (nullptr).
MailWindow *openMailWindow(QWidget *owner);
// The mailbox of the program parameters and the installation's password.
kv::mail::MailboxSettings mailboxSettings();

} // namespace registration

#pragma once
// The registration card: the one window in which a document is registered, shown and
// changed. It keeps the key of the document it shows; every save works on that key,
// never on whatever row a list happens to stand on.
#include "document_store.h"
#include "main_frame.h"
#include "new_document_fill.h"
#include "window_base.h"

#include <QDate>
#include <QPointer>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class MovementLog;
class CopiesWindow;
class ExecutorsWindow;
class ControlDatesWindow;
class ExecutionPanel;
class AcquaintanceWindow;
namespace kv::widgets {
class BookCombo;
class DateEdit;
}

class RegistrationCard : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit RegistrationCard(QWidget *owner = nullptr, bool mdiChild = true);
    ~RegistrationCard() override;

    static constexpr const char *kCaption = "Регистрация входящей и исходящей информации";

    // ---- state
    bool m_inserted = false; // a new document not registered yet
    bool m_edited = false;   // a stored document is loaded
    // For a new outgoing document answering an incoming one (set by callers before prepareNew).
    bool m_forApproval = false;
    QVariant m_controlKind, m_controlKey, m_linkedIncoming;
    // The key of the document the card shows (0: none).
    int documentKey() const { return m_documentKey; }

    // ---- openers
    // Empties every editor and prepares for a new document.
    void prepareNew();
    // Prepares a new document with these values; its registration stores fill.extras too.
    void prepareNew(const registration::NewDocumentFill &fill);
    // Loads the stored document with this key in edit mode (incoming or outgoing by its
    // kind). Returns false, with the card emptied and saving disabled, when it is gone.
    bool loadDocument(int id);
    // Reloads the card for another row of a list while it is open.
    void followDocument(int id);
    // Fills the five drop-downs from their books.
    void refillDropDowns();

    // ---- commands
    // Saves (registration and/or update). False when an error stopped it.
    bool save();
    // Stores a new outgoing document for approval, without a number, and goes on with
    // it. False when an error (shown) stopped it.
    bool storeForApproval();
    void saveAndClose();
    void cancel();
    void goOn();
    void switchPage(int page); // 1 first page, 2 the details page, 3 its sheets
    // The duplicate check of the sender's number and date.
    void checkDuplicates();

    // ---- controls
    QToolBar *m_toolBar;
    QAction *m_save, *m_cancel, *m_acquaint, *m_resolve, *m_sendForApproval, *m_approve, *m_reject,
        *m_registerOutgoing, *m_printForms;
    QAction *m_history; // "История изменений": administrators, a stored document
    // Opens the journal of changes of a document; the program installs it.
    static inline std::function<void(int documentKey)> documentHistoryOpener;
    QMenu *m_printMenu;
    QTabWidget *m_pages;
    // first page
    kv::widgets::BookCombo *m_correspondenceKind, *m_documentKind;
    QComboBox *m_documentClass;
    kv::widgets::DateEdit *m_documentDate;
    QPushButton *m_goOn;
    // incoming page
    QListWidget *m_incomingSections;
    QStackedWidget *m_incomingPanels;
    QLineEdit *m_senderNumber, *m_incomingNumber, *m_incomingCaseNumber, *m_summary, *m_addressee, *m_primaryDocument,
        *m_resolution;
    kv::widgets::DateEdit *m_senderDate, *m_passedForResolution, *m_resolutionDate, *m_controlDate;
    QToolButton *m_findDuplicates, *m_chooseAddressee, *m_clearControlDate;
    QPushButton *m_cancelRemoval;
    QLabel *m_primaryDocumentLabel, *m_removedBy;
    QSpinBox *m_sheets, *m_appendixSheets;
    kv::widgets::BookCombo *m_resolutionAuthor;
    QPlainTextEdit *m_incomingNote;
    QWidget *m_movementPanel;            // hosts the movement log
    QPointer<MovementLog> m_movementLog; // embedded when its section is first shown
    QWidget *m_executorsPanel;
    QPointer<ExecutorsWindow> m_executorsWindow;
    QWidget *m_controlDatesPanel;                   // hosts the intermediate control dates
    QPointer<ControlDatesWindow> m_controlDatesWindow;
    ExecutionPanel *m_executionPanel;
    QWidget *m_incomingCopiesPanel, *m_outgoingCopiesPanel; // host the copies windows
    QPointer<CopiesWindow> m_incomingCopies, m_outgoingCopies;
    QWidget *m_acquaintancePanel;
    QPointer<AcquaintanceWindow> m_acquaintanceWindow;
    // outgoing page
    QListWidget *m_outgoingSections;
    QStackedWidget *m_outgoingPanels;
    QLineEdit *m_outgoingNumber, *m_outgoingCaseNumber, *m_blankNumber, *m_outgoingSummary, *m_recipient,
        *m_linkedIncomingNumber, *m_envelopePrice, *m_stampPrice, *m_noticeCardPrice;
    QToolButton *m_chooseRecipient, *m_stampPriceButton;
    QSpinBox *m_outgoingSheets, *m_outgoingAppendixSheets;
    kv::widgets::BookCombo *m_approver, *m_author;
    QLabel *m_controlInfo, *m_executionState;
    QPlainTextEdit *m_outgoingNote;

    static const QString kNotAvailable;

signals:
    // A document was registered or updated: its key.
    void documentSaved(int id);
    // An outgoing document that answers a control of an incoming document has just got its
    // number: the removal of that incoming document from control is to be offered.
    void removalFromControlDue(int outgoingKey);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFirstPage();
    void buildIncomingPage();
    void buildOutgoingPage();
    void buildToolbar();
    void clearEditors();
    void showDocument(const registration::StoredDocument &d);
    void setDetailsTab(int kind); // -1 none, 0 incoming, 1 outgoing
    void endSave();
    // The editors' values for the procedures. Raises with the message to show when a
    // value cannot be stored (too long, outside the code page, malformed).
    registration::DocumentValues collectValues(int kind);
    void choose(kv::widgets::BookCombo *combo, int book);
    void chooseAddressee(QLineEdit *editor);
    void repositionList(int id);
    // Embeds the movement log (once) and points it at the card's document.
    void showMovementLog();
    void followMovementLog();
    void showExecutors();
    void showControlDates();
    // The offer to remove the answered incoming document from control.
    void offerRemoval(bool registration, int outgoingKey, const QVariant &number);
    QWidget *copiesPanel();
    void showCopies(QWidget *panel);
    void showAcquaintance();
    // "С документом ознакомился": records the user's acquaintance and closes the card.
    void confirmAcquaintance();
    // The stamp price button: a new document is saved first, then its stamps are chosen.
    void chooseStampPrice();

    int m_documentKey = 0;
    // What the registration of the new document stores besides the editors (a letter's copies).
    std::shared_ptr<registration::RegistrationExtras> m_extras;
    QDate m_duplicateDate; // the date of the last duplicate check
};

// The one card of the program, empty while none exists.
inline kv::windows::Slot<RegistrationCard> registrationCardSlot;

namespace registration {

// Creates and shows the card as a child of the main window; when one exists, warns
// "Окно регистрации нового документа уже открыто!" and returns it.
RegistrationCard *openCard(QWidget *owner);
// The card for a new document.
RegistrationCard *newDocument(QWidget *owner);
// The card on a stored document of the general card index. For role "Secretar" an
// outgoing document awaiting its number shows "Присвоить рег. номер" instead of saving.
// Nothing opens (error box) when the key is not found.
RegistrationCard *openDocument(QWidget *owner, int id);

} // namespace registration

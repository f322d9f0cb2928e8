#include "registration_card.h"

#include "document_forms.h"

#include "acquaintance_store.h"
#include "acquaintance_window.h"
#include "addressees_book.h"
#include "book_chooser.h"
#include "book_combo.h"
#include "card_text_limits.h"
#include "control_date_check.h"
#include "core/data_module.h"
#include "core/stored_text.h"
#include "correspondence_kinds_book.h"
#include "date_edit.h"
#include "document_kinds_book.h"
#include "document_stamps_window.h"
#include "duplicate_documents.h"
#include "employees_book.h"
#include "fb/fb_statement.h"
#include "copies_window.h"
#include "executors_window.h"
#include "control_dates_window.h"
#include "execution_panel.h"
#include "removal_offer.h"
#include "movement_log.h"
#include "name_keys.h"
#include "nomenclature_tree.h"
#include "outgoing_approval.h"
#include "addressee_picker.h"
#include "extra_addressees_window.h"
#include "linked_documents.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "price_input.h"
#include "resolution_commands.h"
#include "resolution_store.h"
#include "wait_cursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;
using kv::widgets::BookCombo;
using kv::widgets::DateEdit;
using registration::DocumentValues;
using registration::StoredDocument;

const QString RegistrationCard::kNotAvailable = QStringLiteral("Эта функция пока недоступна.");

namespace {

const QString kAlreadyOpen = QStringLiteral("Окно регистрации нового документа уже открыто!");
const QString kNotFoundInRegistr = QStringLiteral("Внимание!!! ошибка нахождения записи из БД Registr");
const QString kOutgoingNotFound = QStringLiteral("Внимание! Исходящий документ не найден!");

// Whether a manager approved the outgoing document (it has an approval date); one the
// secretary registered at once has none.
bool approvedByManager(int id)
{
    DataModule *dm = DataModule::instance();
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT DAT_UTVERGDEN FROM ISXOD WHERE ID_REG = :ID"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute(dm->readTr());
        const bool approved = st.fetch() && !st.isNull(0);
        st.close();
        return approved;
    });
}
const QString kIncoming = QStringLiteral("Входящий");
const QString kOutgoing = QStringLiteral("Исходящий");

// Column widths of the stored text (REGISTR, VXOD, ISXOD).
constexpr int kCaseNumberLength = 50, kSummaryLength = 512, kAddresseeLength = 256, kSenderNumberLength = 50,
              kNoteLength = 2048, kResolutionLength = 1024, kBlankNumberLength = 20, kLinkedNumberLength = 20;

enum Book { CorrespondenceKinds, DocumentKinds, Employees };

QLineEdit *lineEdit(int maxLength, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

QSpinBox *sheetCount(QWidget *parent)
{
    auto *s = new QSpinBox(parent);
    s->setRange(0, 99999);
    return s;
}

// An editor with a button on its right.
QWidget *withButton(QWidget *editor, QToolButton *button, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(editor, 1);
    row->addWidget(button);
    return box;
}

QToolButton *toolButton(const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// The case number: typed, or chosen from the nomenclature of cases with "...".
QWidget *caseNumberEditor(QLineEdit *edit, QWidget *parent)
{
    QToolButton *choose = toolButton(QStringLiteral("..."), QStringLiteral("Выбрать из номенклатуры дел"), parent);
    choose->setObjectName(QStringLiteral("chooseCaseNumber"));
    QObject::connect(choose, &QToolButton::clicked, edit, [edit] {
        try {
            const std::optional<QString> path = books::chooseNomenclaturePath(edit->window());
            if (!path || path->isEmpty())
                return;
            // Never cut: a number longer than the field takes is refused.
            if (path->size() > edit->maxLength()) {
                kv::platform::Messages::warning(QStringLiteral("Номер дела \"%1\" длиннее %2 знаков и не помещается в поле.")
                                                    .arg(*path)
                                                    .arg(edit->maxLength()));
                return;
            }
            edit->setText(*path);
            edit->setFocus();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
    return withButton(edit, choose, parent);
}

// The line "Снял с контроля - " with its name: only on a document removed from control.
void showFormRow(QWidget *field, bool on)
{
    field->setVisible(on);
    if (auto *form = field->parentWidget() ? qobject_cast<QFormLayout *>(field->parentWidget()->layout()) : nullptr)
        if (QWidget *caption = form->labelForField(field))
            caption->setVisible(on);
}

// A side list of sections over a stack of panels.
QWidget *sidePages(QListWidget *&sections, QStackedWidget *&panels, const QStringList &items,
                   const QList<QWidget *> &contents, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *row = new QHBoxLayout(page);
    sections = new QListWidget(page);
    sections->addItems(items);
    // As wide as its longest section name: every name is read whole.
    sections->setFixedWidth(std::max(250, sections->sizeHintForColumn(0) + 2 * sections->frameWidth() + 8));
    panels = new QStackedWidget(page);
    for (QWidget *w : contents)
        panels->addWidget(w);
    row->addWidget(sections);
    row->addWidget(panels, 1);
    QObject::connect(sections, &QListWidget::currentRowChanged, panels, &QStackedWidget::setCurrentIndex);
    sections->setCurrentRow(0);
    return page;
}

// The name of a book entry by key: from the book's shared dataset, else from its table.
QString nameOf(Dataset *ds, const QString &table, const QString &column, const QVariant &id)
{
    if (id.isNull())
        return {};
    if (ds && ds->isActive())
        for (int row = 0; row < ds->recordCount(); ++row)
            if (ds->value(row, QStringLiteral("ID")) == id)
                return ds->value(row, column).toString();
    DataModule *dm = DataModule::instance();
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                                         QStringLiteral(" WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute(dm->readTr());
        const QString name = st.fetch() ? st.value(0).toString() : QString();
        st.close();
        return name;
    });
}

void selectName(BookCombo *combo, const QString &name)
{
    if (name.isEmpty()) {
        combo->setText(QString());
        return;
    }
    const QStringList items = combo->items();
    for (const QString &item : items)
        if (item.compare(name, Qt::CaseInsensitive) == 0) {
            combo->setText(item);
            return;
        }
    combo->setText(QString());
}

QString dateText(const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy")); }

QString priceText(const QVariant &v)
{
    if (v.isNull())
        return {};
    QString t = QString::number(v.toDouble(), 'f', 2);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t.replace(u'.', kv::widgets::decimalSeparator());
}

// A text the database cannot hold stops the save before any call.
void checkText(const QString &label, const QString &text, int maxLength)
{
    try {
        kv::data::checkStoredText(label, text, maxLength);
    } catch (const kv::fb::Error &e) {
        throw kv::fb::Error::client(e.message() + QStringLiteral(" Документ не сохранен."));
    }
}

// The key of a chosen name; a name that matches nothing warns and gives null.
QVariant keyOf(const QString &table, const QString &column, const QString &name, const QString &notFound)
{
    if (name.trimmed().isEmpty())
        return {};
    const QVariant key = books::keyByName(table, column, name);
    if (key.isNull())
        Messages::warning(notFound);
    return key;
}

QVariant textOrNull(const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); }

} // namespace

RegistrationCard::RegistrationCard(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild)
{
    setObjectName(QStringLiteral("RegistrationCard"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setStorageSection(QStringLiteral("RegistrationCard"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    buildToolbar();
    layout->addWidget(m_toolBar);
    m_pages = new QTabWidget(this);
    m_pages->setDocumentMode(true);
    layout->addWidget(m_pages, 1);
    buildFirstPage();
    buildIncomingPage();
    buildOutgoingPage();
    registration::limitCardTexts(*this);
    registration::installAddresseePicker(this);
    resize(860, 560);

    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f2, &QShortcut::activated, this, [this] {
        if (!m_save->isVisible() || !m_save->isEnabled())
            return;
        // The value being typed is taken as it stands, as a click on the button would.
        auto *typedDate = qobject_cast<DateEdit *>(QApplication::focusWidget());
        if (QWidget *button = m_toolBar->widgetForAction(m_save))
            button->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // A date field that refused what was typed in it takes the focus back: nothing is saved.
        if (typedDate && typedDate->hasFocus())
            return;
        m_save->trigger();
    });
    // Ctrl+1/2/3 turn the card's pages while the focus is in the card, not from other windows.
    for (int page = 1; page <= 3; ++page) {
        auto *key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + page)), this, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
        connect(key, &QShortcut::activated, this, [this, page] { switchPage(page); });
    }
    finishCreation();
    // A first opening without a stored layout gets room for the side lists.
    if (QMdiSubWindow *sub = subWindow(); sub && sub->width() < 700)
        sub->resize(900, 620);
}

RegistrationCard::~RegistrationCard() = default;

void RegistrationCard::buildToolbar()
{
    m_toolBar = new QToolBar(this);
    m_save = m_toolBar->addAction(QStringLiteral("Сохранить"));
    m_save->setToolTip(QStringLiteral("Сохранить (F2)"));
    m_cancel = m_toolBar->addAction(QStringLiteral("Отмена"));
    m_cancel->setToolTip(QStringLiteral("Отмена действий"));
    m_acquaint = m_toolBar->addAction(QStringLiteral("С документом ознакомился"));
    m_acquaint->setToolTip(QStringLiteral("Нажмите на кнопку, если вы действительно ознакомились с документом"));
    m_resolve = m_toolBar->addAction(QStringLiteral("Наложить резолюцию"));
    m_sendForApproval = m_toolBar->addAction(QStringLiteral("На утверждение"));
    m_approve = m_toolBar->addAction(QStringLiteral("Утвердить"));
    m_reject = m_toolBar->addAction(QStringLiteral("Отклонить"));
    m_registerOutgoing = m_toolBar->addAction(QStringLiteral("Присвоить рег. номер"));
    m_printMenu = new QMenu(this);
    for (const kv::windows::DocumentFormCommand &c : kv::windows::documentFormCommands())
        connect(m_printMenu->addAction(c.title), &QAction::triggered, this,
                [this, form = c.form] { kv::windows::printDocumentForm(form, m_documentKey, this); });
    m_printForms = m_toolBar->addAction(QStringLiteral("Печатные формы документа"));
    m_printForms->setMenu(m_printMenu);
    if (auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(m_printForms)))
        b->setPopupMode(QToolButton::InstantPopup);
    // The commands of acquaintance, resolutions and approval are wired by their own windows.
    m_acquaint->setVisible(false);
    m_resolve->setVisible(false);
    connect(m_resolve, &QAction::triggered, this, [this] { registration::layResolution(*this); });
    for (QAction *a : {m_sendForApproval, m_approve, m_reject, m_registerOutgoing})
        a->setVisible(false);
    registration::attachApprovalCommands(this);
    m_printForms->setVisible(false);
    m_history = m_toolBar->addAction(QStringLiteral("История изменений"));
    m_history->setVisible(false);
    connect(m_history, &QAction::triggered, this, [this] {
        if (m_documentKey > 0 && documentHistoryOpener) {
            try {
                documentHistoryOpener(m_documentKey);
            } catch (const std::exception &e) {
                DataModule::showError(e);
            }
        }
    });
    disconnect(m_acquaint, &QAction::triggered, this, nullptr);
    connect(m_acquaint, &QAction::triggered, this, &RegistrationCard::confirmAcquaintance);
    connect(m_save, &QAction::triggered, this, &RegistrationCard::saveAndClose);
    // A numbered answer to a control offers the removal of the answered document.
    connect(this, &RegistrationCard::removalFromControlDue, this, [this](int outgoingKey) {
        try {
            offerRemoval(true, outgoingKey, m_outgoingNumber->text());
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    });
    connect(m_cancel, &QAction::triggered, this, &RegistrationCard::cancel);
}

void RegistrationCard::buildFirstPage()
{
    auto *page = new QWidget(m_pages);
    auto *form = new QFormLayout(page);
    m_correspondenceKind = new BookCombo(page);
    m_documentClass = new QComboBox(page);
    m_documentClass->addItems({kIncoming, kOutgoing});
    m_documentClass->setCurrentIndex(-1);
    m_documentKind = new BookCombo(page);
    m_documentDate = new DateEdit(page);
    m_goOn = new QPushButton(QStringLiteral("Далее..."), page);
    m_goOn->setEnabled(false);
    form->addRow(QStringLiteral("Вид корреспонденции"), m_correspondenceKind);
    form->addRow(QStringLiteral("Классификация корреспонденции"), m_documentClass);
    form->addRow(QStringLiteral("Вид документа"), m_documentKind);
    form->addRow(QStringLiteral("Дата поступления/отправления"), m_documentDate);
    form->addRow(QString(), m_goOn);
    m_pages->addTab(page, QStringLiteral("Сведения для регистрации"));
    connect(m_correspondenceKind, &BookCombo::bookRequested, this, [this] { choose(m_correspondenceKind, CorrespondenceKinds); });
    connect(m_documentKind, &BookCombo::bookRequested, this, [this] { choose(m_documentKind, DocumentKinds); });
    connect(m_goOn, &QPushButton::clicked, this, &RegistrationCard::goOn);
}

void RegistrationCard::buildIncomingPage()
{
    // 0: the document
    auto *about = new QGroupBox(QStringLiteral("Регистрационная информация документа"));
    auto *form = new QFormLayout(about);
    m_senderNumber = lineEdit(kSenderNumberLength, about);
    m_senderDate = new DateEdit(about);
    m_findDuplicates = toolButton(QStringLiteral("?"), QStringLiteral("Найти документы с тем же исходящим номером и датой"), about);
    m_incomingNumber = new QLineEdit(about);
    m_incomingNumber->setReadOnly(true);
    m_incomingNumber->setEnabled(false);
    m_incomingCaseNumber = lineEdit(kCaseNumberLength, about);
    m_sheets = sheetCount(about);
    m_appendixSheets = sheetCount(about);
    m_summary = lineEdit(kSummaryLength, about);
    m_addressee = lineEdit(kAddresseeLength, about);
    m_chooseAddressee = toolButton(QStringLiteral("..."), QStringLiteral("Выбрать из справочника"), about);
    m_primaryDocument = new QLineEdit(about);
    m_primaryDocument->setReadOnly(true);
    m_primaryDocumentLabel = new QLabel(about);
    form->addRow(QStringLiteral("Исходящий номер док-та"), m_senderNumber);
    form->addRow(QStringLiteral("Дата создания документа"), withButton(m_senderDate, m_findDuplicates, about));
    form->addRow(QStringLiteral("Регистрационный номер"), m_incomingNumber);
    form->addRow(QStringLiteral("Номер дела в номенклатуре"), caseNumberEditor(m_incomingCaseNumber, about));
    form->addRow(QStringLiteral("Кол-во листов"), m_sheets);
    form->addRow(QStringLiteral("Кол-во листов приложений"), m_appendixSheets);
    form->addRow(QStringLiteral("Наименование документа"), m_summary);
    form->addRow(QStringLiteral("Адресат"), withButton(m_addressee, m_chooseAddressee, about));
    form->addRow(QStringLiteral("(ID первичного документа)"), registration::primaryDocumentEditor(this, m_primaryDocument, about));
    form->addRow(QStringLiteral("Направлено повторно или взамен - "), m_primaryDocumentLabel);

    // 1: the resolution
    auto *resolution = new QGroupBox(QStringLiteral("Наложение резолюции"));
    auto *rform = new QFormLayout(resolution);
    m_resolutionAuthor = new BookCombo(resolution);
    m_passedForResolution = new DateEdit(resolution);
    m_resolution = lineEdit(kResolutionLength, resolution);
    m_resolutionDate = new DateEdit(resolution);
    rform->addRow(QStringLiteral("Автор резолюции"), m_resolutionAuthor);
    rform->addRow(QStringLiteral("Дата передачи документа на резолюцию"), m_passedForResolution);
    rform->addRow(QStringLiteral("Текст резолюции"), registration::resolutionTextRow(this));
    rform->addRow(QStringLiteral("Дата резолюции"), m_resolutionDate);

    // 2: control dates
    auto *control = new QWidget;
    auto *cl = new QVBoxLayout(control);
    auto *mainControl = new QGroupBox(QStringLiteral("Основной срок контроля"), control);
    auto *mform = new QFormLayout(mainControl);
    m_controlDate = new DateEdit(mainControl);
    m_clearControlDate = toolButton(QStringLiteral("×"), QStringLiteral("Очистить"), mainControl);
    m_cancelRemoval = new QPushButton(QStringLiteral("Отмена снятия с контроля"), mainControl);
    m_cancelRemoval->setVisible(false);
    mform->addRow(QStringLiteral("Дата основного контроля документа"), withButton(m_controlDate, m_clearControlDate, mainControl));
    mform->addRow(QString(), m_cancelRemoval);
    cl->addWidget(mainControl);
    m_controlDatesPanel = new QGroupBox(QStringLiteral("Дополнительные сроки контроля"), control);
    m_controlDatesPanel->setObjectName(QStringLiteral("controlDatesPanel"));
    cl->addWidget(m_controlDatesPanel, 1);
    auto *execution = new QGroupBox(QStringLiteral("Информация об исполнении"), control);
    auto *eform = new QFormLayout(execution);
    m_executionPanel = new ExecutionPanel(execution);
    eform->addRow(m_executionPanel);
    m_removedBy = new QLabel(execution);
    eform->addRow(QStringLiteral("Снял с контроля - "), m_removedBy);
    showFormRow(m_removedBy, false);
    cl->addWidget(execution);

    m_incomingNote = new QPlainTextEdit;
    auto *notePanel = new QGroupBox(QStringLiteral("Дополнительная информация"));
    (new QVBoxLayout(notePanel))->addWidget(m_incomingNote);

    // The movement log is embedded when its section is first shown.
    m_movementPanel = new QWidget;
    m_movementPanel->setObjectName(QStringLiteral("movementPanel"));
    // So are the executors, in their group.
    m_executorsPanel = new QGroupBox(QStringLiteral("Исполнители документа"));
    m_executorsPanel->setObjectName(QStringLiteral("executorsPanel"));
    // And the acquaintance list.
    m_acquaintancePanel = new QGroupBox(QStringLiteral("Контроль за исполнением"));

    m_incomingCopiesPanel = copiesPanel();
    QWidget *page = sidePages(m_incomingSections, m_incomingPanels,
                              {QStringLiteral("Сведения о входящем документе"), QStringLiteral("Резолюция"),
                               QStringLiteral("Сроки контроля исполнения"), QStringLiteral("Контроль за исполнением"),
                               QStringLiteral("Исполнители"), QStringLiteral("Сведения о движении документа"),
                               QStringLiteral("Дополнительная информация"), QStringLiteral("Электронные копии документа")},
                              {about, resolution, control, m_acquaintancePanel,
                               m_executorsPanel, m_movementPanel, notePanel, m_incomingCopiesPanel},
                              m_pages);
    m_pages->addTab(page, kIncoming);
    m_pages->setTabVisible(1, false);

    connect(m_incomingPanels, &QStackedWidget::currentChanged, this, [this] {
        if (m_incomingPanels->currentWidget() == m_movementPanel)
            showMovementLog();
        else if (m_incomingPanels->currentWidget() == m_executorsPanel)
            showExecutors();
        else if (m_incomingPanels->currentWidget() == m_controlDatesPanel->parentWidget())
            showControlDates();
        else if (m_incomingPanels->currentWidget() == m_incomingCopiesPanel)
            showCopies(m_incomingCopiesPanel);
        else if (m_incomingPanels->currentWidget() == m_acquaintancePanel)
            showAcquaintance();
    });
    connect(m_findDuplicates, &QToolButton::pressed, this, &RegistrationCard::checkDuplicates);
    connect(m_chooseAddressee, &QToolButton::clicked, this, [this] { chooseAddressee(m_addressee); });
    connect(m_resolutionAuthor, &BookCombo::bookRequested, this, [this] { choose(m_resolutionAuthor, Employees); });
    connect(m_clearControlDate, &QToolButton::clicked, m_controlDate, &DateEdit::clearValue);
    connect(m_cancelRemoval, &QPushButton::clicked, this, [this] {
        if (registration::cancelRemovalFromCard(m_documentKey))
            saveAndClose();
    });
    connect(m_controlDate, &DateEdit::dateChanged, this, [this] { m_executionPanel->setControlDate(m_controlDate->value()); });
    // A resolution author given without a date of passing gets today; none clears it.
    connect(m_resolutionAuthor->combo(), &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            m_passedForResolution->clearValue();
        else if (m_passedForResolution->isEmpty())
            m_passedForResolution->setValue(QDate::currentDate());
    });
}

void RegistrationCard::buildOutgoingPage()
{
    auto *about = new QGroupBox(QStringLiteral("Регистрационная информация документа"));
    auto *form = new QFormLayout(about);
    m_outgoingNumber = new QLineEdit(about);
    m_outgoingNumber->setReadOnly(true);
    m_outgoingNumber->setToolTip(QStringLiteral("присваивается автоматически"));
    m_outgoingCaseNumber = lineEdit(kCaseNumberLength, about);
    m_blankNumber = lineEdit(kBlankNumberLength, about);
    m_blankNumber->setToolTip(QStringLiteral("Для документов с бланками строгой отчетности"));
    m_outgoingSheets = sheetCount(about);
    m_outgoingAppendixSheets = sheetCount(about);
    m_outgoingSummary = lineEdit(kSummaryLength, about);
    m_recipient = lineEdit(kAddresseeLength, about);
    m_chooseRecipient = toolButton(QStringLiteral("..."), QStringLiteral("Выбрать из справочника"), about);
    form->addRow(QStringLiteral("Регистрационный номер"), m_outgoingNumber);
    form->addRow(QStringLiteral("Номер дела по номенклатуре"), caseNumberEditor(m_outgoingCaseNumber, about));
    form->addRow(QStringLiteral("Регистрационный номер бланка:"), m_blankNumber);
    form->addRow(QStringLiteral("Кол-во листов"), m_outgoingSheets);
    form->addRow(QStringLiteral("Кол-во листов приложений"), m_outgoingAppendixSheets);
    form->addRow(QStringLiteral("Наименование документа"), m_outgoingSummary);
    form->addRow(QStringLiteral("Получатель (Адресат)"), withButton(m_recipient, m_chooseRecipient, about));
    form->addRow(new ExtraAddresseesWindow(this, about));

    auto *approval = new QGroupBox(QStringLiteral("Утверждение документа"));
    auto *aform = new QFormLayout(approval);
    m_approver = new BookCombo(approval);
    m_author = new BookCombo(approval);
    aform->addRow(QStringLiteral("ФИО руководителя для утверждения документа"), m_approver);
    aform->addRow(QStringLiteral("ФИО исполнителя (автор документа)"), m_author);

    auto *linked = new QGroupBox(QStringLiteral("Входящий документ-основание для снятия с контроля"));
    auto *lform = new QFormLayout(linked);
    m_linkedIncomingNumber = lineEdit(kLinkedNumberLength, linked);
    m_linkedIncomingNumber->setReadOnly(true);
    m_controlInfo = new QLabel(linked);
    m_executionState = new QLabel(linked);
    lform->addRow(QStringLiteral("Регистрационный номер входящего документа"),
                  registration::linkedIncomingEditor(this, m_linkedIncomingNumber, linked));
    auto *stateRow = new QWidget(linked);
    auto *sl = new QHBoxLayout(stateRow);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(5);
    sl->addWidget(m_controlInfo);
    sl->addWidget(m_executionState);
    sl->addStretch(1);
    lform->addRow(stateRow);

    m_outgoingNote = new QPlainTextEdit;
    auto *notePanel = new QGroupBox(QStringLiteral("Дополнительная информация"));
    (new QVBoxLayout(notePanel))->addWidget(m_outgoingNote);

    auto *postage = new QGroupBox(QStringLiteral("Затраты на отправку документа почтой"));
    auto *pform = new QFormLayout(postage);
    m_envelopePrice = new QLineEdit(postage);
    m_stampPrice = new QLineEdit(postage);
    m_noticeCardPrice = new QLineEdit(postage);
    for (QLineEdit *e : {m_envelopePrice, m_stampPrice, m_noticeCardPrice})
        kv::widgets::installPriceRules(e);
    m_stampPriceButton = toolButton(QStringLiteral("..."), QStringLiteral("Выбрать марки из справочника"), postage);
    connect(m_stampPriceButton, &QToolButton::clicked, this, &RegistrationCard::chooseStampPrice);
    pform->addRow(QStringLiteral("Цена конверта"), m_envelopePrice);
    pform->addRow(QStringLiteral("Цена марки"), withButton(m_stampPrice, m_stampPriceButton, postage));
    pform->addRow(QStringLiteral("Цена карточки уведомления"), m_noticeCardPrice);

    m_outgoingCopiesPanel = copiesPanel();
    QWidget *page = sidePages(m_outgoingSections, m_outgoingPanels,
                              {QStringLiteral("Сведения об исходящем документе"), QStringLiteral("Утверждение документа"),
                               QStringLiteral("Входящий документ для снятия с контроля"),
                               QStringLiteral("Дополнительная информация"), QStringLiteral("Почтовые расходы"),
                               QStringLiteral("Электронные копии документа")},
                              {about, approval, linked, notePanel, postage, m_outgoingCopiesPanel},
                              m_pages);
    connect(m_outgoingPanels, &QStackedWidget::currentChanged, this, [this] {
        if (m_outgoingPanels->currentWidget() == m_outgoingCopiesPanel)
            showCopies(m_outgoingCopiesPanel);
    });
    m_pages->addTab(page, kOutgoing);
    m_pages->setTabVisible(2, false);

    connect(m_chooseRecipient, &QToolButton::clicked, this, [this] { chooseAddressee(m_recipient); });
    connect(m_approver, &BookCombo::bookRequested, this, [this] { choose(m_approver, Employees); });
    connect(m_author, &BookCombo::bookRequested, this, [this] { choose(m_author, Employees); });
}

void RegistrationCard::showEvent(QShowEvent *event)
{
    WindowBase::showEvent(event);
}

// ---------------------------------------------------------------------------
// drop-downs and pickers

void RegistrationCard::refillDropDowns()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return;
    dm->guarded([&] {
        m_correspondenceKind->setItems(books::columnValues(dm->dsVid_post, QStringLiteral("NAIM")));
        m_documentKind->setItems(books::columnValues(dm->dsVid_Doc, QStringLiteral("NAIM")));
        const QStringList employees = books::columnValues(dm->dsSp_Ispoln, QStringLiteral("FIO"));
        for (BookCombo *c : {m_resolutionAuthor, m_approver, m_author})
            c->setItems(employees);
    });
}

void RegistrationCard::choose(BookCombo *combo, int book)
{
    try {
        std::optional<QString> chosen;
        if (book == CorrespondenceKinds)
            chosen = books::chooseName(correspondenceKindsBookSlot, this, QStringLiteral("NAIM"));
        else if (book == DocumentKinds)
            chosen = books::chooseName(documentKindsBookSlot, this, QStringLiteral("NAIM"));
        else
            chosen = books::chooseName(employeesBookSlot, this, QStringLiteral("FIO"));
        if (!chosen)
            return;
        refillDropDowns();
        combo->setText(*chosen);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void RegistrationCard::chooseAddressee(QLineEdit *editor)
{
    try {
        if (const std::optional<QString> chosen = books::chooseName(addresseesBookSlot, this, QStringLiteral("ADR")))
            editor->setText(*chosen);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

// ---------------------------------------------------------------------------
// modes and loading

void RegistrationCard::clearEditors()
{
    for (BookCombo *c : {m_correspondenceKind, m_documentKind, m_resolutionAuthor, m_approver, m_author})
        c->setText(QString());
    m_documentClass->setCurrentIndex(-1);
    for (DateEdit *d : {m_documentDate, m_senderDate, m_passedForResolution, m_resolutionDate, m_controlDate})
        d->clearValue();
    for (QLineEdit *e : {m_senderNumber, m_incomingNumber, m_incomingCaseNumber, m_summary, m_addressee,
                         m_primaryDocument, m_resolution, m_outgoingNumber, m_outgoingCaseNumber, m_blankNumber,
                         m_outgoingSummary, m_recipient, m_linkedIncomingNumber, m_envelopePrice, m_stampPrice,
                         m_noticeCardPrice})
        e->clear();
    for (QSpinBox *s : {m_sheets, m_appendixSheets, m_outgoingSheets, m_outgoingAppendixSheets})
        s->setValue(0);
    m_incomingNote->clear();
    m_outgoingNote->clear();
    for (QLabel *l : {m_primaryDocumentLabel, m_removedBy, m_controlInfo, m_executionState})
        l->clear();
    showFormRow(m_removedBy, false);
    m_cancelRemoval->setVisible(false);
    m_controlDate->setEnabled(true);
    m_author->setEnabled(true);
    m_approver->setEnabled(true);
    m_outgoingSummary->setReadOnly(false);
    m_recipient->setReadOnly(false);
}

void RegistrationCard::setDetailsTab(int kind)
{
    m_pages->setTabVisible(1, kind == 0);
    m_pages->setTabVisible(2, kind == 1);
    if (!m_pages->isTabVisible(m_pages->currentIndex()))
        m_pages->setCurrentIndex(0);
}

void RegistrationCard::prepareNew()
{
    clearEditors();
    m_extras.reset();
    m_inserted = true;
    m_edited = false;
    m_documentKey = 0;
    m_save->setEnabled(true);
    m_save->setVisible(true);
    m_cancel->setVisible(true);
    m_registerOutgoing->setVisible(false);
    m_resolve->setVisible(false);
    m_acquaint->setVisible(false);
    m_history->setVisible(false);
    for (QAction *a : {m_sendForApproval, m_approve, m_reject, m_registerOutgoing})
        a->setVisible(false);
    for (QWidget *w : std::initializer_list<QWidget *>{m_correspondenceKind, m_documentClass, m_documentKind,
                                                       m_documentDate, m_goOn})
        w->setEnabled(true);
    setDetailsTab(-1);
    m_pages->setCurrentIndex(0);
    m_documentDate->setValue(QDate::currentDate());
    m_passedForResolution->setValue(QDate::currentDate());
    followMovementLog();
    m_correspondenceKind->combo()->setFocus();
}

void RegistrationCard::prepareNew(const registration::NewDocumentFill &fill)
{
    prepareNew();
    m_documentClass->setCurrentIndex(fill.kind);
    if (!fill.correspondenceKind.isEmpty())
        m_correspondenceKind->setText(fill.correspondenceKind);
    if (fill.documentDate.isValid())
        m_documentDate->setValue(fill.documentDate);
    if (fill.kind == 0) {
        if (fill.senderDate.isValid())
            m_senderDate->setValue(fill.senderDate);
        m_addressee->setText(fill.addressee);
        m_summary->setText(fill.summary);
        m_incomingNote->setPlainText(fill.note);
    } else {
        m_recipient->setText(fill.addressee);
        m_outgoingSummary->setText(fill.summary);
        m_outgoingNote->setPlainText(fill.note);
    }
    m_extras = fill.extras;
}

bool RegistrationCard::loadDocument(int id)
{
    m_extras.reset();
    const std::optional<StoredDocument> d = registration::readDocument(id);
    {
        const DataModule *dm = DataModule::instance();
        m_history->setVisible(d && documentHistoryOpener && dm && DataModule::isAdministratorRole(dm->roleName));
    }
    // The resolution author of an incoming document lays its resolution from the card.
    m_resolve->setVisible(d && registration::mayLayResolution(*d));
    if (!d) {
        // The document is gone: nothing of another document stays on screen, nothing can be saved.
        clearEditors();
        m_documentKey = 0;
        m_edited = false;
        m_inserted = false;
        m_save->setEnabled(false);
        m_acquaint->setVisible(false);
        setDetailsTab(-1);
        followMovementLog();
        return false;
    }
    m_documentKey = d->id;
    // Whoever opens the document, its reader is offered the confirmation while it is due.
    m_acquaint->setVisible(registration::awaitsAcquaintance(d->id, DataModule::instance()->userEmployeeId));
    m_edited = true;
    m_inserted = false;
    m_save->setEnabled(true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_correspondenceKind, m_documentClass, m_documentKind,
                                                       m_documentDate, m_goOn})
        w->setEnabled(true);
    setDetailsTab(d->kind);
    if (d->kind == 1 && d->author.isNull() && d->linkedIncomingNumber.isEmpty() && d->approval.isNull() &&
        d->blankNumber.isEmpty() && d->envelopePrice.isNull()) {
        // An outgoing document without its ISXOD row shows what REGISTR holds.
        const bool hasRow = DataModule::instance()->guarded([&] {
            kv::fb::Statement st(DataModule::instance()->db, QStringLiteral("SELECT 1 FROM ISXOD WHERE ID_REG = :ID"));
            st.setParam(QStringLiteral("ID"), id);
            st.execute(DataModule::instance()->readTr());
            const bool found = st.fetch();
            st.close();
            return found;
        });
        if (!hasRow)
            Messages::warning(kOutgoingNotFound);
    }
    showDocument(*d);
    registration::followOutgoingDocument(this, *d);
    followMovementLog();
    m_correspondenceKind->combo()->setFocus();
    return true;
}

void RegistrationCard::followDocument(int id)
{
    try {
        loadDocument(id);
    } catch (const std::exception &e) {
        clearEditors();
        m_documentKey = 0;
        m_edited = false;
        m_save->setEnabled(false);
        DataModule::showError(e);
    }
}

void RegistrationCard::showDocument(const StoredDocument &d)
{
    DataModule *dm = DataModule::instance();
    clearEditors();
    selectName(m_correspondenceKind, nameOf(dm->dsVid_post, QStringLiteral("VID_POST"), QStringLiteral("NAIM"), d.correspondence));
    selectName(m_documentKind, nameOf(dm->dsVid_Doc, QStringLiteral("VID_DOC"), QStringLiteral("NAIM"), d.documentKind));
    m_documentClass->setCurrentIndex(d.kind);
    m_documentClass->setEnabled(false); // the kind of a stored document stays
    m_documentDate->setValue(d.documentDate);
    const QString number = d.number.isNull() ? QString() : QString::number(d.number.toInt());
    const QString responsible =
        nameOf(dm->dsSp_Ispoln, QStringLiteral("SP_ISPOLN"), QStringLiteral("FIO"), d.responsible);
    if (d.kind == 0) {
        m_incomingNumber->setText(number);
        m_incomingCaseNumber->setText(d.caseNumber);
        m_senderNumber->setText(d.senderNumber);
        m_senderDate->setValue(d.senderDate);
        m_summary->setText(d.summary);
        m_addressee->setText(d.addressee);
        selectName(m_resolutionAuthor, responsible);
        m_resolution->setText(d.resolution);
        m_resolutionDate->setValue(d.resolutionDate);
        m_passedForResolution->setValue(d.passedForResolution);
        m_controlDate->setValue(d.controlDate);
        m_sheets->setValue(d.sheets);
        m_appendixSheets->setValue(d.appendixSheets);
        m_primaryDocument->setText(d.parentRegistration.isNull() ? QString() : d.parentRegistration.toString());
        m_incomingNote->setPlainText(d.note);
        m_executionPanel->showDocument(m_documentKey);
        m_executionPanel->setControlDate(d.controlDate);
        if (d.removedFromControl.isValid()) {
            m_cancelRemoval->setVisible(true);
            m_controlDate->setEnabled(false);
            dm->qIspoln_Sn_Kontr->setParam(QStringLiteral("ID"), d.incomingId);
            dm->qIspoln_Sn_Kontr->exec();
            const QString who = dm->qIspoln_Sn_Kontr->value(QStringLiteral("FIO")).toString();
            const QString department = dm->qIspoln_Sn_Kontr->value(QStringLiteral("NAIM_PODRAZDELEN")).toString();
            m_removedBy->setText(department.isEmpty() ? who : who + QStringLiteral(" (") + department + u')');
            showFormRow(m_removedBy, true);
        }
        if (!d.parentRegistration.isNull()) {
            dm->qFind_NDOC_DAT_DOC->setParam(QStringLiteral("P_ID"), d.parentRegistration);
            dm->qFind_NDOC_DAT_DOC->exec();
            if (!dm->qFind_NDOC_DAT_DOC->isEmpty())
                m_primaryDocumentLabel->setText(QStringLiteral("Рег. №") +
                                                dm->qFind_NDOC_DAT_DOC->value(QStringLiteral("NDOC")).toString() +
                                                QStringLiteral(" от ") +
                                                dateText(dm->qFind_NDOC_DAT_DOC->value(QStringLiteral("DAT_DOC"))));
        }
    } else {
        m_outgoingNumber->setText(number);
        m_outgoingCaseNumber->setText(d.caseNumber);
        m_linkedIncomingNumber->setText(d.linkedIncomingNumber);
        m_outgoingSummary->setText(d.summary);
        m_recipient->setText(d.addressee);
        selectName(m_approver, responsible);
        selectName(m_author, nameOf(dm->dsSp_Ispoln, QStringLiteral("SP_ISPOLN"), QStringLiteral("FIO"), d.author));
        // Sent for approval, its author, approver and content are fixed until it is
        // returned to its author; one the secretary registered at once stays his. The
        // server holds the same (EDIT_ISXOD), and only the administrator corrects them.
        bool fixed = false;
        if (!DataModule::isAdministratorRole(dm->roleName)) {
            const bool secretary = dm->roleName.compare(QLatin1String("Secretar"), Qt::CaseInsensitive) == 0;
            const int state = d.approval.isNull() ? -1 : d.approval.toInt();
            if (state == 0)
                fixed = true;
            else if (state == 1 || !d.number.isNull())
                fixed = !secretary || approvedByManager(d.id);
        }
        m_author->setEnabled(!fixed);
        m_approver->setEnabled(!fixed);
        m_documentDate->setEnabled(!fixed);
        m_outgoingSummary->setReadOnly(fixed);
        m_recipient->setReadOnly(fixed);
        m_envelopePrice->setText(priceText(d.envelopePrice));
        m_stampPrice->setText(priceText(d.stampPrice));
        m_noticeCardPrice->setText(priceText(d.noticeCardPrice));
        m_outgoingSheets->setValue(d.sheets);
        m_outgoingAppendixSheets->setValue(d.appendixSheets);
        m_outgoingNote->setPlainText(d.note);
        m_blankNumber->setText(d.blankNumber);
        m_linkedIncoming = d.linkedIncoming;
        m_controlKind = d.controlKind;
        m_controlKey = d.controlKey;
        if (!d.controlKind.isNull() && (d.controlKind.toInt() == 0 || d.controlKind.toInt() == 1)) {
            const bool main = d.controlKind.toInt() == 0;
            kv::data::Query &q = main ? *dm->qGet_Vxod_Date_Ispoln : *dm->qGet_Kontrol_Date_Ispoln;
            q.setParam(QStringLiteral("P_ID"), d.controlKey);
            q.exec();
            const QVariant due = q.value(0), removed = q.value(1);
            m_controlInfo->setText((main ? QStringLiteral("Основной контроль (") : QStringLiteral("Дополнительный контроль (")) +
                                   dateText(due) + QStringLiteral(")"));
            const bool open = !due.isNull() && removed.isNull();
            m_executionState->setText(open ? QStringLiteral("не исполнен!") : QStringLiteral("исполнен."));
            m_executionState->setStyleSheet(open ? QStringLiteral("color: red") : QStringLiteral("color: green"));
        }
    }
}

// ---------------------------------------------------------------------------
// saving

DocumentValues RegistrationCard::collectValues(int kind)
{
    const bool incoming = kind == 0;
    // Text the database cannot hold stops the save before anything is looked up or called.
    const QList<std::tuple<QString, QString, int>> texts =
        incoming ? QList<std::tuple<QString, QString, int>>{
                       {QStringLiteral("Исходящий номер док-та"), m_senderNumber->text(), kSenderNumberLength},
                       {QStringLiteral("Номер дела в номенклатуре"), m_incomingCaseNumber->text(), kCaseNumberLength},
                       {QStringLiteral("Наименование документа"), m_summary->text(), kSummaryLength},
                       {QStringLiteral("Адресат"), m_addressee->text(), kAddresseeLength},
                       {QStringLiteral("Текст резолюции"), m_resolution->text(), kResolutionLength},
                       {QStringLiteral("Дополнительная информация"), m_incomingNote->toPlainText(), kNoteLength}}
                 : QList<std::tuple<QString, QString, int>>{
                       {QStringLiteral("Номер дела по номенклатуре"), m_outgoingCaseNumber->text(), kCaseNumberLength},
                       {QStringLiteral("Регистрационный номер бланка:"), m_blankNumber->text(), kBlankNumberLength},
                       {QStringLiteral("Наименование документа"), m_outgoingSummary->text(), kSummaryLength},
                       {QStringLiteral("Получатель (Адресат)"), m_recipient->text(), kAddresseeLength},
                       {QStringLiteral("Дополнительная информация"), m_outgoingNote->toPlainText(), kNoteLength}};
    for (const auto &[label, text, length] : texts)
        checkText(label, text, length);

    DocumentValues v;
    v.kind = kind;
    v.documentDate = m_documentDate->value();
    if (!incoming) {
        v.envelopePrice = kv::widgets::priceValue(m_envelopePrice->text(), QStringLiteral("Цена конверта"));
        v.stampPrice = kv::widgets::priceValue(m_stampPrice->text(), QStringLiteral("Цена марки"));
        v.noticeCardPrice = kv::widgets::priceValue(m_noticeCardPrice->text(), QStringLiteral("Цена карточки уведомления"));
    }
    v.documentKind = keyOf(QStringLiteral("VID_DOC"), QStringLiteral("NAIM"), m_documentKind->text(),
                           QStringLiteral("Внимание! Выбранный вид документа не найден!"));
    v.correspondence = keyOf(QStringLiteral("VID_POST"), QStringLiteral("NAIM"), m_correspondenceKind->text(),
                             QStringLiteral("Внимание! Выбранный вид почты не найден!"));
    const QString employees = QStringLiteral("SP_ISPOLN"), fio = QStringLiteral("FIO");
    const QString responsibleMissing = QStringLiteral("Внимание! Выбранный ответственный не найден!");
    if (incoming) {
        v.caseNumber = textOrNull(m_incomingCaseNumber->text());
        v.responsible = keyOf(employees, fio, m_resolutionAuthor->text(), responsibleMissing);
        v.summary = m_summary->text();
        v.addressee = m_addressee->text();
        v.sheets = m_sheets->value();
        v.appendixSheets = m_appendixSheets->value();
        v.note = m_incomingNote->toPlainText();
        v.senderNumber = m_senderNumber->text();
        v.senderDate = m_senderDate->value();
        v.passedForResolution = m_passedForResolution->value();
        v.controlDate = m_controlDate->value();
        v.resolution = m_resolution->text();
        v.resolutionDate = m_resolutionDate->value();
        if (!m_inserted && !m_primaryDocument->text().trimmed().isEmpty())
            v.parentRegistration = m_primaryDocument->text().trimmed().toInt();
    } else {
        v.caseNumber = textOrNull(m_outgoingCaseNumber->text());
        v.responsible = keyOf(employees, fio, m_approver->text(),
                              m_inserted ? responsibleMissing : QStringLiteral("Внимание! Исполнитель не найден!"));
        v.author = keyOf(employees, fio, m_author->text(),
                         m_inserted ? responsibleMissing
                                    : QStringLiteral("Внимание! Ответственный для утверждения документа не найден!"));
        v.summary = m_outgoingSummary->text();
        v.addressee = m_recipient->text();
        v.sheets = m_outgoingSheets->value();
        v.appendixSheets = m_outgoingAppendixSheets->value();
        v.note = m_outgoingNote->toPlainText();
        v.blankNumber = m_blankNumber->text();
        if (!m_linkedIncomingNumber->text().isEmpty()) {
            v.linkedIncomingNumber = m_linkedIncomingNumber->text();
            v.linkedIncoming = m_linkedIncoming;
            v.controlKind = m_controlKind;
            v.controlKey = m_controlKey;
        }
    }
    return v;
}

bool RegistrationCard::save()
{
    DataModule *dm = DataModule::instance();
    const int kind = m_documentClass->currentIndex();
    const auto warn = [](const QString &text) { Messages::warning(text); };
    // A date still being typed is taken now; one the calendar does not have stops the save.
    for (DateEdit *d : {m_documentDate, m_senderDate, m_passedForResolution, m_resolutionDate, m_controlDate})
        if (!d->commitTyping())
            return false;
    // A main control date set earlier than the registration is stored only when confirmed;
    // on No nothing is written and the card stays as it is.
    if (kind == 0 && (m_inserted || m_controlDate->isEdited() || m_documentDate->isEdited()) &&
        !registration::confirmControlDate(m_controlDate->value(), m_documentDate->value()))
        return false;
    WaitCursor wait;
    if (kind == 1 && m_inserted && m_forApproval)
        return storeForApproval();
    try {
        if (kind >= 0 && m_inserted) {
            const DocumentValues values = collectValues(kind);
            if (m_extras)
                m_extras->checkBeforeRegistration();
            // A failing registration leaves the card as it was and writes nothing else.
            const registration::Registration r = registration::registerDocument(values);
            m_inserted = false;
            m_documentKey = r.id;
            (kind == 0 ? m_incomingNumber : m_outgoingNumber)->setText(QString::number(r.number));
            Messages::information((kind == 0 ? QStringLiteral("Регистрация входящего документа успешна завершена! ")
                                             : QStringLiteral("Регистрация исходящего документа успешна завершена! ")) +
                                  QStringLiteral("Присвоен регистрационный номер № ") + QString::number(r.number));
            emit documentSaved(r.id);
            if (kind == 0)
                registration::writeRegistrationEntries(r.id, values, dm->userEmployeeId, warn);
            else if (!m_linkedIncomingNumber->text().isEmpty())
                offerRemoval(true, r.id, r.number);
            if (const auto extras = std::exchange(m_extras, nullptr)) {
                // Stored right after the registration's commit, in one unit of their own.
                kv::data::UnitOfWork work(*dm);
                extras->store(r.id, work);
                work.commit();
                extras->registered(r.id);
            }
            repositionList(r.id);
        } else if (kind >= 0 && m_edited && m_documentKey > 0) {
            const DocumentValues values = collectValues(kind);
            registration::updateDocument(m_documentKey, values, dm->userEmployeeId, warn);
            emit documentSaved(m_documentKey);
            if (kind == 1 && !m_linkedIncomingNumber->text().isEmpty() && !m_outgoingNumber->text().isEmpty())
                offerRemoval(false, m_documentKey, m_outgoingNumber->text());
            repositionList(m_documentKey);
        }
    } catch (const std::exception &e) {
        endSave();
        DataModule::showError(e);
        return false;
    }
    endSave();
    return true;
}

bool RegistrationCard::storeForApproval()
{
    WaitCursor wait;
    try {
        const int id = registration::storeForApproval(registration::draftOfCard(this));
        m_inserted = false;
        m_forApproval = false;
        m_documentKey = id;
        emit documentSaved(id);
        repositionList(id);
    } catch (const std::exception &e) {
        endSave();
        DataModule::showError(e);
        return false;
    }
    endSave();
    return true;
}

void RegistrationCard::showMovementLog()
{
    if (!m_movementLog)
        m_movementLog = new MovementLog(this, m_movementPanel);
    followMovementLog();
}

void RegistrationCard::showExecutors()
{
    if (!m_executorsWindow)
        m_executorsWindow = new ExecutorsWindow(this, m_executorsPanel);
    if (m_executorsWindow->documentKey() != m_documentKey)
        m_executorsWindow->showDocument(m_documentKey);
    else
        m_executorsWindow->reread();
}

void RegistrationCard::showControlDates()
{
    if (!m_controlDatesWindow)
        m_controlDatesWindow = new ControlDatesWindow(this, m_controlDatesPanel);
    if (m_controlDatesWindow->documentKey() != m_documentKey)
        m_controlDatesWindow->showDocument(m_documentKey);
    else
        m_controlDatesWindow->reread();
}

void RegistrationCard::offerRemoval(bool registration, int outgoingKey, const QVariant &number)
{
    registration::RemovalOffer o;
    o.registration = registration;
    o.incomingDocument = m_linkedIncoming;
    o.incomingNumber = m_linkedIncomingNumber->text();
    o.controlKind = m_controlKind;
    o.controlKey = m_controlKey;
    o.outgoingKey = outgoingKey;
    const QString case_ = m_outgoingCaseNumber->text().trimmed();
    o.outgoingName = case_.isEmpty() ? number.toString() : case_ + QStringLiteral("/") + number.toString();
    o.author = m_author->text();
    registration::offerRemoval(this, o);
}

// Electronic copies: a window embedded in the panel of each page, made when first shown.
QWidget *RegistrationCard::copiesPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("Электронные копии документа"));
    panel->setObjectName(QStringLiteral("copiesPanel"));
    return panel;
}

void RegistrationCard::showCopies(QWidget *panel)
{
    QPointer<CopiesWindow> &window = panel == m_incomingCopiesPanel ? m_incomingCopies : m_outgoingCopies;
    if (!window)
        window = new CopiesWindow(this, panel);
    window->showDocument(m_documentKey);
}

void RegistrationCard::showAcquaintance()
{
    if (!m_acquaintanceWindow)
        m_acquaintanceWindow = new AcquaintanceWindow(this, m_acquaintancePanel);
    if (m_acquaintanceWindow->documentKey() != m_documentKey)
        m_acquaintanceWindow->showDocument(m_documentKey);
    else
        m_acquaintanceWindow->reread();
}

void RegistrationCard::confirmAcquaintance()
{
    const int id = m_documentKey;
    if (id <= 0)
        return;
    try {
        registration::confirmAcquaintance(id, DataModule::instance()->userEmployeeId);
    } catch (const std::exception &e) {
        // Not recorded: the card stays, so that the reader knows and can try again.
        DataModule::showError(e);
        return;
    }
    emit documentSaved(id);
    repositionList(id);
    if (auto *frame = kv::windows::MainFrame::instance(); frame && subWindow())
        frame->closeChildWindow(this);
    else
        close();
}

void RegistrationCard::chooseStampPrice()
{
    if (m_inserted) {
        if (!save() || m_inserted)
            return;
        m_edited = m_documentKey > 0;
    }
    registration::chooseStampPrice(this, m_documentKey, m_stampPrice);
}

void RegistrationCard::followMovementLog()
{
    if (m_controlDatesWindow)
        showControlDates();
    for (CopiesWindow *w : {m_incomingCopies.data(), m_outgoingCopies.data()})
        if (w && w->documentKey() != m_documentKey)
            w->showDocument(m_documentKey);
    if (m_executorsWindow)
        showExecutors();
    if (m_acquaintanceWindow)
        showAcquaintance();
    if (m_movementLog && m_movementLog->documentKey() != m_documentKey)
        m_movementLog->showDocument(m_documentKey);
    else if (m_movementLog)
        m_movementLog->reread();
}

void RegistrationCard::repositionList(int id)
{
    DataModule *dm = DataModule::instance();
    Dataset *list = dm->dsSpisok_all_post;
    if (!list || !list->isActive())
        return;
    list->reopen();
    // Beyond the row limit or outside the list's query the list simply stays where it is;
    // the card keeps its own key.
    list->locate(QStringLiteral("ID"), id);
}

void RegistrationCard::endSave()
{
    m_goOn->setEnabled(false);
    m_documentClass->setEnabled(false);
    followMovementLog();
}

void RegistrationCard::saveAndClose()
{
    if (!save())
        return;
    if (auto *frame = kv::windows::MainFrame::instance(); frame && subWindow())
        frame->closeChildWindow(this);
    else
        close();
}

void RegistrationCard::cancel()
{
    m_pages->setCurrentIndex(0);
    setDetailsTab(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{m_goOn, m_correspondenceKind, m_documentClass, m_documentKind,
                                                       m_documentDate})
        w->setEnabled(false);
    if (auto *frame = kv::windows::MainFrame::instance(); frame && subWindow())
        frame->closeChildWindow(this);
    else
        close();
}

void RegistrationCard::goOn()
{
    const int kind = m_documentClass->currentIndex();
    if (kind < 0)
        return;
    if (m_inserted && !save()) // a new outgoing document for approval is stored without a number
        return;
    if (m_documentKey <= 0)
        return;
    try {
        if (!loadDocument(m_documentKey))
            return;
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    m_goOn->setEnabled(false);
    if (kind == 0) {
        m_printForms->setVisible(true);
        m_pages->setCurrentIndex(1);
        m_incomingSections->setCurrentRow(0);
        m_senderNumber->setFocus();
    } else {
        m_pages->setCurrentIndex(2);
        m_outgoingSections->setCurrentRow(0);
        m_outgoingCaseNumber->setFocus();
    }
}

void RegistrationCard::switchPage(int page)
{
    if (page == 1) {
        m_pages->setCurrentIndex(0);
        m_correspondenceKind->combo()->setFocus();
        return;
    }
    const int kind = m_documentClass->currentIndex();
    if (page == 2 && kind == 0 && m_pages->isTabVisible(1)) {
        m_pages->setCurrentIndex(1);
        m_incomingSections->setCurrentRow(0);
        m_senderNumber->setFocus();
    } else if ((page == 2 || page == 3) && kind == 1 && m_pages->isTabVisible(2)) {
        m_pages->setCurrentIndex(2);
        m_outgoingSections->setCurrentRow(0);
        (page == 2 ? static_cast<QWidget *>(m_outgoingCaseNumber) : m_outgoingSheets)->setFocus();
    } else if (page == 3 && kind == 0 && m_pages->isTabVisible(1)) {
        m_pages->setCurrentIndex(1);
        m_incomingSections->setCurrentRow(0);
        m_sheets->setFocus();
    }
}

void RegistrationCard::checkDuplicates()
{
    try {
        if (m_senderDate->value().isValid())
            m_duplicateDate = m_senderDate->value();
        const QList<int> keys = registration::findSameSenderNumber(m_senderNumber->text(), m_duplicateDate);
        // The document itself is not its own duplicate.
        QList<int> others;
        for (int k : keys)
            if (k != m_documentKey)
                others.append(k);
        if (others.isEmpty())
            return;
        if (Messages::question(QStringLiteral("Внимание! Найдены документы с данными исходящим номером и датой создания.") +
                                   QStringLiteral("\n\rПоказать список?")) != Messages::Answer::Yes)
            return;
        registration::showDuplicateDocuments(others, this);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

// ---------------------------------------------------------------------------
// openers

namespace registration {

RegistrationCard *openCard(QWidget *owner)
{
    if (registrationCardSlot) {
        Messages::warning(kAlreadyOpen);
        return registrationCardSlot.data();
    }
    DataModule *dm = DataModule::instance();
    WaitCursor wait;
    if (dm && !dm->dsSpisok_all_post->isActive()) {
        dm->dsSpisok_all_post->setParam(QStringLiteral("Cnt_Grid"), dm->RecordLimit);
        dm->dsSpisok_all_post->open();
    }
    registrationCardSlot = new RegistrationCard(owner, true);
    RegistrationCard *card = registrationCardSlot.data();
    card->refillDropDowns();
    card->show();
    return card;
}

RegistrationCard *newDocument(QWidget *owner)
{
    RegistrationCard *card = openCard(owner);
    card->m_forApproval = false;
    card->prepareNew();
    return card;
}

RegistrationCard *openDocument(QWidget *owner, int id)
{
    const std::optional<StoredDocument> d = readDocument(id);
    if (!d) {
        Messages::error(kNotFoundInRegistr);
        return nullptr;
    }
    RegistrationCard *card = openCard(owner);
    card->m_printForms->setVisible(true);
    // An outgoing document awaiting its number hides them again (the approval commands).
    card->m_save->setVisible(true);
    card->m_cancel->setVisible(true);
    card->loadDocument(id);
    return card;
}

} // namespace registration

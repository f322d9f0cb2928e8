#include "register_window.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "help_window.h"
#include "platform/messages.h"
#include "report_window.h"
#include "wait_cursor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using kv::data::DataModule;
using kv::data::Dataset;
using kv::data::RegisterKind;
using kv::data::RegisterOptions;
using kv::platform::Messages;
namespace registers = kv::data::registers;

const QString RegisterWindow::kCaption = QStringLiteral("Печать реестров входящих/исходящих документов");
const QString RegisterWindow::kPrintedQuestion =
    QStringLiteral("Реестр напечатан?\nДокументы напечатанного реестра будут отмечены и не войдут в следующий реестр "
                   "за этот день.");
const QString RegisterWindow::kIncomingPrintError =
    QStringLiteral("Ошибка печати реестра входящей корреспонденции!!! Обратитесь к администратору!!!");
const QString RegisterWindow::kOutgoingPrintError =
    QStringLiteral("Ошибка печати реестра исходящей корреспонденции!!! Обратитесь к администратору!!!");

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

QLineEdit *dateField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setInputMask(QStringLiteral("99.99.9999"));
    e->setMaximumWidth(110);
    return e;
}

QDate readDate(const QLineEdit *e) { return QDate::fromString(e->text().trimmed(), kDateFormat); }
} // namespace

RegisterWindow::RegisterWindow(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild)
{
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("Form14"));
    setStorageSection(QLatin1String(StorageSection));

    // ---- toolbar
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("TBXToolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_selectionMenu = new QToolButton(bar);
    m_selectionMenu->setText(QStringLiteral("Выделение"));
    m_selectionMenu->setToolTip(QStringLiteral("Выделение записей"));
    m_selectionMenu->setPopupMode(QToolButton::InstantPopup);
    auto *selection = new QMenu(m_selectionMenu);
    m_selectAll = selection->addAction(QStringLiteral("Выделить все"));
    m_clearSelection = selection->addAction(QStringLiteral("Отменить выделение"));
    m_invertSelection = selection->addAction(QStringLiteral("Инвертировать"));
    m_selectionMenu->setMenu(selection);
    bar->addWidget(m_selectionMenu);
    bar->addSeparator();
    m_showOptions = bar->addAction(QStringLiteral("Параметры отбора для печати"));
    m_refresh = bar->addAction(QStringLiteral("Обновить"));
    m_refresh->setEnabled(false);
    m_print = bar->addAction(QStringLiteral("Печать"));
    m_print->setEnabled(false);
    bar->addSeparator();
    m_first = bar->addAction(QStringLiteral("|<"));
    m_first->setToolTip(QStringLiteral("Первая запись"));
    m_prior = bar->addAction(QStringLiteral("<"));
    m_prior->setToolTip(QStringLiteral("Предыдущая запись"));
    m_next = bar->addAction(QStringLiteral(">"));
    m_next->setToolTip(QStringLiteral("Следующая запись"));
    m_last = bar->addAction(QStringLiteral(">|"));
    m_last->setToolTip(QStringLiteral("Последняя запись"));
    m_reread = bar->addAction(QStringLiteral("↻"));
    m_reread->setToolTip(QStringLiteral("Обновить данные"));
    bar->addSeparator();
    m_help = bar->addAction(QStringLiteral("Подсказка"));

    // ---- options panel
    m_options = new QGroupBox(QStringLiteral("Параметры отбора для печати"), this);
    m_options->setObjectName(QStringLiteral("TBXDockablePanel2"));
    m_onDate = new QRadioButton(QStringLiteral("на дату"), m_options);
    m_inRange = new QRadioButton(QStringLiteral("В диапазоне дат"), m_options);
    m_date = dateField(m_options, "edDat_doc");
    m_rangeFrom = dateField(m_options, "AdvMaskEdit1");
    m_rangeTo = dateField(m_options, "AdvMaskEdit2");
    m_kind = new QComboBox(m_options);
    m_kind->setObjectName(QStringLiteral("cbVid_Post"));
    m_kind->addItems({QStringLiteral("Входящие"), QStringLiteral("Исходящие")});
    m_executorName = new QComboBox(m_options);
    m_executorName->setObjectName(QStringLiteral("cbIspoln"));
    m_executorName->setEditable(true);
    m_executorName->setInsertPolicy(QComboBox::NoInsert);
    m_previewFirst = new QCheckBox(QStringLiteral("Предварительный просмотр"), m_options);
    m_allMail = new QCheckBox(QStringLiteral("Вся почта"), m_options);
    m_reprint = new QCheckBox(QStringLiteral("Повторная печать"), m_options);
    m_apply = new QPushButton(QStringLiteral("Применить"), m_options);
    m_apply->setObjectName(QStringLiteral("btnExecute"));
    m_apply->setAutoDefault(false);

    auto *form = new QVBoxLayout(m_options);
    form->addWidget(m_onDate);
    form->addWidget(m_date);
    form->addWidget(m_inRange);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("с"), m_options));
    range->addWidget(m_rangeFrom);
    range->addWidget(new QLabel(QStringLiteral("по"), m_options));
    range->addWidget(m_rangeTo);
    range->addStretch();
    form->addLayout(range);
    form->addWidget(new QLabel(QStringLiteral("Классификация корреспонденции"), m_options));
    form->addWidget(m_kind);
    form->addWidget(new QLabel(QStringLiteral("печать на выборочного исполнителя"), m_options));
    form->addWidget(m_executorName);
    form->addWidget(m_allMail);
    form->addWidget(m_reprint);
    form->addWidget(m_previewFirst);
    form->addWidget(m_apply);
    form->addStretch();
    m_options->setFixedWidth(260);
    m_options->hide();

    // ---- grid
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setFooterVisible(true);

    auto *body = new QHBoxLayout;
    body->addWidget(m_options);
    body->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    // ---- behaviour
    connect(m_selectAll, &QAction::triggered, this, [this] { m_grid->selectAll(); });
    connect(m_clearSelection, &QAction::triggered, this, [this] { m_grid->clearSelection(); });
    connect(m_invertSelection, &QAction::triggered, this, [this] { m_grid->invertSelection(); });
    connect(m_showOptions, &QAction::triggered, this, &RegisterWindow::showOptions);
    connect(m_refresh, &QAction::triggered, this, &RegisterWindow::runSelection);
    connect(m_apply, &QPushButton::clicked, this, &RegisterWindow::runSelection);
    connect(m_print, &QAction::triggered, this, [this] { printRegister(); });
    connect(m_help, &QAction::triggered, this, &RegisterWindow::showHelp);
    auto move = [this](auto step) {
        return [this, step] {
            if (Dataset *ds = m_grid->dataset(); ds && ds->isActive())
                step(*ds);
        };
    };
    connect(m_first, &QAction::triggered, this, move([](Dataset &ds) { ds.first(); }));
    connect(m_prior, &QAction::triggered, this, move([](Dataset &ds) { ds.prior(); }));
    connect(m_next, &QAction::triggered, this, move([](Dataset &ds) { ds.next(); }));
    connect(m_last, &QAction::triggered, this, move([](Dataset &ds) { ds.last(); }));
    connect(m_reread, &QAction::triggered, this, move([](Dataset &ds) {
                try {
                    ds.refresh();
                } catch (const std::exception &e) {
                    DataModule::showError(e);
                }
            }));
    connect(m_onDate, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseDateMode(false);
    });
    connect(m_inRange, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chooseDateMode(true);
    });
    // "Вся почта" and a chosen executor exclude each other.
    connect(m_allMail, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_executorName->setCurrentText(QString());
    });
    connect(m_executorName, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_allMail->setChecked(false);
    });

    // Every employee's full name, in the book's order.
    if (DataModule *dm = DataModule::instance()) {
        try {
            Dataset *book = dm->dsSp_Ispoln;
            if (!book->isActive())
                book->open();
            book->fetchRest();
            QStringList names;
            for (int row = 0; row < book->recordCount(); ++row)
                names << book->value(row, QStringLiteral("FIO")).toString();
            m_executorName->addItems(names);
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    }
    m_executorName->setCurrentIndex(-1);
    m_executorName->setCurrentText(QString());
    m_onDate->setChecked(true);
    chooseDateMode(false);

    resize(1000, 600);
    finishCreation();
}

RegisterWindow::~RegisterWindow() = default;

RegisterKind RegisterWindow::kind() const
{
    return m_kind->currentIndex() == 1 ? RegisterKind::Outgoing : RegisterKind::Incoming;
}

void RegisterWindow::chooseDateMode(bool range)
{
    m_date->setEnabled(!range);
    m_rangeFrom->setEnabled(range);
    m_rangeTo->setEnabled(range);
    QLineEdit *focus = range ? m_rangeFrom : m_date;
    focus->setFocus();
    focus->selectAll();
}

void RegisterWindow::showOptions()
{
    m_options->show();
    m_refresh->setEnabled(true);
    m_rangeFrom->clear();
    m_rangeTo->clear();
    m_allMail->setChecked(true);
    m_previewFirst->setChecked(true);
    m_reprint->setChecked(false);
    m_onDate->setChecked(true);
    chooseDateMode(false);
}

void RegisterWindow::prepareFor(RegisterKind kind, bool select)
{
    showOptions();
    m_kind->setCurrentIndex(kind == RegisterKind::Outgoing ? 1 : 0);
    m_date->setText(QDate::currentDate().toString(kDateFormat));
    if (select)
        runSelection();
}

RegisterOptions RegisterWindow::optionsFromPanel(bool *datesValid) const
{
    RegisterOptions o;
    o.kind = kind();
    o.range = m_inRange->isChecked();
    o.from = readDate(o.range ? m_rangeFrom : m_date);
    o.to = o.range ? readDate(m_rangeTo) : o.from;
    o.executorName = o.kind == RegisterKind::Incoming ? m_executorName->currentText().trimmed() : QString();
    o.reprint = m_reprint->isChecked();
    if (datesValid)
        *datesValid = o.from.isValid() && o.to.isValid();
    return o;
}

void RegisterWindow::runSelection()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return;
    const RegisterOptions options = optionsFromPanel();
    kv::data::RegisterExecutor executor;
    Dataset *ds = nullptr;
    try {
        WaitCursor wait;
        ds = registers::select(*dm, options, &executor);
    } catch (const kv::data::RegisterError &e) {
        Messages::error(e.message());
        return;
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    m_selected = options;
    m_executor = executor;
    m_hasSelection = true;
    m_print->setEnabled(true);
    layOutGrid(ds);
    m_options->hide();
}

void RegisterWindow::layOutGrid(Dataset *ds)
{
    m_grid->hide();
    m_grid->setDataset(ds);
    // The key and the form number are for the report, not for the grid.
    for (const char *hidden : {"ID", "REG_NOM_BLANK"}) {
        const int column = m_grid->columnOfField(QLatin1String(hidden));
        if (column >= 0)
            m_grid->setColumnVisible(column, false);
    }
    m_grid->view()->resizeColumnsToContents();
    // Long texts are cut to a readable width; the rest fit their content.
    for (const char *wide : {"ADRESAT", "SODERG"}) {
        const int column = m_grid->columnOfField(QLatin1String(wide));
        if (column >= 0 && m_grid->columnWidth(column) > 360)
            m_grid->setColumnWidth(column, 360);
    }
    m_grid->show();
}

ReportWindow *RegisterWindow::printRegister()
{
    DataModule *dm = DataModule::instance();
    if (!dm || !m_hasSelection)
        return nullptr;
    const bool incoming = m_selected.kind == RegisterKind::Incoming;
    const QString &errorText = incoming ? kIncomingPrintError : kOutgoingPrintError;
    Dataset *ds = incoming ? dm->dsPrint_Vxod : dm->dsPrint_Isxod;
    try {
        WaitCursor wait;
        // A missing template has been reported by the loading: nothing is printed.
        if (!dm->loadReport(incoming ? registers::kIncomingTemplateParam : registers::kOutgoingTemplateParam))
            return nullptr;
        dm->report.memos.insert(QStringLiteral("Memo14"), registers::dateLine(m_selected));
        dm->report.memos.insert(QStringLiteral("Memo13"), incoming ? registers::executorLine(&m_executor) : QString());
        if (!ds->isActive())
            ds->open();
        ds->fetchRest();
        // The rows that go into this report are the rows that a print marks.
        const kv::data::PrintedRegister printed = registers::printedRows(*ds, &m_executor);
        // The further addressees ("frxDBDataset11") of each outgoing row, while it renders.
        std::optional<Dataset::MasterGuard> addressees;
        if (!incoming)
            addressees.emplace(*dm->dIsxod_dop_Adress, dm->dsPrint_Isxod);
        ReportWindow *w = ReportWindow::showReport(dm->report, this);
        addressees.reset();
        if (incoming && !m_selected.reprint) {
            QPointer<RegisterWindow> self(this);
            w->setAfterPrint([self, printed](const QString &) {
                // The printer took the pages; whether they came out is the user's word.
                if (Messages::question(kPrintedQuestion, Messages::Answer::No) != Messages::Answer::Yes)
                    return;
                if (self)
                    self->markAfterPrint(printed);
                else if (DataModule *d = DataModule::instance()) {
                    try {
                        registers::markPrinted(*d, printed);
                    } catch (const kv::data::RegisterError &e) {
                        Messages::error(e.message());
                    }
                }
            });
        } else {
            w->setAfterPrint(nullptr);
        }
        return w;
    } catch (const kv::fb::Error &e) {
        if (!e.connectionLost())
            Messages::error(errorText);
    } catch (const std::exception &) {
        Messages::error(errorText);
    }
    return nullptr;
}

void RegisterWindow::markAfterPrint(const kv::data::PrintedRegister &printed)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return;
    try {
        WaitCursor wait;
        registers::markPrinted(*dm, printed);
    } catch (const kv::data::RegisterError &e) {
        Messages::error(e.message());
        return;
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    // The register shows what is left to print.
    if (m_hasSelection && m_selected.kind == RegisterKind::Incoming) {
        try {
            WaitCursor wait;
            dm->dsPrint_Vxod->reopen();
            dm->dsPrint_Vxod->fetchRest();
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    }
}

void RegisterWindow::showHelp() { kv::windows::showHelp(HelpTopic, this); }

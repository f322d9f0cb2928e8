#include "extra_addressees_window.h"

#include "addressees_book.h"
#include "book_chooser.h"
#include "book_combo.h"
#include "core/data_module.h"
#include "core/stored_text.h"
#include "fb/fb_statement.h"
#include "registration_card.h"
#include "text_limit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::fb::Statement;

namespace registration {

namespace {

const QString kRead = QStringLiteral("SELECT ID, ADRESAT FROM ISXOD_DOP_ADRESS WHERE ID_REG = :ID ORDER BY ID");
const QString kAdd = QStringLiteral("EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS(:ID_REG, :ADRESAT)");
const QString kEdit = QStringLiteral("EXECUTE PROCEDURE EDIT_ISXOD_DOP_ADRESS(:ID, :ID_REG, :ADRESAT)");
const QString kDelete = QStringLiteral("EXECUTE PROCEDURE DELETE_ISXOD_DOP_ADRESS(:ID)");
constexpr int kAddresseeLength = 256;
const QString kAddresseeField = QStringLiteral("Дополнительный адресат");

DataModule &module()
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с базой данных."));
    return *dm;
}

void write(const QString &sql, const QVariantMap &params)
{
    DataModule &dm = module();
    {
        UnitOfWork uow(dm);
        Statement st(dm.db, sql);
        for (const QString &name : st.paramNames())
            st.setParam(name, params.value(name.toUpper()));
        uow.exec(st);
        uow.commit();
    }
    // The card's printed forms read the shared dataset of the rows.
    if (dm.dIsxod_dop_Adress && dm.dIsxod_dop_Adress->isActive())
        dm.guarded([&] { dm.dIsxod_dop_Adress->reopen(); });
}

// The same refusal as the card's fields give, before anything is written.
void checkText(const QString &text) { kv::data::checkStoredText(kAddresseeField, text, kAddresseeLength); }

} // namespace

QList<ExtraAddressee> readExtraAddressees(int documentKey)
{
    if (documentKey <= 0)
        return {};
    DataModule &dm = module();
    return dm.guarded([&] {
        Statement st(dm.db, kRead);
        st.setParam(QStringLiteral("ID"), documentKey);
        st.execute(dm.readTr());
        QList<ExtraAddressee> rows;
        while (st.fetch())
            rows.append({st.value(0).toInt(), st.value(1).toString()});
        st.close();
        return rows;
    });
}

void addExtraAddressee(int documentKey, const QString &text)
{
    checkText(text);
    write(kAdd, {{"ID_REG", documentKey}, {"ADRESAT", text}});
}

void changeExtraAddressee(int id, int documentKey, const QString &text)
{
    checkText(text);
    write(kEdit, {{"ID", id}, {"ID_REG", documentKey}, {"ADRESAT", text}});
}

void removeExtraAddressee(int id) { write(kDelete, {{"ID", id}}); }

} // namespace registration

// ---------------------------------------------------------------------------

ExtraAddresseeDialog::ExtraAddresseeDialog(const QString &text, QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ExtraAddresseeDialog"));
    setWindowTitle(QStringLiteral("Ввод/редактирование доп. адресата"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_text = new QPlainTextEdit(this);
    m_text->setPlainText(text);
    m_text->installEventFilter(this);
    kv::widgets::limitText(m_text, QStringLiteral("ISXOD_DOP_ADRESS"), QStringLiteral("ADRESAT"),
                           QStringLiteral("Дополнительный адресат"));
    m_chooseFromBook = new QToolButton(this);
    m_chooseFromBook->setText(QStringLiteral("..."));
    m_chooseFromBook->setToolTip(QStringLiteral("Выбрать из справочника (Ctrl+Down)"));
    row->addWidget(m_text, 1);
    row->addWidget(m_chooseFromBook, 0, Qt::AlignTop);
    layout->addLayout(row, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_chooseFromBook, &QToolButton::clicked, this, &ExtraAddresseeDialog::chooseFromBook);
    resize(460, 180);
    m_text->setFocus();
}

QString ExtraAddresseeDialog::text() const { return m_text->toPlainText(); }

void ExtraAddresseeDialog::chooseFromBook()
{
    try {
        if (const std::optional<QString> chosen = books::chooseName(addresseesBookSlot, this, QStringLiteral("ADR")))
            m_text->setPlainText(*chosen);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

bool ExtraAddresseeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::ControlModifier) {
            chooseFromBook();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

ExtraAddresseesWindow::ExtraAddresseesWindow(RegistrationCard *card, QWidget *parent) : QWidget(parent), m_card(card)
{
    setObjectName(QStringLiteral("ExtraAddresseesWindow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    const QString hint = QStringLiteral("Ввод/редактирование доп. адресата");
    const auto button = [&](const QString &text, const QString &name) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(hint);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    m_add = button(QStringLiteral("+"), QStringLiteral("addExtraAddressee"));
    m_change = button(QStringLiteral("✎"), QStringLiteral("changeExtraAddressee"));
    m_remove = button(QStringLiteral("−"), QStringLiteral("removeExtraAddressee"));
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Дополнительный адресат")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMinimumHeight(90);
    layout->addWidget(m_grid);
    connect(m_add, &QToolButton::clicked, this, &ExtraAddresseesWindow::addRow);
    connect(m_change, &QToolButton::clicked, this, &ExtraAddresseesWindow::changeRow);
    connect(m_remove, &QToolButton::clicked, this, &ExtraAddresseesWindow::removeRow);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &ExtraAddresseesWindow::changeRow);
}

int ExtraAddresseesWindow::documentKey() const { return m_card ? m_card->documentKey() : 0; }

void ExtraAddresseesWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    reread();
}

void ExtraAddresseesWindow::reread()
{
    const int current = m_grid->currentRow();
    try {
        m_rows = registration::readExtraAddressees(documentKey());
    } catch (const std::exception &e) {
        m_rows.clear();
        DataModule::showError(e);
    }
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r)
        m_grid->setItem(r, 0, new QTableWidgetItem(m_rows[r].text));
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(qBound(0, current, int(m_rows.size()) - 1), 0);
    const bool stored = documentKey() > 0;
    m_add->setEnabled(stored);
    m_change->setEnabled(stored && !m_rows.isEmpty());
    m_remove->setEnabled(stored && !m_rows.isEmpty());
}

QString ExtraAddresseesWindow::ask(const QString &text)
{
    ExtraAddresseeDialog dialog(text, this);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.text().trimmed().isEmpty() ? QString() : dialog.text();
}

void ExtraAddresseesWindow::addRow()
{
    const int doc = documentKey();
    if (doc <= 0)
        return;
    const QString text = ask({});
    try {
        if (!text.isEmpty())
            registration::addExtraAddressee(doc, text);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    if (!text.isEmpty())
        m_grid->setCurrentCell(int(m_rows.size()), 0);
    afterCommand();
}

void ExtraAddresseesWindow::changeRow()
{
    const int doc = documentKey(), row = m_grid->currentRow();
    if (doc <= 0 || row < 0 || row >= m_rows.size())
        return;
    const registration::ExtraAddressee current = m_rows[row];
    const QString text = ask(current.text);
    try {
        if (!text.isEmpty())
            registration::changeExtraAddressee(current.id, doc, text);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    afterCommand();
}

void ExtraAddresseesWindow::removeRow()
{
    const int row = m_grid->currentRow();
    if (documentKey() <= 0 || row < 0 || row >= m_rows.size())
        return;
    try {
        registration::removeExtraAddressee(m_rows[row].id);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    afterCommand();
}

void ExtraAddresseesWindow::afterCommand()
{
    reread();
    if (m_card)
        m_card->m_approver->combo()->setFocus();
}

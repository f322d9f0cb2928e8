#include "movement_entry_editor.h"

#include "book_chooser.h"
#include "book_combo.h"
#include "employees_book.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "fb/fb_statement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::DataModule;

namespace {

// One text column of a book table, in key order.
QStringList namesOf(const QString &sql)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return {};
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, sql, kv::fb::Statement::Params::Raw);
        st.execute(dm->readTr());
        QStringList names;
        while (st.fetch())
            names << st.value(0).toString();
        st.close();
        return names;
    });
}

} // namespace

MovementEntryEditor::MovementEntryEditor(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    m_date = new kv::widgets::DateEdit(this);
    m_employee = new kv::widgets::BookCombo(this);
    m_state = new QComboBox(this);
    m_state->setEditable(true);
    layout->addWidget(new QLabel(QStringLiteral("Дата  регистрации события (действия с документом)"), this));
    layout->addWidget(m_date);
    layout->addWidget(new QLabel(QStringLiteral("ФИО, производившего действия с документом"), this));
    layout->addWidget(m_employee);
    layout->addWidget(new QLabel(QStringLiteral("Наименование события"), this));
    layout->addWidget(m_state);
    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The book button (and Ctrl+Down) chooses from the employees book.
    connect(m_employee, &kv::widgets::BookCombo::bookRequested, this, &MovementEntryEditor::chooseEmployee);
}

void MovementEntryEditor::chooseEmployee()
{
    try {
        if (const std::optional<QString> chosen = books::chooseName(employeesBookSlot, this, QStringLiteral("FAM"))) {
            refillEmployees();
            m_employee->setText(*chosen);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void MovementEntryEditor::refillEmployees()
{
    const QString text = m_employee->text();
    m_employee->setItems(namesOf(QStringLiteral("SELECT FAM FROM SP_ISPOLN ORDER BY ID")));
    m_employee->setText(text);
}

void MovementEntryEditor::refillStates()
{
    const QString text = m_state->currentText();
    m_state->clear();
    m_state->addItems(namesOf(QStringLiteral("SELECT NAIM FROM SP_ST_DOC ORDER BY ID")));
    m_state->setCurrentText(text);
}

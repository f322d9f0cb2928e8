#include "executor_dialog.h"

#include "book_chooser.h"
#include "book_combo.h"
#include "employees_book.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "fb/fb_statement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::DataModule;

ExecutorDialog::ExecutorDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_executor = new kv::widgets::BookCombo(this);
    m_date = new kv::widgets::DateEdit(this);
    form->addRow(QStringLiteral("Исполнитель"), m_executor);
    form->addRow(QStringLiteral("Дата резолюции (когда отписан документ)"), m_date);
    layout->addLayout(form);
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
    connect(m_executor, &kv::widgets::BookCombo::bookRequested, this, &ExecutorDialog::chooseEmployee);
    refillEmployees();
    setFixedSize(sizeHint());
}

void ExecutorDialog::chooseEmployee()
{
    try {
        if (const std::optional<QString> chosen = books::chooseName(employeesBookSlot, this, QStringLiteral("FIO"))) {
            refillEmployees();
            m_executor->setText(*chosen);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void ExecutorDialog::refillEmployees()
{
    if (DataModule *dm = DataModule::instance()) {
        const QString text = m_executor->text();
        QStringList names = dm->guarded([&] {
            kv::fb::Statement st(dm->db, QStringLiteral("SELECT FIO FROM SP_ISPOLN ORDER BY FIO"),
                                 kv::fb::Statement::Params::Raw);
            st.execute(dm->readTr());
            QStringList out;
            while (st.fetch())
                out << st.value(0).toString();
            st.close();
            return out;
        });
        m_executor->setItems(names);
        m_executor->setText(text);
    }
}

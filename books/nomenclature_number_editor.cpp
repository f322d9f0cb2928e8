#include "nomenclature_number_editor.h"

#include "book_chooser.h"
#include "book_combo.h"
#include "date_edit.h"
#include "dataset/dataset.h"
#include "name_keys.h"
#include "departments_book.h"
#include "text_limit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::widgets::BookCombo;
using kv::widgets::DateEdit;

NomenclatureNumberEditor::NomenclatureNumberEditor(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Добавление номера подразделения"));
    setModal(true);
    auto *form = new QFormLayout(this);
    m_department = new BookCombo(this);
    m_department->setObjectName(QStringLiteral("cbPodrazdelen"));
    form->addRow(QStringLiteral("Наименование подразделения"), m_department);
    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("edNomPodrazdelen"));
    form->addRow(QStringLiteral("Номер подразделения"), m_number);
    kv::widgets::limitText(m_number, QStringLiteral("SP_NOMENKLATURE"), QStringLiteral("NOM"),
                           QStringLiteral("Номер подразделения"));
    m_startDate = new DateEdit(this);
    m_startDate->setObjectName(QStringLiteral("edDat_nach"));
    form->addRow(QStringLiteral("Дата начала действия"), m_startDate);
    m_endDate = new DateEdit(this);
    m_endDate->setObjectName(QStringLiteral("edDat_Kon"));
    form->addRow(QStringLiteral("Дата окончания действия"), m_endDate);
    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(m_department, &BookCombo::bookRequested, this, &NomenclatureNumberEditor::chooseDepartment);
    try {
        fillDepartments();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void NomenclatureNumberEditor::fillDepartments()
{
    if (DataModule *dm = DataModule::instance())
        m_department->setItems(books::columnValues(dm->dSp_Podrazdelen, QStringLiteral("NAIM")));
}

void NomenclatureNumberEditor::chooseDepartment()
{
    try {
        if (const auto name = books::chooseName(departmentsBookSlot, this, QStringLiteral("NAIM"))) {
            fillDepartments();
            m_department->setText(*name);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

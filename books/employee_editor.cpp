#include "employee_editor.h"

#include "addressees_book.h"
#include "book_chooser.h"
#include "book_combo.h"
#include "date_edit.h"
#include "text_limit.h"
#include "dataset/dataset.h"
#include "departments_book.h"
#include "name_keys.h"
#include "positions_book.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::widgets::BookCombo;
using kv::widgets::DateEdit;

namespace {

QDate dateOf(const Dataset &ds, const QString &field) { return ds.fieldValue(field).toDate(); }

} // namespace

EmployeeEditor::EmployeeEditor(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Ввод/редактирование сотрудника"));
    setModal(true);
    auto *form = new QFormLayout(this);
    auto text = [this, form](const QString &label, const QString &name) {
        auto *e = new QPlainTextEdit(this);
        e->setObjectName(name);
        e->setTabChangesFocus(true);
        e->setFixedHeight(fontMetrics().height() * 2 + 12);
        form->addRow(label, e);
        return e;
    };
    auto date = [this, form](const QString &label, const QString &name) {
        auto *e = new DateEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    auto combo = [this, form](const QString &label, const QString &name) {
        auto *e = new BookCombo(this);
        e->setObjectName(name);
        form->addRow(label, e);
        return e;
    };
    m_surname = text(QStringLiteral("Фамилия"), QStringLiteral("edIspoln"));
    m_firstName = text(QStringLiteral("Имя"), QStringLiteral("edName"));
    m_patronymic = text(QStringLiteral("Отчество"), QStringLiteral("edOtch"));
    kv::widgets::limitText(m_surname, QStringLiteral("SP_ISPOLN"), QStringLiteral("FAM"), QStringLiteral("Фамилия"));
    kv::widgets::limitText(m_firstName, QStringLiteral("SP_ISPOLN"), QStringLiteral("NAME"), QStringLiteral("Имя"));
    kv::widgets::limitText(m_patronymic, QStringLiteral("SP_ISPOLN"), QStringLiteral("OTCH"), QStringLiteral("Отчество"));
    m_birthDate = date(QStringLiteral("Дата рождения"), QStringLiteral("edD_Rogden"));
    m_hiredDate = date(QStringLiteral("Дата принятия на работу"), QStringLiteral("edD_Nach"));
    m_dismissedDate = date(QStringLiteral("Дата увольнения"), QStringLiteral("edD_Uvolnen"));
    m_company = combo(QStringLiteral("Наименование компании"), QStringLiteral("cbCompany"));
    m_department = combo(QStringLiteral("Подразделение"), QStringLiteral("cbPodrazdelen"));
    m_position = combo(QStringLiteral("Должность"), QStringLiteral("cbDolgnost"));
    m_appointedDate = date(QStringLiteral("Дата назначения на должность"), QStringLiteral("edD_Naznach"));
    m_removedDate = date(QStringLiteral("Дата снятия с должности"), QStringLiteral("edD_Snat"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(m_company, &BookCombo::bookRequested, this, &EmployeeEditor::chooseCompany);
    connect(m_department, &BookCombo::bookRequested, this, &EmployeeEditor::chooseDepartment);
    connect(m_position, &BookCombo::bookRequested, this, &EmployeeEditor::choosePosition);
    fillBookLists();
}

void EmployeeEditor::fillBookLists()
{
    try {
        refreshPositions();
        refreshDepartments();
        refreshCompanies();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeeEditor::refreshCompanies()
{
    if (DataModule *dm = DataModule::instance())
        m_company->setItems(books::columnValues(dm->dsSp_Adresat, QStringLiteral("ADR")));
}

void EmployeeEditor::refreshDepartments()
{
    if (DataModule *dm = DataModule::instance())
        m_department->setItems(books::columnValues(dm->dSp_Podrazdelen, QStringLiteral("NAIM")));
}

void EmployeeEditor::refreshPositions()
{
    if (DataModule *dm = DataModule::instance())
        m_position->setItems(books::columnValues(dm->dSp_Dolgnost, QStringLiteral("NAIM")));
}

void EmployeeEditor::chooseCompany()
{
    try {
        if (const auto name = books::chooseName(addresseesBookSlot, this, QStringLiteral("ADR"))) {
            refreshCompanies();
            m_company->setText(*name);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeeEditor::chooseDepartment()
{
    try {
        if (const auto name = books::chooseName(departmentsBookSlot, this, QStringLiteral("NAIM"))) {
            refreshDepartments();
            m_department->setText(*name);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeeEditor::choosePosition()
{
    try {
        if (const auto name = books::chooseName(positionsBookSlot, this, QStringLiteral("NAIM"))) {
            refreshPositions();
            m_position->setText(*name);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void EmployeeEditor::clearFields()
{
    for (QPlainTextEdit *e : {m_surname, m_firstName, m_patronymic})
        e->clear();
    for (DateEdit *d : {m_birthDate, m_hiredDate, m_dismissedDate, m_appointedDate, m_removedDate})
        d->clearValue();
    for (BookCombo *c : {m_company, m_department, m_position})
        c->setText({});
}

void EmployeeEditor::showRow(const Dataset &ds)
{
    m_surname->setPlainText(ds.fieldValue(QStringLiteral("FAM")).toString());
    m_firstName->setPlainText(ds.fieldValue(QStringLiteral("NAME")).toString());
    m_patronymic->setPlainText(ds.fieldValue(QStringLiteral("OTCH")).toString());
    m_birthDate->setValue(dateOf(ds, QStringLiteral("D_ROGDEN")));
    m_hiredDate->setValue(dateOf(ds, QStringLiteral("D_NACH")));
    m_dismissedDate->setValue(dateOf(ds, QStringLiteral("D_UVOLNEN")));
    m_appointedDate->setValue(dateOf(ds, QStringLiteral("D_NAZNACH")));
    m_removedDate->setValue(dateOf(ds, QStringLiteral("D_SNAT")));
    m_company->setText(ds.fieldValue(QStringLiteral("NAIM_COMPANY")).toString());
    m_department->setText(ds.fieldValue(QStringLiteral("NAIM_PODRAZDELEN")).toString());
    m_position->setText(ds.fieldValue(QStringLiteral("NAIM_DOLGNOST")).toString());
}

QVariantMap EmployeeEditor::statementParams(bool withDisabledDates) const
{
    auto date = [withDisabledDates](const DateEdit *d) {
        return withDisabledDates || d->isEnabled() ? d->paramValue() : QVariant(QMetaType(QMetaType::QDate));
    };
    return {
        {QStringLiteral("FAM"), m_surname->toPlainText()},
        {QStringLiteral("NAME"), m_firstName->toPlainText()},
        {QStringLiteral("OTCH"), m_patronymic->toPlainText()},
        {QStringLiteral("D_ROGDEN"), date(m_birthDate)},
        {QStringLiteral("D_NACH"), date(m_hiredDate)},
        {QStringLiteral("D_UVOLNEN"), date(m_dismissedDate)},
        {QStringLiteral("D_NAZNACH"), date(m_appointedDate)},
        {QStringLiteral("D_SNAT"), date(m_removedDate)},
        {QStringLiteral("ID_SP_ADRESAT"),
         books::keyByName(QStringLiteral("SP_ADRESAT"), QStringLiteral("ADR"), m_company->text())},
        {QStringLiteral("ID_PODRAZDELEN"),
         books::keyByName(QStringLiteral("SP_PODRAZDELEN"), QStringLiteral("NAIM"), m_department->text())},
        {QStringLiteral("ID_DOLGNOST"),
         books::keyByName(QStringLiteral("SP_DOLGNOST"), QStringLiteral("NAIM"), m_position->text())},
    };
}

#include "employee_editor.h"

#include "addressees_book.h"
#include "book_chooser.h"
#include "book_combo.h"
#include "date_edit.h"
#include "dataset/dataset.h"
#include "departments_book.h"
#include "name_keys.h"
#include "positions_book.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

using kv::data::Dataset;
using kv::data::TDM;
using kv::widgets::BookCombo;
using kv::widgets::DateEdit;

namespace {

QStringList namesOf(Dataset *ds, const QString &field)
{
    QStringList names;
    if (!ds)
        return names;
    if (!ds->isActive())
        ds->open();
    ds->fetchRest();
    for (int row = 0; row < ds->recordCount(); ++row)
        names << ds->value(row, field).toString();
    return names;
}

QDate dateOf(const Dataset &ds, const QString &field) { return ds.fieldValue(field).toDate(); }

} // namespace

TfAdd_Ispoln::TfAdd_Ispoln(QWidget *owner) : QDialog(owner)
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
    edIspoln = text(QStringLiteral("Фамилия"), QStringLiteral("edIspoln"));
    edName = text(QStringLiteral("Имя"), QStringLiteral("edName"));
    edOtch = text(QStringLiteral("Отчество"), QStringLiteral("edOtch"));
    edD_Rogden = date(QStringLiteral("Дата рождения"), QStringLiteral("edD_Rogden"));
    edD_Nach = date(QStringLiteral("Дата принятия на работу"), QStringLiteral("edD_Nach"));
    edD_Uvolnen = date(QStringLiteral("Дата увольнения"), QStringLiteral("edD_Uvolnen"));
    cbCompany = combo(QStringLiteral("Наименование компании"), QStringLiteral("cbCompany"));
    cbPodrazdelen = combo(QStringLiteral("Подразделение"), QStringLiteral("cbPodrazdelen"));
    cbDolgnost = combo(QStringLiteral("Должность"), QStringLiteral("cbDolgnost"));
    edD_Naznach = date(QStringLiteral("Дата назначения на должность"), QStringLiteral("edD_Naznach"));
    edD_Snat = date(QStringLiteral("Дата снятия с должности"), QStringLiteral("edD_Snat"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(cbCompany, &BookCombo::bookRequested, this, &TfAdd_Ispoln::cbCompanyEditButtons0Click);
    connect(cbPodrazdelen, &BookCombo::bookRequested, this, &TfAdd_Ispoln::cbPodrazdelenEditButtons0Click);
    connect(cbDolgnost, &BookCombo::bookRequested, this, &TfAdd_Ispoln::cbDolgnostEditButtons0Click);
    FormCreate();
}

void TfAdd_Ispoln::FormCreate()
{
    try {
        cbDolgnost_Refresh();
        cbPodrazdelen_Refresh();
        cbCompany_Refresh();
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfAdd_Ispoln::cbCompany_Refresh()
{
    if (TDM *dm = TDM::instance())
        cbCompany->setItems(namesOf(dm->dsSp_Adresat, QStringLiteral("ADR")));
}

void TfAdd_Ispoln::cbPodrazdelen_Refresh()
{
    if (TDM *dm = TDM::instance())
        cbPodrazdelen->setItems(namesOf(dm->dSp_Podrazdelen, QStringLiteral("NAIM")));
}

void TfAdd_Ispoln::cbDolgnost_Refresh()
{
    if (TDM *dm = TDM::instance())
        cbDolgnost->setItems(namesOf(dm->dSp_Dolgnost, QStringLiteral("NAIM")));
}

void TfAdd_Ispoln::cbCompanyEditButtons0Click()
{
    try {
        if (const auto name = books::chooseName(Form7, this, QStringLiteral("ADR"))) {
            cbCompany_Refresh();
            cbCompany->setText(*name);
        }
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfAdd_Ispoln::cbPodrazdelenEditButtons0Click()
{
    try {
        if (const auto name = books::chooseName(fSp_Podrazdelen, this, QStringLiteral("NAIM"))) {
            cbPodrazdelen_Refresh();
            cbPodrazdelen->setText(*name);
        }
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfAdd_Ispoln::cbDolgnostEditButtons0Click()
{
    try {
        if (const auto name = books::chooseName(fSp_Dolgnost, this, QStringLiteral("NAIM"))) {
            cbDolgnost_Refresh();
            cbDolgnost->setText(*name);
        }
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfAdd_Ispoln::clearFields()
{
    for (QPlainTextEdit *e : {edIspoln, edName, edOtch})
        e->clear();
    for (DateEdit *d : {edD_Rogden, edD_Nach, edD_Uvolnen, edD_Naznach, edD_Snat})
        d->clearValue();
    for (BookCombo *c : {cbCompany, cbPodrazdelen, cbDolgnost})
        c->setText({});
}

void TfAdd_Ispoln::showRow(const Dataset &ds)
{
    edIspoln->setPlainText(ds.fieldValue(QStringLiteral("FAM")).toString());
    edName->setPlainText(ds.fieldValue(QStringLiteral("NAME")).toString());
    edOtch->setPlainText(ds.fieldValue(QStringLiteral("OTCH")).toString());
    edD_Rogden->setValue(dateOf(ds, QStringLiteral("D_ROGDEN")));
    edD_Nach->setValue(dateOf(ds, QStringLiteral("D_NACH")));
    edD_Uvolnen->setValue(dateOf(ds, QStringLiteral("D_UVOLNEN")));
    edD_Naznach->setValue(dateOf(ds, QStringLiteral("D_NAZNACH")));
    edD_Snat->setValue(dateOf(ds, QStringLiteral("D_SNAT")));
    cbCompany->setText(ds.fieldValue(QStringLiteral("NAIM_COMPANY")).toString());
    cbPodrazdelen->setText(ds.fieldValue(QStringLiteral("NAIM_PODRAZDELEN")).toString());
    cbDolgnost->setText(ds.fieldValue(QStringLiteral("NAIM_DOLGNOST")).toString());
}

QVariantMap TfAdd_Ispoln::statementParams(bool withDisabledDates) const
{
    auto date = [withDisabledDates](const DateEdit *d) {
        return withDisabledDates || d->isEnabled() ? d->paramValue() : QVariant(QMetaType(QMetaType::QDate));
    };
    return {
        {QStringLiteral("FAM"), edIspoln->toPlainText()},
        {QStringLiteral("NAME"), edName->toPlainText()},
        {QStringLiteral("OTCH"), edOtch->toPlainText()},
        {QStringLiteral("D_ROGDEN"), date(edD_Rogden)},
        {QStringLiteral("D_NACH"), date(edD_Nach)},
        {QStringLiteral("D_UVOLNEN"), date(edD_Uvolnen)},
        {QStringLiteral("D_NAZNACH"), date(edD_Naznach)},
        {QStringLiteral("D_SNAT"), date(edD_Snat)},
        {QStringLiteral("ID_SP_ADRESAT"),
         books::keyByName(QStringLiteral("SP_ADRESAT"), QStringLiteral("ADR"), cbCompany->text())},
        {QStringLiteral("ID_PODRAZDELEN"),
         books::keyByName(QStringLiteral("SP_PODRAZDELEN"), QStringLiteral("NAIM"), cbPodrazdelen->text())},
        {QStringLiteral("ID_DOLGNOST"),
         books::keyByName(QStringLiteral("SP_DOLGNOST"), QStringLiteral("NAIM"), cbDolgnost->text())},
    };
}

#include "nomenclature_numbers_book.h"

#include "book_combo.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "name_keys.h"
#include "nomenclature_number_editor.h"
#include "platform/messages.h"

#include <QLineEdit>

using kv::data::Dataset;
using kv::data::DataModule;

NomenclatureNumbersBook::NomenclatureNumbersBook(QWidget *owner, bool mdiChild)
    : ReferenceBook(owner, mdiChild, books::nomenclatureNumbers, QStringLiteral("fSp_Nomenklature"))
{
}

void NomenclatureNumbersBook::insertRow() { runEditor(false); }

void NomenclatureNumbersBook::editRow() { runEditor(true); }

void NomenclatureNumbersBook::deleteCurrent() { deleteCurrentByStatement(); }

void NomenclatureNumbersBook::runEditor(bool editing)
{
    Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!nomenclatureNumberEditorSlot)
        nomenclatureNumberEditorSlot = new NomenclatureNumberEditor(this);
    const auto release = qScopeGuard([] { delete nomenclatureNumberEditorSlot.data(); });
    NomenclatureNumberEditor &ed = *nomenclatureNumberEditorSlot;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    if (editing) {
        // By key: the navigator's statement need not bring the department's name.
        ed.m_department->setText(books::nameByKey(QStringLiteral("SP_PODRAZDELEN"), QStringLiteral("NAIM"),
                                                  ds->fieldValue(QStringLiteral("ID_SP_PODRAZDELEN"))));
        ed.m_number->setText(ds->fieldValue(QStringLiteral("NOM")).toString());
        ed.m_startDate->setValue(ds->fieldValue(QStringLiteral("D1")).toDate());
        ed.m_endDate->setValue(ds->fieldValue(QStringLiteral("D2")).toDate());
    }
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        const QVariant department =
            books::keyByExactName(QStringLiteral("SP_PODRAZDELEN"), QStringLiteral("NAIM"), ed.m_department->text());
        if (department.isNull()) {
            kv::platform::Messages::warning(QStringLiteral("Предупреждение! Подразделение не найдено!"));
            return;
        }
        QVariantMap params{{QStringLiteral("ID_SP_PODRAZDELEN"), department},
                           {QStringLiteral("NOM"), ed.m_number->text()},
                           {QStringLiteral("D1"), ed.m_startDate->paramValue()},
                           {QStringLiteral("D2"), ed.m_endDate->paramValue()}};
        if (editing)
            params.insert(QStringLiteral("ID"), id);
        runWrite(editing ? ds->updateSql() : ds->insertSql(), params);
        reopenAtFirst();
        if (editing)
            ds->locate(QStringLiteral("ID"), id);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

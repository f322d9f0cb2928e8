#include "addressees_book.h"

#include "addressee_editor.h"
#include "data_grid.h"
#include "dataset/dataset.h"

#include <QAction>
#include <QPlainTextEdit>

using kv::data::Dataset;

TForm7::TForm7(QWidget *owner, bool mdiChild) : TfParent_Sp(owner, mdiChild, books::Adresat, QStringLiteral("Form7"))
{
}

void TForm7::TBXIInsertClick() { runEditor(false); }

void TForm7::TBXIEditClick() { runEditor(true); }

void TForm7::runEditor(bool editing)
{
    Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!fAdd_Adresat)
        fAdd_Adresat = new TfAdd_Adresat(this);
    const auto release = qScopeGuard([] { delete fAdd_Adresat.data(); });
    TfAdd_Adresat &ed = *fAdd_Adresat;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    ed.edAdresat->setPlainText(editing ? ds->fieldValue(QStringLiteral("ADR")).toString() : QString());
    ed.edAdress->setPlainText(editing ? ds->fieldValue(QStringLiteral("ADRESS")).toString() : QString());
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        QVariantMap params{{QStringLiteral("ADR"), ed.edAdresat->toPlainText()},
                           {QStringLiteral("ADRESS"), ed.edAdress->toPlainText()}};
        if (editing)
            params.insert(QStringLiteral("ID"), id);
        runWrite(editing ? ds->updateSql() : ds->insertSql(), params);
        reopenAtFirst();
    } catch (const std::exception &e) {
        kv::data::TDM::showError(e);
    }
}

QString TForm7::chosenNames() const
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->fieldIndex(QStringLiteral("ADR")) < 0)
        return {};
    if (DBGridEh1->selectedCount() == 0)
        return ds->fieldValue(QStringLiteral("ADR")).toString();
    QStringList names;
    const auto here = ds->bookmark();
    for (const auto b : DBGridEh1->selectedRows())
        if (ds->gotoBookmark(b))
            names << ds->fieldValue(QStringLiteral("ADR")).toString();
    ds->gotoBookmark(here);
    return names.join(u'/');
}

void TForm7::TBXIViborClick() { TfParent_Spisok::TBXIViborClick(); }

void TForm7::accept()
{
    vAdr = chosenNames();
    TfParent_Sp::accept();
}

/*
 * Gives the addressees book its own editor dialog and a choose result made of names rather than
 * keys. Insert and edit both go through runEditor, which fills the shared AddresseeEditor slot,
 * writes through the dataset's insert or update SQL and reopens at the first row. accept gathers
 * the chosen names before the base class closes the window.
 */
#include "addressees_book.h"

#include "addressee_editor.h"
#include "data_grid.h"
#include "dataset/dataset.h"

#include <QAction>
#include <QPlainTextEdit>

using kv::data::Dataset;

AddresseesBook::AddresseesBook(QWidget *owner, bool mdiChild) : ReferenceBook(owner, mdiChild, books::addressees, QStringLiteral("Form7"))
{
}

void AddresseesBook::insertRow() { runEditor(false); }

void AddresseesBook::editRow() { runEditor(true); }

void AddresseesBook::runEditor(bool editing)
{
    Dataset *ds = dataset();
    // Inserting needs only a dataset, while editing also needs it active with a current row to
    // read.
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!addresseeEditorSlot)
        addresseeEditorSlot = new AddresseeEditor(this);
    // The guard deletes the editor on every way out, whether cancelled, written or failed, so each
    // command builds a fresh dialog.
    const auto release = qScopeGuard([] { delete addresseeEditorSlot.data(); });
    AddresseeEditor &ed = *addresseeEditorSlot;
    // The key is read before the dialog runs. Insert parameters carry no ID, only the two texts.
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    ed.m_addressee->setPlainText(editing ? ds->fieldValue(QStringLiteral("ADR")).toString() : QString());
    ed.m_address->setPlainText(editing ? ds->fieldValue(QStringLiteral("ADRESS")).toString() : QString());
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        QVariantMap params{{QStringLiteral("ADR"), ed.m_addressee->toPlainText()},
                           {QStringLiteral("ADRESS"), ed.m_address->toPlainText()}};
        if (editing)
            params.insert(QStringLiteral("ID"), id);
        // A failed write is shown to the user and not passed on, and the reopen is then skipped.
        runWrite(editing ? ds->updateSql() : ds->insertSql(), params);
        reopenAtFirst();
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
}

// With nothing selected, the result is the current row's ADR. Otherwise each selected bookmark is
// visited, any that fail to resolve are skipped, and the row position is restored; for example,
// two rows give "A/B".
QString AddresseesBook::chosenNames() const
{
    Dataset *ds = dataset();
    // The result is empty when there is no dataset, it is closed or empty, or it lacks an ADR
    // column.
    if (!ds || !ds->isActive() || ds->isEmpty() || ds->fieldIndex(QStringLiteral("ADR")) < 0)
        return {};
    if (m_grid->selectedCount() == 0)
        return ds->fieldValue(QStringLiteral("ADR")).toString();
    QStringList names;
    const auto here = ds->bookmark();
    for (const auto b : m_grid->selectedRows())
        if (ds->gotoBookmark(b))
            names << ds->fieldValue(QStringLiteral("ADR")).toString();
    ds->gotoBookmark(here);
    return names.join(u'/');
}

void AddresseesBook::chooseRows() { ListWindow::chooseRows(); }

void AddresseesBook::accept()
{
    chosenAddressees = chosenNames();
    ReferenceBook::accept();
}

#include "outgoing_list.h"

#include "data_grid.h"
#include "dataset/dataset.h"
#include "list_setup.h"

#include <QKeyEvent>

OutgoingList::OutgoingList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok_Isxod"), QStringLiteral("Картотека документов - исходящие"), QStringLiteral("Spisok_Isxod"),
                   &kv::data::DataCatalogue::dsSpisok_Isxod_Post);
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F4) {
            e->accept();
            gridDoubleClicked();
        } else if (e->key() == Qt::Key_Insert) {
            e->accept();
            emit newDocumentRequested();
        }
    });
}

int OutgoingList::currentDocumentKey() const
{
    kv::data::Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldValue(QStringLiteral("ID")).toInt();
}

void OutgoingList::gridDoubleClicked()
{
    if (const int id = currentDocumentKey(); id > 0)
        emit openDocumentRequested(id);
}

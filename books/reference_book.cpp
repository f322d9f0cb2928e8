#include "reference_book.h"

#include "data_grid.h"
#include "dataset/dataset.h"
#include "list_setup.h"
#include "platform/messages.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

using kv::data::Dataset;
using kv::data::TDM;
using kv::data::UnitOfWork;
using kv::platform::Messages;

TfParent_Sp::TfParent_Sp(QWidget *owner, bool mdiChild, const BookDescriptor &book, const QString &objectName)
    : TfParent_Spisok(owner, mdiChild), m_book(book)
{
    TBXIInsert = new QAction(QStringLiteral("Новый"), this);
    TBXIInsert->setObjectName(QStringLiteral("TBXIInsert"));
    TBXIEdit = new QAction(QStringLiteral("Редактировать"), this);
    TBXIEdit->setObjectName(QStringLiteral("TBXIEdit"));
    TBXIDelete = new QAction(QStringLiteral("Удалить"), this);
    TBXIDelete->setObjectName(QStringLiteral("TBXIDelete"));
    for (QAction *item : {TBXIInsert, TBXIEdit, TBXIDelete})
        addItem(item);
    // The handlers are virtual: each book supplies its own.
    connect(TBXIInsert, &QAction::triggered, this, [this] { TBXIInsertClick(); });
    connect(TBXIEdit, &QAction::triggered, this, [this] { TBXIEditClick(); });
    connect(TBXIDelete, &QAction::triggered, this, [this] { TBXIDeleteClick(); });
    connect(DBGridEh1, &TDBGridEh::keyPressed, this, &TfParent_Sp::onBookKey);

    initListWindow(this, objectName, book.caption, book.section, book.dataset);
    TBXSubmenuItem2->setEnabled(true);
}

void TfParent_Sp::addItem(QAction *item)
{
    if (!item) {
        TBItemContainer1 << nullptr;
        mFunctions->addSeparator();
        pmSpisok->addSeparator();
        return;
    }
    TBItemContainer1 << item;
    mFunctions->addAction(item);
    pmSpisok->addAction(item);
}

void TfParent_Sp::onBookKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        e->accept();
        TBXIEditClick();
        break;
    case Qt::Key_Insert:
        e->accept();
        TBXIInsertClick();
        break;
    default:
        break;
    }
}

void TfParent_Sp::runWrite(const QString &sql, const QVariantMap &params)
{
    TDM *db = TDM::instance();
    if (!db)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с БД"));
    TDM &dm = *db;
    UnitOfWork uow(dm);
    kv::fb::Statement st(dm.dbDolmar, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        st.setParam(it.key(), it.value());
    uow.exec(st);
    uow.commit();
}

void TfParent_Sp::TBXIDeleteClick()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    const int selected = DBGridEh1->selectedCount();
    if (selected > 0) {
        if (Messages::question(QStringLiteral("Удалить ") + QString::number(selected) +
                               QStringLiteral(" запись из справочника?")) != Messages::Answer::Yes)
            return;
        deleteSelected();
        return;
    }
    if (Messages::question(QStringLiteral("Удалить запись из справочника?")) != Messages::Answer::Yes)
        return;
    deleteCurrent();
}

void TfParent_Sp::deleteCurrent()
{
    Dataset *ds = dataset();
    try {
        UnitOfWork uow(*TDM::instance());
        ds->remove();
        uow.commit();
    } catch (const std::exception &e) {
        TDM::showError(e);
        // The row stays: the dataset is read again as the server has it.
        rereadAfterFailure();
    }
}

void TfParent_Sp::deleteSelected()
{
    Dataset *ds = dataset();
    const QList<kv::data::Dataset::Bookmark> rows = DBGridEh1->selectedRows();
    DBGridEh1->clearSelection();
    try {
        UnitOfWork uow(*TDM::instance());
        for (const auto b : rows)
            if (ds->gotoBookmark(b))
                ds->remove();
        uow.commit();
    } catch (const std::exception &e) {
        TDM::showError(e);
        rereadAfterFailure();
    }
}

void TfParent_Sp::deleteCurrentByStatement()
{
    Dataset *ds = dataset();
    try {
        runWrite(ds->deleteSql(), {{QStringLiteral("ID"), ds->fieldValue(QStringLiteral("ID"))}});
        reopenAtFirst();
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfParent_Sp::rereadAfterFailure()
{
    try {
        rereadCurrent();
    } catch (const std::exception &e) {
        TDM::showError(e);
    }
}

void TfParent_Sp::reopenAtFirst()
{
    if (Dataset *ds = dataset()) {
        ds->reopen();
        ds->first();
    }
}

void TfParent_Sp::rereadCurrent()
{
    if (Dataset *ds = dataset())
        ds->refresh();
}

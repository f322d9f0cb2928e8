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
using kv::data::DataModule;
using kv::data::UnitOfWork;
using kv::platform::Messages;

ReferenceBook::ReferenceBook(QWidget *owner, bool mdiChild, const BookDescriptor &book, const QString &objectName)
    : ListWindow(owner, mdiChild), m_book(book)
{
    m_insert = new QAction(QStringLiteral("Новый"), this);
    m_insert->setObjectName(QStringLiteral("TBXIInsert"));
    m_edit = new QAction(QStringLiteral("Редактировать"), this);
    m_edit->setObjectName(QStringLiteral("TBXIEdit"));
    m_delete = new QAction(QStringLiteral("Удалить"), this);
    m_delete->setObjectName(QStringLiteral("TBXIDelete"));
    for (QAction *item : {m_insert, m_edit, m_delete})
        addItem(item);
    // The handlers are virtual: each book supplies its own.
    connect(m_insert, &QAction::triggered, this, [this] { insertRow(); });
    connect(m_edit, &QAction::triggered, this, [this] { editRow(); });
    connect(m_delete, &QAction::triggered, this, [this] { deleteRows(); });
    connect(m_grid, &DataGrid::keyPressed, this, &ReferenceBook::onBookKey);

    initListWindow(this, objectName, book.caption, book.section, book.dataset);
    m_functionsButton->setEnabled(true);
}

void ReferenceBook::addItem(QAction *item)
{
    if (!item) {
        m_commands << nullptr;
        m_functionsMenu->addSeparator();
        m_gridMenu->addSeparator();
        return;
    }
    m_commands << item;
    m_functionsMenu->addAction(item);
    m_gridMenu->addAction(item);
}

void ReferenceBook::onBookKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        e->accept();
        editRow();
        break;
    case Qt::Key_Insert:
        e->accept();
        insertRow();
        break;
    default:
        break;
    }
}

void ReferenceBook::runWrite(const QString &sql, const QVariantMap &params)
{
    DataModule *db = DataModule::instance();
    if (!db)
        throw kv::fb::Error::client(QStringLiteral("Нет соединения с БД"));
    DataModule &dm = *db;
    UnitOfWork uow(dm);
    kv::fb::Statement st(dm.db, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        st.setParam(it.key(), it.value());
    uow.exec(st);
    uow.commit();
}

void ReferenceBook::deleteRows()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    const int selected = m_grid->selectedCount();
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

void ReferenceBook::deleteCurrent()
{
    Dataset *ds = dataset();
    try {
        UnitOfWork uow(*DataModule::instance());
        ds->remove();
        uow.commit();
    } catch (const std::exception &e) {
        DataModule::showError(e);
        // The row stays: the dataset is read again as the server has it.
        rereadAfterFailure();
    }
}

void ReferenceBook::deleteSelected()
{
    Dataset *ds = dataset();
    const QList<kv::data::Dataset::Bookmark> rows = m_grid->selectedRows();
    m_grid->clearSelection();
    try {
        UnitOfWork uow(*DataModule::instance());
        for (const auto b : rows)
            if (ds->gotoBookmark(b))
                ds->remove();
        uow.commit();
    } catch (const std::exception &e) {
        DataModule::showError(e);
        rereadAfterFailure();
    }
}

void ReferenceBook::deleteCurrentByStatement()
{
    Dataset *ds = dataset();
    try {
        runWrite(ds->deleteSql(), {{QStringLiteral("ID"), ds->fieldValue(QStringLiteral("ID"))}});
        reopenAtFirst();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void ReferenceBook::rereadAfterFailure()
{
    try {
        rereadCurrent();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void ReferenceBook::reopenAtFirst()
{
    if (Dataset *ds = dataset()) {
        ds->reopen();
        ds->first();
    }
}

void ReferenceBook::rereadCurrent()
{
    if (Dataset *ds = dataset())
        ds->refresh();
}

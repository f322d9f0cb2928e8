#pragma once
// The base of the reference books and what their commands share.
#include "book_descriptor.h"
#include "core/data_module.h"
#include "list_window.h"
#include "main_frame.h"

#include <QDialog>
#include <QScopeGuard>
#include <QVariantMap>

class QAction;

// A reference book: a list window over one shared dataset with "Новый",
// "Редактировать" and "Удалить", opened from the menu or to choose from.
class ReferenceBook : public ListWindow {
    Q_OBJECT
public:
    ReferenceBook(QWidget *owner, bool mdiChild, const BookDescriptor &book, const QString &objectName);

    const BookDescriptor &book() const { return m_book; }

    // m_commands: the items shown in "Функции" and in the grid's context menu.
    QList<QAction *> m_commands;
    QAction *m_insert;
    QAction *m_edit;
    QAction *m_delete;

    // Runs one write statement as a unit of work on updateTransaction: started unless it
    // runs, committed, rolled back on any failure (the error passes the data module).
    static void runWrite(const QString &sql, const QVariantMap &params);

public slots:
    virtual void insertRow() {}
    virtual void editRow() {}
    // Deletes the selected rows, or the current one, after one question.
    virtual void deleteRows();

protected:
    // Adds an item to m_commands (nullptr: a separator).
    void addItem(QAction *item);
    // Deletion of the current row after the question; the base deletes through the dataset.
    virtual void deleteCurrent();
    void deleteSelected();
    // The book's own deletion: the delete statement with id, then the book reopened.
    void deleteCurrentByStatement();
    // The book after an insert or an edit.
    void reopenAtFirst();
    void rereadCurrent();
    // After a failed deletion: the rows as the server has them.
    void rereadAfterFailure();
    // A name editor for one command: created on first use, freed when the command ends.
    // On OK the statement runs with ID (editing) and NAIM, then the book shows the change.
    template <class Editor>
    void runNameEditor(kv::windows::Slot<Editor> &slot, bool editing, bool stayOnRow);

private:
    void onBookKey(QKeyEvent *e);
    const BookDescriptor &m_book;
};

template <class Editor>
void ReferenceBook::runNameEditor(kv::windows::Slot<Editor> &slot, bool editing, bool stayOnRow)
{
    kv::data::Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!slot)
        slot = new Editor(this);
    const auto release = qScopeGuard([&slot] { delete slot.data(); });
    Editor &ed = *slot;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    ed.setName(editing ? ds->fieldValue(QStringLiteral("NAIM")).toString() : QString());
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        if (editing) {
            runWrite(ds->updateSql(), {{QStringLiteral("ID"), id}, {QStringLiteral("NAIM"), ed.name()}});
            stayOnRow ? rereadCurrent() : reopenAtFirst();
        } else {
            runWrite(ds->insertSql(), {{QStringLiteral("NAIM"), ed.name()}});
            reopenAtFirst();
        }
    } catch (const std::exception &e) {
        kv::data::DataModule::showError(e);
    }
}

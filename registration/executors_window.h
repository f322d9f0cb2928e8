#pragma once
// The executors of one document in their order (the first is responsible): adding one
// (with its movement entry for an incoming document), deleting one, and moving one up or
// down. Embedded in the registration card (close hidden) or shown modally from the lists.
#include "main_frame.h"
#include "window_base.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class DataGrid;
namespace kv::data {
class Dataset;
}

class ExecutorsWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit ExecutorsWindow(QWidget *owner = nullptr);
    ExecutorsWindow(QWidget *owner, QWidget *panel);

    static constexpr const char *kCaption = "Добавить исполнителей";

    void showDocument(int registrationKey);
    int documentKey() const { return m_documentKey; }
    // Adds the named executor; false when nothing was added.
    bool addExecutor(const QString &name, const QDate &date);
    // Changes the current executor to the named employee and date; false when nothing
    // was changed.
    bool changeExecutor(const QString &name, const QDate &date);
    // The text printed above the list: two empty lines and the document's number.
    QString printHeading() const;

    QToolBar *m_toolBar;
    QAction *m_insert, *m_edit, *m_delete, *m_up, *m_down, *m_export, *m_print, *m_refresh, *m_close;
    QMenu *m_gridMenu; // "Новый", "Редактировать", "Удалить"
    DataGrid *m_grid;
    QLabel *m_statusBar, *m_responsible;
    kv::data::Dataset *m_executors = nullptr;

public slots:
    void insertExecutor();
    void editExecutor();
    void exportList();
    void printList();
    void deleteExecutor();
    void moveUp() { moveCurrent(true); }
    void moveDown() { moveCurrent(false); }
    void reread();
    // Esc: a modal window closes with the OK result; an embedded one stays in its card.
    void reject() override;

private:
    void build();
    void moveCurrent(bool up);
    int m_documentKey = 0;
};

inline kv::windows::Slot<ExecutorsWindow> executorsWindowSlot;

namespace registration {
// The executors of the document with this registration key shown modally (from the
// lists); nothing for no document. Esc closes it.
void showExecutors(QWidget *owner, int registrationKey);
} // namespace registration

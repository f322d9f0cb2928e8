#pragma once
// A list window shown in the detail panel of another list's grid, filtered to the host's
// current row: created once in its own slot, reused for every row, moved into whichever
// host asked last, with its navigator's conditions rewritten for each row.
#include "list_context.h"
#include "list_window.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>
#include <optional>

namespace kv::data {
class Dataset;
}

// What a host shows: the embedded list's navigator and how its conditions are reset.
struct DetailListSpec {
    int setNavId = 0;
    QString key;        // navigator key, e.g. "1004\"
    QString submenu;    // e.g. "NavSubmenuItem_SPISOK_VXOD3"
    QString dataSource; // e.g. "dsSpisok_Vxod_Post3"
    ParameterSet parameters = ParameterSet::RowLimit;
    // Restore the stored default first, set these titles (by field), show only these fields.
    bool restoreDefault = false;
    QList<QPair<QString, QString>> titles;
    QStringList shown;
};

// The "равно" conditions (field, value) for the host's row; none when the row has no detail.
using DetailConditions = std::optional<QList<QPair<QString, QString>>>;

class EmbeddedDetail : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<ListWindow *(QWidget *panel)>;
    using Conditions = std::function<DetailConditions(kv::data::Dataset &host)>;

    // Turns the host grid's detail panel on and shows the detail whenever it opens.
    EmbeddedDetail(ListWindow *host, QPointer<ListWindow> &slot, Factory create, DetailListSpec spec,
                   Conditions conditions);

    // Shows the detail of the host's current row. Raises
    // "Ошибка создания объекта (Навигатор)! Повторите действие." when the navigator cannot be made.
    void showForCurrentRow();
    // The embedded window while it exists.
    ListWindow *window() const { return m_slot; }
    // Runs once on a newly created embedded window (a second level of detail).
    std::function<void(ListWindow *)> m_onCreated;

private:
    QPointer<ListWindow> m_host;
    QPointer<ListWindow> &m_slot;
    Factory m_create;
    DetailListSpec m_spec;
    Conditions m_conditions;
};

// The embedded windows, one of each kind for the whole program.
inline QPointer<ListWindow> embeddedExtraControlListSlot; // in the incoming journal and the incoming list
inline QPointer<ListWindow> embeddedOutgoingJournalSlot;  // in the extra control list
inline QPointer<ListWindow> embeddedDeadlinesListSlot;    // in the outgoing journal
inline QPointer<ListWindow> embeddedStateListSlot;        // in the deadlines list

// The detail of the incoming documents' extra control dates, as the incoming journal and
// the incoming list show it.
DetailListSpec extraControlDetailSpec();

#pragma once
// The days off that control dates skip (NON_WORKING_DAYS): the administrator adds and
// deletes days and loads the shipped production calendar; others only read it.
#include "main_frame.h"
#include "window_base.h"

class QAction;
class QLineEdit;
class DataGrid;
namespace kv::data {
class Dataset;
}
namespace kv::widgets {
class DateEdit;
}

namespace kv::admin {

class NonWorkingDaysWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit NonWorkingDaysWindow(QWidget *owner = nullptr, bool mdiChild = true);

    static constexpr const char *kCaption = "Производственный календарь (нерабочие дни)";

    bool mayEdit() const { return m_mayEdit; }

    kv::widgets::DateEdit *m_day;
    QLineEdit *m_note;
    QAction *m_add, *m_delete, *m_load, *m_refresh;
    DataGrid *m_grid;
    kv::data::Dataset *m_days = nullptr;

public slots:
    // Adds (or renames) the day of the editors; false when refused or failed.
    bool addDay();
    void deleteDay();
    // Adds the days of the shipped calendar that the table does not hold.
    void loadShippedCalendar();
    void reread();

private:
    bool m_mayEdit = false;
};

inline kv::windows::Slot<NonWorkingDaysWindow> nonWorkingDaysWindowSlot;

} // namespace kv::admin

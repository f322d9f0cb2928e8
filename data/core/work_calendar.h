#pragma once
// Working days for control dates: a control date that falls on a day off is due on the
// next working day. The days off are the rows of NON_WORKING_DAYS for the years the table
// knows (Saturdays and Sundays listed there too, so a working Saturday is simply absent);
// a year with no row takes Saturdays and Sundays. The program parameter Kontrol_Work_Days
// ("0") turns the rule off: then every date is due on the day itself.
#include <QDate>
#include <QSet>
#include <QString>

namespace kv::data {

class DataModule;

// The PARAMS row that turns the rule on ("1", the default) or off ("0").
inline const QString kWorkDaysParam = QStringLiteral("Kontrol_Work_Days");

// The state of a deadline against a reference date.
enum class DeadlineState { None, Overdue, Today, Upcoming };

class WorkCalendar {
public:
    // The rule off: every day is a working day.
    WorkCalendar() = default;
    WorkCalendar(bool enabled, const QSet<QDate> &daysOff);
    // The calendar stored in the database of dm (parameter and table).
    static WorkCalendar read(DataModule &dm);

    bool enabled() const { return m_enabled; }
    bool isWorkingDay(const QDate &day) const;
    // The day a control date is due: the date itself, or the next working day.
    QDate dueDate(const QDate &deadline) const;
    // Overdue, today or upcoming by the due date; None without a deadline. Without a
    // reference date every deadline is upcoming.
    DeadlineState deadlineState(const QDate &deadline, const QDate &reference) const;

private:
    bool m_enabled = false;
    QSet<QDate> m_daysOff;
    QSet<int> m_knownYears;
};

} // namespace kv::data

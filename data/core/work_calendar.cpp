#include "work_calendar.h"

#include "data_module.h"
#include "fb/fb_statement.h"

namespace kv::data {

WorkCalendar::WorkCalendar(bool enabled, const QSet<QDate> &daysOff) : m_enabled(enabled), m_daysOff(daysOff)
{
    for (const QDate &d : daysOff)
        m_knownYears.insert(d.year());
}

WorkCalendar WorkCalendar::read(DataModule &dm)
{
    const bool enabled = dm.programParameter(kWorkDaysParam).trimmed() != QLatin1String("0");
    if (!enabled)
        return {};
    QSet<QDate> days;
    dm.guarded([&] {
        fb::Statement st(dm.db, QStringLiteral("SELECT DAT FROM NON_WORKING_DAYS"));
        st.execute(dm.readTr());
        while (st.fetch())
            days.insert(st.value(0).toDate());
        st.close();
    });
    return WorkCalendar(true, days);
}

bool WorkCalendar::isWorkingDay(const QDate &day) const
{
    if (!m_enabled || !day.isValid())
        return true;
    if (m_daysOff.contains(day))
        return false;
    if (m_knownYears.contains(day.year()))
        return true;
    return day.dayOfWeek() < 6;
}

QDate WorkCalendar::dueDate(const QDate &deadline) const
{
    QDate d = deadline;
    // A run of days off is never longer than a few weeks; the bound keeps a wrong
    // table from looping.
    for (int i = 0; i < 60 && d.isValid() && !isWorkingDay(d); ++i)
        d = d.addDays(1);
    return d;
}

DeadlineState WorkCalendar::deadlineState(const QDate &deadline, const QDate &reference) const
{
    if (!deadline.isValid())
        return DeadlineState::None;
    if (!reference.isValid())
        return DeadlineState::Upcoming;
    const QDate due = dueDate(deadline);
    if (due > reference)
        return DeadlineState::Upcoming;
    return due == reference ? DeadlineState::Today : DeadlineState::Overdue;
}

} // namespace kv::data

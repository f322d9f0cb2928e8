#pragma once
// The coded state columns of the journals (acquaintance, control, approval): each code is
// drawn as a text over a colour instead of the number.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DataGrid;

struct StateCellLook {
    QColor background;
    QColor text;
    QString caption;
};

// The look of a state column's code; none for other columns and other codes.
std::optional<StateCellLook> journalStateLook(const QString &field, const QVariant &code);

// The state columns each journal draws.
inline const QStringList kIncomingStateColumns = {QStringLiteral("ACQUAINT"), QStringLiteral("PR_KONTROL")};
inline const QStringList kOutgoingStateColumns = {QStringLiteral("PR_UTVERGDEN")};

// Makes the grid draw those of the given columns it shows: the background filled and the
// text written in the cell's top-left corner.
void drawJournalStates(DataGrid *grid, const QStringList &fields);

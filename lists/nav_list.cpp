/*
 * Reports whether a value picker is set at a position and calls it with a parent widget.
 */
#include "nav_list.h"

bool TNav_List::has(int position) const
{
    return position >= 0 && position < Count && m_pickers[static_cast<size_t>(position)];
}

std::optional<QString> TNav_List::pick(int position, QWidget *parent) const
{
    if (!has(position))
        return std::nullopt;
    return m_pickers[static_cast<size_t>(position)](parent);
}

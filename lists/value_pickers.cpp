#include "value_pickers.h"

bool ValuePickers::has(int position) const
{
    return position >= 0 && position < Count && m_pickers[static_cast<size_t>(position)];
}

std::optional<QString> ValuePickers::pick(int position, QWidget *parent) const
{
    if (!has(position))
        return std::nullopt;
    return m_pickers[static_cast<size_t>(position)](parent);
}

#pragma once
// The program's value pickers, handed to every navigator: a condition row refers to
// a picker by its position, so the positions never change.
#include <QObject>

#include <array>
#include <functional>

class TfParent_Spisok;

// The list of value pickers: 0 employees, 1 correspondence kinds, 2 document kinds,
// 3 addressees, 4 postage stamps, 5 movement event kinds, 6 positions, 7 departments,
// 8 nomenclature of cases.
class TNav_List : public QObject {
public:
    // A picker opens its book to choose from, for the list window whose navigator asks.
    using Picker = std::function<void(TfParent_Spisok *list)>;
    static constexpr int Count = 9;

    explicit TNav_List(QObject *parent = nullptr) : QObject(parent) {}

    int count() const { return Count; }
    // The picker at a position; empty while its book has not provided one.
    const Picker &at(int position) const { return m_pickers.at(static_cast<size_t>(position)); }
    void set(int position, Picker picker) { m_pickers.at(static_cast<size_t>(position)) = std::move(picker); }
    // Calls the picker at a position; false when the position holds none.
    bool pick(int position, TfParent_Spisok *list) const
    {
        if (position < 0 || position >= Count || !m_pickers[static_cast<size_t>(position)])
            return false;
        m_pickers[static_cast<size_t>(position)](list);
        return true;
    }

private:
    std::array<Picker, Count> m_pickers;
};

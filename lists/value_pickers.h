#pragma once
// The program's value pickers, handed to every navigator: a condition row refers to
// a picker by its position, so the positions never change.
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

// The list of value pickers: 0 employees, 1 correspondence kinds, 2 document kinds,
// 3 addressees, 4 postage stamps, 5 document states, 6 positions, 7 departments,
// 8 nomenclature of cases.
class ValuePickers : public QObject {
    Q_OBJECT
public:
    // A picker opens its book to choose from, over the window that asks, and gives the
    // text for the condition's value cell; nothing when nothing was chosen.
    using Picker = std::function<std::optional<QString>(QWidget *parent)>;
    static constexpr int Count = 9;

    explicit ValuePickers(QObject *parent = nullptr) : QObject(parent) {}

    int count() const { return Count; }
    // The picker at a position; empty while its book has not provided one.
    const Picker &at(int position) const { return m_pickers.at(static_cast<size_t>(position)); }
    void set(int position, Picker picker) { m_pickers.at(static_cast<size_t>(position)) = std::move(picker); }
    bool has(int position) const;
    // Runs the picker at a position: the text to write into the selected cell, or nothing
    // (no picker there, the book already open, the book closed without "Выбрать").
    std::optional<QString> pick(int position, QWidget *parent) const;

private:
    std::array<Picker, Count> m_pickers;
};

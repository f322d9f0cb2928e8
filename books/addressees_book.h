#pragma once
#include "reference_book.h"

// The reference book of addressees; choosing from it gives names, not keys.
class AddresseesBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit AddresseesBook(QWidget *owner = nullptr, bool mdiChild = true);

    // The name or names chosen with "Выбрать", joined by "/".
    QString chosenAddressees;

public slots:
    void insertRow() override;
    void editRow() override;
    // Fills chosenAddressees (and chosenKeys) and closes with OK.
    void chooseRows();

protected:
    // Ctrl+Left and "Выбрать" both end here: the names are taken before the window closes.
    void accept() override;

private:
    void runEditor(bool editing);
    QString chosenNames() const;
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<AddresseesBook> addresseesBookSlot;

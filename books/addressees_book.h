#pragma once
#include "reference_book.h"

// The reference book of addressees; choosing from it gives names, not keys.
class TForm7 : public TfParent_Sp {
    Q_OBJECT
public:
    explicit TForm7(QWidget *owner = nullptr, bool mdiChild = true);

    // The name or names chosen with "Выбрать", joined by "/".
    QString vAdr;

public slots:
    void TBXIInsertClick() override;
    void TBXIEditClick() override;
    // Fills vAdr (and vID) and closes with OK.
    void TBXIViborClick();

protected:
    // Ctrl+Left and "Выбрать" both end here: the names are taken before the window closes.
    void accept() override;

private:
    void runEditor(bool editing);
    QString chosenNames() const;
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm7> Form7;

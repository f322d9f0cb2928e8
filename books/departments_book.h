#pragma once
#include "reference_book.h"

// The reference book of departments; it deletes through its own procedure and shows its record count.
class TfSp_Podrazdelen : public TfParent_Sp {
    Q_OBJECT
public:
    explicit TfSp_Podrazdelen(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void TBXIInsertClick() override;
    void TBXIEditClick() override;
    void TBXIDeleteClick() override;

protected:
    void deleteCurrent() override;
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSp_Podrazdelen> fSp_Podrazdelen;

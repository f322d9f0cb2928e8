#pragma once
#include "reference_book.h"

// The reference book of positions; it deletes through its own procedure.
class TfSp_Dolgnost : public TfParent_Sp {
    Q_OBJECT
public:
    explicit TfSp_Dolgnost(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void TBXIInsertClick() override;
    void TBXIEditClick() override;
    void TBXIDeleteClick() override;

protected:
    void deleteCurrent() override;
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSp_Dolgnost> fSp_Dolgnost;

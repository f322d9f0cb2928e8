#pragma once
#include "reference_book.h"

// The reference book of correspondence kinds.
class TForm4 : public TfParent_Sp {
    Q_OBJECT
public:
    explicit TForm4(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void TBXIInsertClick() override;
    void TBXIEditClick() override;
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm4> Form4;

#pragma once
#include "reference_book.h"

// The reference book of document kinds.
class TForm5 : public TfParent_Sp {
    Q_OBJECT
public:
    explicit TForm5(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void TBXIInsertClick() override;
    void TBXIEditClick() override;
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm5> Form5;

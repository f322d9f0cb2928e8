#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of the departments' nomenclature numbers.
class TfSp_Nomenklature : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfSp_Nomenklature(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSp_Nomenklature> fSp_Nomenklature;

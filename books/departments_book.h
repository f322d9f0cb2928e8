#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of departments.
class TfSp_Podrazdelen : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfSp_Podrazdelen(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSp_Podrazdelen> fSp_Podrazdelen;

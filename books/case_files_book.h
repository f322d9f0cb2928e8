#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of the departments' case files.
class TfSp_Delo : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfSp_Delo(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSp_Delo> fSp_Delo;

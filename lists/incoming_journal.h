#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of incoming documents of the logged-in employee.
class TfJurnal_Vxod : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfJurnal_Vxod(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfJurnal_Vxod> fJurnal_Vxod;

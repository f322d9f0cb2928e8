#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of outgoing documents of the logged-in employee.
class TfJurnal_Isxod : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfJurnal_Isxod(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfJurnal_Isxod> fJurnal_Isxod;

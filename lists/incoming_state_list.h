#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of incoming documents with the state of each.
class TSpisok_Vxod_Move : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TSpisok_Vxod_Move(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TSpisok_Vxod_Move> Spisok_Vxod_Move;

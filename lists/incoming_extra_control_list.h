#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of incoming documents under additional control.
class TSpisok_Vxod_Dop_Kontrol : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TSpisok_Vxod_Dop_Kontrol(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TSpisok_Vxod_Dop_Kontrol> Spisok_Vxod_Dop_Kontrol;

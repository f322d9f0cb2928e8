#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of incoming documents with their responsible executors.
class TSpisok_Vxod : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TSpisok_Vxod(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TSpisok_Vxod> Spisok_Vxod;

#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of outgoing documents.
class TSpisok_Isxod : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TSpisok_Isxod(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TSpisok_Isxod> Spisok_Isxod;

#pragma once
#include "list_window.h"

#include "main_frame.h"

// The general card index of all registered documents.
class TSpisok : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TSpisok(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TSpisok> Spisok;

#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of the execution deadlines of incoming documents.
class TfSpisok_Kontrol_All : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfSpisok_Kontrol_All(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSpisok_Kontrol_All> fSpisok_Kontrol_All;

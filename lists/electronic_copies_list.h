#pragma once
#include "list_window.h"

#include "main_frame.h"

// The list of the documents' electronic copies.
class TfSpisok_Korresp_File : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfSpisok_Korresp_File(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSpisok_Korresp_File> fSpisok_Korresp_File;

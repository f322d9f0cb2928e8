#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of positions.
class TfSp_Dolgnost : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TfSp_Dolgnost(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfSp_Dolgnost> fSp_Dolgnost;

#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of correspondence kinds.
class TForm4 : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TForm4(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm4> Form4;

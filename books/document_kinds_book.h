#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of document kinds.
class TForm5 : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TForm5(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm5> Form5;

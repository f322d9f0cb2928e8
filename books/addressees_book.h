#pragma once
#include "list_window.h"

#include "main_frame.h"

// The reference book of addressees, senders and recipients.
class TForm7 : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TForm7(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm7> Form7;

#pragma once
#include "list_window.h"

#include "main_frame.h"

// The journal of acquaintance with documents.
class TFJurnal_Aqcuaint : public TfParent_Spisok {
    Q_OBJECT
public:
    explicit TFJurnal_Aqcuaint(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TFJurnal_Aqcuaint> FJurnal_Aqcuaint;

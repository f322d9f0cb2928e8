#pragma once
#include "list_window.h"

#include "main_frame.h"

// The general card index of all registered documents.
class CardIndex : public ListWindow {
    Q_OBJECT
public:
    explicit CardIndex(QWidget *owner = nullptr, bool mdiChild = true);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<CardIndex> cardIndexSlot;

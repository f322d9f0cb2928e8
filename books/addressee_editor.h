#pragma once
#include "main_frame.h"

#include <QDialog>

class QPlainTextEdit;

// The editor of an addressee: its name and its location address.
class AddresseeEditor : public QDialog {
    Q_OBJECT
public:
    explicit AddresseeEditor(QWidget *owner = nullptr);

    QPlainTextEdit *m_addressee;
    QPlainTextEdit *m_address;
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<AddresseeEditor> addresseeEditorSlot;

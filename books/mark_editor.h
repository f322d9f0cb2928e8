#pragma once
// The editor of a kind of stamp: its name and its face value.
#include "main_frame.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class MarkEditor : public QDialog {
    Q_OBJECT
public:
    explicit MarkEditor(QWidget *owner = nullptr);

    static constexpr const char *kCaption = "Ввод/редактирование марки";

    QLineEdit *m_name;  // at most 30 characters
    QLineEdit *m_value; // money: the price fields' input rules
    QPushButton *m_ok, *m_cancel;
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<MarkEditor> markEditorSlot;

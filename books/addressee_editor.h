#pragma once
#include "main_frame.h"

#include <QDialog>

class QPlainTextEdit;

// The editor of an addressee: its name and its location address.
class TfAdd_Adresat : public QDialog {
    Q_OBJECT
public:
    explicit TfAdd_Adresat(QWidget *owner = nullptr);

    QPlainTextEdit *edAdresat;
    QPlainTextEdit *edAdress;
};

// The editor of the running command, empty between commands.
inline kv::app::Slot<TfAdd_Adresat> fAdd_Adresat;

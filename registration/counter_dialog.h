#pragma once
// The window in which an administrator sets the counter of registration numbers.
#include <QDialog>

class QSpinBox;

class RegistrationCounterDialog : public QDialog {
    Q_OBJECT
public:
    explicit RegistrationCounterDialog(QWidget *owner = nullptr);
    QSpinBox *m_number;
};

namespace registration {

// Whether the logged-in role may set the counters (Admin, SYSDBA).
bool maySetCounters();

// Shows the counter of incoming (kind 0) or outgoing (1) numbers and, on OK, sets it in
// the update transaction; errors are shown. Other roles are refused with a warning.
void editRegistrationCounter(int kind, QWidget *owner);

} // namespace registration

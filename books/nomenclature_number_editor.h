#pragma once
#include "main_frame.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
namespace kv::widgets {
class BookCombo;
class DateEdit;
} // namespace kv::widgets

// The editor of a department's nomenclature number: the department chosen by name, the
// number and its period of validity.
class NomenclatureNumberEditor : public QDialog {
    Q_OBJECT
public:
    explicit NomenclatureNumberEditor(QWidget *owner = nullptr);

    kv::widgets::BookCombo *m_department;
    QLineEdit *m_number;
    kv::widgets::DateEdit *m_startDate, *m_endDate;
    QPushButton *m_ok, *m_cancel;

    // The department names from the departments' shared dataset, first row to last.
    void fillDepartments();

public slots:
    // The department button: the departments book to choose from.
    void chooseDepartment();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<NomenclatureNumberEditor> nomenclatureNumberEditorSlot;

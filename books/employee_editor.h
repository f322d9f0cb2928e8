#pragma once
#include "main_frame.h"

#include <QDialog>
#include <QVariantMap>

class QPlainTextEdit;
namespace kv::data {
class Dataset;
}
namespace kv::widgets {
class BookCombo;
class DateEdit;
} // namespace kv::widgets

// The editor of an employee: names, dates, and company, department and position
// chosen from their books.
class EmployeeEditor : public QDialog {
    Q_OBJECT
public:
    explicit EmployeeEditor(QWidget *owner = nullptr);

    QPlainTextEdit *m_surname, *m_firstName, *m_patronymic;
    kv::widgets::DateEdit *m_birthDate, *m_hiredDate, *m_dismissedDate, *m_appointedDate, *m_removedDate;
    kv::widgets::BookCombo *m_company, *m_department, *m_position;

    // Fills the three drop-down lists from the books' shared datasets.
    void fillBookLists();
    void refreshCompanies();
    void refreshDepartments();
    void refreshPositions();

    // Shows the current row of the employees dataset, or empty fields.
    void showRow(const kv::data::Dataset &ds);
    void clearFields();
    // The parameters of ADD_SP_ISPOLN / EDIT_SP_ISPOLN from the fields; the three keys
    // are looked up by name (null when the name names no entry). Dates of disabled
    // fields are left out when withDisabled is false.
    QVariantMap statementParams(bool withDisabledDates) const;

public slots:
    void chooseCompany();
    void chooseDepartment();
    void choosePosition();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<EmployeeEditor> employeeEditorSlot;

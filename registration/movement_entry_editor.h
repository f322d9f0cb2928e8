#pragma once
// The editor of one movement entry: the date of the event, the employee who acted (by
// surname, with the employees book) and the state, each given as text.
#include <QDialog>

class QComboBox;
class QPushButton;
namespace kv::widgets {
class BookCombo;
class DateEdit;
}

class MovementEntryEditor : public QDialog {
    Q_OBJECT
public:
    explicit MovementEntryEditor(QWidget *parent = nullptr);

    static constexpr const char *kCaption = "Ввод/редактирование сведения о движении док-та ";

    // Refill the drop-downs from the employees (surnames) and the document states.
    void refillEmployees();
    void refillStates();

    kv::widgets::DateEdit *m_date;
    kv::widgets::BookCombo *m_employee;
    QComboBox *m_state;
    QPushButton *m_ok, *m_cancel;

public slots:
    // The employees book in choose mode; the chosen surname is selected.
    void chooseEmployee();
};

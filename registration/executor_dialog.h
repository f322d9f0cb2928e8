#pragma once
// The dialog that names an executor of a document and the date of the resolution by
// which the document was handed to him (also used for acquaintance).
#include <QDialog>

class QPushButton;
namespace kv::widgets {
class BookCombo;
class DateEdit;
}

class ExecutorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExecutorDialog(QWidget *parent = nullptr);

    static constexpr const char *kCaption = "Добавить исполнителя документа";

    kv::widgets::BookCombo *m_executor;
    kv::widgets::DateEdit *m_date;
    QPushButton *m_ok, *m_cancel;

public slots:
    // The employees book in choose mode; the chosen full name is selected.
    void chooseEmployee();

private:
    void refillEmployees();
};

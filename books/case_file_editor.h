#pragma once
#include "main_frame.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace kv::widgets {
class BookCombo;
class DateEdit;
} // namespace kv::widgets

// The editor of a case file: the nomenclature number it belongs to, chosen by its
// number, the case-file number, its title and its period of validity.
class CaseFileEditor : public QDialog {
    Q_OBJECT
public:
    explicit CaseFileEditor(QWidget *owner = nullptr);

    kv::widgets::BookCombo *m_nomenclatureNumber;
    QLineEdit *m_number;
    QPlainTextEdit *m_title;
    kv::widgets::DateEdit *m_startDate, *m_endDate;
    QPushButton *m_ok, *m_cancel;

    // The numbers (NOM) of the nomenclature numbers' shared dataset, first row to last.
    void fillNumbers();

public slots:
    // The number button: the nomenclature-numbers book to choose from.
    void chooseNumber();
};

// The editor of the running command, empty between commands.
inline kv::windows::Slot<CaseFileEditor> caseFileEditorSlot;

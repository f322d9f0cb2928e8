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
class TfAdd_Ispoln : public QDialog {
    Q_OBJECT
public:
    explicit TfAdd_Ispoln(QWidget *owner = nullptr);

    QPlainTextEdit *edIspoln, *edName, *edOtch;
    kv::widgets::DateEdit *edD_Rogden, *edD_Nach, *edD_Uvolnen, *edD_Naznach, *edD_Snat;
    kv::widgets::BookCombo *cbCompany, *cbPodrazdelen, *cbDolgnost;

    // Fills the three drop-down lists from the books' shared datasets.
    void FormCreate();
    void cbCompany_Refresh();
    void cbPodrazdelen_Refresh();
    void cbDolgnost_Refresh();

    // Shows the current row of the employees dataset, or empty fields.
    void showRow(const kv::data::Dataset &ds);
    void clearFields();
    // The parameters of ADD_SP_ISPOLN / EDIT_SP_ISPOLN from the fields; the three keys
    // are looked up by name (null when the name names no entry). Dates of disabled
    // fields are left out when withDisabled is false.
    QVariantMap statementParams(bool withDisabledDates) const;

public slots:
    void cbCompanyEditButtons0Click();
    void cbPodrazdelenEditButtons0Click();
    void cbDolgnostEditButtons0Click();
};

// The editor of the running command, empty between commands.
inline kv::app::Slot<TfAdd_Ispoln> fAdd_Ispoln;

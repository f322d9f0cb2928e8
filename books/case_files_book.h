#pragma once
#include "reference_book.h"

// The reference book of the case files of the nomenclature numbers; it deletes through
// its own procedure.
class CaseFilesBook : public ReferenceBook {
    Q_OBJECT
public:
    explicit CaseFilesBook(QWidget *owner = nullptr, bool mdiChild = true);

public slots:
    void insertRow() override;
    void editRow() override;

protected:
    void deleteCurrent() override;

private:
    void runEditor(bool editing);
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<CaseFilesBook> caseFilesBookSlot;

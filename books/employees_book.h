#pragma once
#include "reference_book.h"

class QMenu;

// The reference book of employees, with the employee editor and the history window.
class TForm6 : public TfParent_Sp {
    Q_OBJECT
public:
    explicit TForm6(QWidget *owner = nullptr, bool mdiChild = true);

    QAction *TBXSubmenuI_UsersBD;
    QAction *TBXItem1, *TBXItem2;
    QAction *TBXIHistory;

public slots:
    void TBXIInsertClick() override;
    void TBXIEditClick() override;
    // Linking a database user is done only in the users window.
    void TBXItem1Click();
    void TBXIHistoryClick();

private:
    void runEditor(bool editing);
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TForm6> Form6;

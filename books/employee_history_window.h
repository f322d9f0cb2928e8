#pragma once
#include "main_frame.h"

#include <QDialog>

class QAction;
class QLabel;
class QToolBar;
class TDBGridEh;

// The departments and positions an employee has held, for the employee current in
// the employees book.
class TfIspoln_podr_History : public QDialog {
    Q_OBJECT
public:
    explicit TfIspoln_podr_History(QWidget *owner = nullptr);

    QToolBar *TBXToolbar1;
    QAction *TBXIEdit, *tbiDelete_move_Vxod, *tbiSave_move_Vxod, *tbiCancel_move_Vxod;
    QAction *TBXItem3, *TBXItem2, *TBXItem1;
    TDBGridEh *DBGridEh1;
    QLabel *StatusBar1;

public slots:
    void tbiDelete_move_VxodClick();
    void TBXItem3Click();
    void TBXItem2Click();
    void TBXItem1Click();
};

// The one window of this kind, empty while none exists.
inline kv::app::Slot<TfIspoln_podr_History> fIspoln_podr_History;

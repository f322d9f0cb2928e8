#pragma once
#include "main_frame.h"

#include <QMainWindow>

class QMdiArea;
class QMdiSubWindow;

// The program's main window: a frame holding the child windows.
class TForm1 : public QMainWindow, public kv::app::MainFrame {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;
    QMdiArea *mdiArea() const { return m_mdi; }

    QMdiSubWindow *addChildWindow(QWidget *w) override;
    void closeChildWindow(QWidget *w) override;
    void childActivated(QWidget *w) override;

private:
    QMdiArea *m_mdi;
};

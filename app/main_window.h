#pragma once
#include <QMainWindow>

class QMdiArea;

// The program's main window: a frame holding the child windows.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi;
};

#include "main_window.h"

#include "core/dm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    if (auto *dm = kv::data::TDM::instance(); dm && dm->connected())
        setWindowTitle(dm->qFind_Params(QStringLiteral("Name_Prog_Title")));
    resize(1024, 700);
    kv::app::MainFrame::setInstance(this);
}

TForm1::~TForm1()
{
    if (kv::app::MainFrame::instance() == this)
        kv::app::MainFrame::setInstance(nullptr);
}

QMdiSubWindow *TForm1::addChildWindow(QWidget *w)
{
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    return sub;
}

void TForm1::closeChildWindow(QWidget *w)
{
    if (!w)
        return;
    w->setProperty("kvClosing", true);
    for (QMdiSubWindow *sub : m_mdi->subWindowList())
        if (sub->widget() == w) {
            sub->close();
            return;
        }
    w->close();
}

void TForm1::childActivated(QWidget *)
{
}

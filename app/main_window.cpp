#include "main_window.h"

#include "core/dm.h"

#include <QMdiArea>

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    if (auto *dm = kv::data::TDM::instance(); dm && dm->connected())
        setWindowTitle(dm->qFind_Params(QStringLiteral("Name_Prog_Title")));
    resize(1024, 700);
}

#include "help_window.h"

#include "core/dm.h"
#include "platform/messages.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfHelp::TfHelp(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fHelp"));
    setWindowTitle(QStringLiteral("Справка"));
    resize(485, 500);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    if (QWidget *o = owner ? owner->window() : nullptr)
        move(o->geometry().center() - rect().center());
    if (auto *dm = kv::data::TDM::instance(); dm && dm->dHelp && dm->dHelp->currentRow() >= 0)
        Memo1->setPlainText(dm->dHelp->fieldValue(QStringLiteral("TEXT")).toString());
}

namespace kv::app {

void Show_Help(int key, QWidget *owner)
{
    auto *dm = data::TDM::instance();
    bool found = false;
    if (dm && dm->dHelp) {
        try {
            if (!dm->dHelp->isActive())
                dm->dHelp->open();
            found = dm->dHelp->locate(QStringLiteral("ID"), key);
        } catch (const std::exception &e) {
            data::TDM::showError(e);
            return;
        }
    }
    if (!found) {
        platform::Messages::warning(QStringLiteral("Справка к данному режиму не найдена!"));
        return;
    }
    TfHelp help(owner ? owner : QApplication::activeWindow());
    help.exec();
}

} // namespace kv::app

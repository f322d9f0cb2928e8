#include "help_window.h"

#include "core/data_module.h"
#include "platform/messages.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fHelp"));
    setWindowTitle(QStringLiteral("Справка"));
    resize(485, 500);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Memo1"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    if (QWidget *o = owner ? owner->window() : nullptr)
        move(o->geometry().center() - rect().center());
    if (auto *dm = kv::data::DataModule::instance(); dm && dm->dHelp && dm->dHelp->currentRow() >= 0)
        m_text->setPlainText(dm->dHelp->fieldValue(QStringLiteral("TEXT")).toString());
}

namespace kv::windows {

void showHelp(int key, QWidget *owner)
{
    auto *dm = data::DataModule::instance();
    bool found = false;
    if (dm && dm->dHelp) {
        try {
            if (!dm->dHelp->isActive())
                dm->dHelp->open();
            found = dm->dHelp->locate(QStringLiteral("ID"), key);
        } catch (const std::exception &e) {
            data::DataModule::showError(e);
            return;
        }
    }
    if (!found) {
        platform::Messages::warning(QStringLiteral("Справка к данному режиму не найдена!"));
        return;
    }
    HelpWindow help(owner ? owner : QApplication::activeWindow());
    help.exec();
}

} // namespace kv::windows

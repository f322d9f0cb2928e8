#include "computer_browser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ComputerBrowser::ComputerBrowser(const QStringList &hosts, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ComputerBrowser"));
    setWindowTitle(QStringLiteral("Подключенные компьютеры"));
    m_hosts = new QListWidget;
    m_hosts->setObjectName(QStringLiteral("lstHosts"));
    m_hosts->addItems(hosts);
    if (m_hosts->count() > 0)
        m_hosts->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_hosts, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выберите компьютер - сервер базы данных:")));
    layout->addWidget(m_hosts);
    layout->addWidget(buttons);
}

QString ComputerBrowser::chosenHost() const
{
    const QListWidgetItem *item = m_hosts->currentItem();
    return item ? item->text() : QString();
}

#include "find_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Найти"));
    setModal(false);
    m_text = new QLineEdit;
    m_findNext = new QPushButton(QStringLiteral("Найти далее"));
    m_findNext->setDefault(true);
    m_findNext->setEnabled(false);
    m_close = new QPushButton(QStringLiteral("Отмена"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Образец:")));
    row->addWidget(m_text, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_close);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(row);
    left->addWidget(new QLabel(QStringLiteral("Поиск вниз, без учёта регистра")));
    left->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString &t) { m_findNext->setEnabled(!t.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, [this] { emit findNext(m_text->text()); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
}

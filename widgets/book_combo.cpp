#include "book_combo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace kv::widgets {

BookCombo::BookCombo(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_combo = new QComboBox(this);
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(QStringLiteral("Выбрать из справочника"));
    // Ctrl+Down in the drop-down opens the book (each drop-down its own, by focus).
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_button);
    setFocusProxy(m_combo);
    m_combo->installEventFilter(this);
    m_combo->lineEdit()->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, &BookCombo::bookRequested);
}

void BookCombo::setItems(const QStringList &names)
{
    const QString keep = text();
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    m_combo->addItems(names);
    setText(keep);
}

QStringList BookCombo::items() const
{
    QStringList names;
    for (int i = 0; i < m_combo->count(); ++i)
        names << m_combo->itemText(i);
    return names;
}

QString BookCombo::text() const { return m_combo->currentText(); }

void BookCombo::setText(const QString &text)
{
    const int i = m_combo->findText(text, Qt::MatchExactly);
    m_combo->setCurrentIndex(i);
    m_combo->setEditText(text);
}

bool BookCombo::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Down would open the list; here it opens the book.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & Qt::ControlModifier)) {
            emit bookRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kv::widgets

#include "text_limit.h"

#include "core/stored_text.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

namespace kv::widgets {

namespace {

const char *const kLimitProperty = "kvTextLimit";

// Watches one editor (and the viewport of a multi-line one) for every way a user puts
// text into it, and lets the text in only when the column can store the result.
class TextGuard : public QObject {
public:
    TextGuard(QWidget *edit, int maxLength, QString field)
        : QObject(edit), m_edit(edit), m_line(qobject_cast<QLineEdit *>(edit)),
          m_plain(qobject_cast<QPlainTextEdit *>(edit)), m_maxLength(maxLength), m_field(std::move(field))
    {
        edit->setProperty(kLimitProperty, m_maxLength);
        edit->installEventFilter(this);
        if (m_plain)
            m_plain->viewport()->installEventFilter(this);
        if (m_line && m_maxLength > 0)
            m_line->setMaxLength(m_maxLength);
        if (m_maxLength > 0 && edit->toolTip().isEmpty())
            edit->setToolTip(limitTip(m_maxLength));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (readOnly())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (watched != m_edit)
                return false;
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste))
                return !admit(QGuiApplication::clipboard()->text(QClipboard::Clipboard), false);
            const QString text = typedText(key);
            return !text.isEmpty() && !admit(text, true);
        }
        case QEvent::InputMethod: {
            const QString text = static_cast<QInputMethodEvent *>(event)->commitString();
            return !text.isEmpty() && !admit(text, true);
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (!drop->mimeData() || !drop->mimeData()->hasText() || admit(drop->mimeData()->text(), false))
                return false;
            drop->ignore();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // The middle button pastes the selection where the system has one.
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
                return false;
            return !admit(QGuiApplication::clipboard()->text(QClipboard::Selection), false);
        }
        case QEvent::ContextMenu:
            showMenu(static_cast<QContextMenuEvent *>(event));
            return true;
        default: return false;
        }
    }

private:
    bool readOnly() const { return m_line ? m_line->isReadOnly() : m_plain->isReadOnly(); }

    // The text a key puts in: printable characters, and a line break in a multi-line editor.
    QString typedText(const QKeyEvent *key) const
    {
        const QString text = key->text();
        if (text.isEmpty())
            return {};
        if (m_plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return QStringLiteral("\n");
        for (const QChar c : text)
            if (!c.isPrint() && !c.isSurrogate())
                return {};
        return text;
    }

    int length() const { return int(m_line ? m_line->text().size() : m_plain->toPlainText().size()); }
    int selectedLength() const
    {
        return int(m_line ? m_line->selectedText().size() : m_plain->textCursor().selectedText().size());
    }

    bool admit(const QString &insert, bool typed)
    {
        if (insert.isEmpty())
            return true;
        if (const QString bad = data::unstorableCharacters(insert); !bad.isEmpty()) {
            platform::Messages::warning(data::unstorableInsertMessage(m_field, bad));
            return false;
        }
        if (m_maxLength <= 0)
            return true;
        const int wouldBe = length() - selectedLength() + int(insert.size());
        if (wouldBe <= m_maxLength)
            return true;
        if (typed) {
            // A key at the limit: the editor says so where the clerk looks.
            QApplication::beep();
            QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), limitTip(m_maxLength), m_edit);
        } else {
            platform::Messages::warning(tooLongInsertMessage(m_field, m_maxLength, wouldBe));
        }
        return false;
    }

    void paste()
    {
        if (!admit(QGuiApplication::clipboard()->text(QClipboard::Clipboard), false))
            return;
        if (m_line)
            m_line->paste();
        else
            m_plain->paste();
    }

    // The paste item of an editor's standard menu: named so by the multi-line editors; the
    // one-line editor's item is known by the paste shortcut its text ends with.
    static QAction *pasteAction(QMenu *menu)
    {
        if (auto *named = menu->findChild<QAction *>(QStringLiteral("edit-paste")))
            return named;
        const QString shortcut = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction *a : menu->actions())
            if (a->text().endsWith(shortcut))
                return a;
        return nullptr;
    }

    // The editor's own menu, with its paste going through the check.
    void showMenu(QContextMenuEvent *event)
    {
        QPointer<QMenu> menu = m_line ? m_line->createStandardContextMenu()
                                      : m_plain->createStandardContextMenu(m_plain->viewport()->mapFromGlobal(event->globalPos()));
        if (QAction *pasteItem = pasteAction(menu)) {
            disconnect(pasteItem, &QAction::triggered, nullptr, nullptr);
            connect(pasteItem, &QAction::triggered, this, &TextGuard::paste);
        }
        menu->exec(event->globalPos());
        delete menu;
    }

    QWidget *m_edit;
    QLineEdit *m_line;
    QPlainTextEdit *m_plain;
    int m_maxLength;
    QString m_field;
};

} // namespace

QString limitTip(int maxLength)
{
    return QStringLiteral("Не более ") + QString::number(maxLength) + QStringLiteral(" знаков");
}

QString tooLongInsertMessage(const QString &field, int maxLength, int wouldBe)
{
    return (field.isEmpty() ? QStringLiteral("Поле") : QStringLiteral("Поле \"") + field + u'"') +
           QStringLiteral(" вмещает не более ") + QString::number(maxLength) +
           QStringLiteral(" знаков, а со вставляемым текстом в нем было бы ") + QString::number(wouldBe) +
           QStringLiteral(".\nТекст не вставлен.");
}

void limitText(QLineEdit *edit, int maxLength, const QString &field) { new TextGuard(edit, maxLength, field); }

void limitText(QPlainTextEdit *edit, int maxLength, const QString &field) { new TextGuard(edit, maxLength, field); }

void limitText(QLineEdit *edit, const QString &table, const QString &column, const QString &field)
{
    limitText(edit, data::textColumnLength(table, column), field);
}

void limitText(QPlainTextEdit *edit, const QString &table, const QString &column, const QString &field)
{
    limitText(edit, data::textColumnLength(table, column), field);
}

int textLimit(const QWidget *edit)
{
    return edit ? edit->property(kLimitProperty).toInt() : 0;
}

} // namespace kv::widgets

#include "price_input.h"

#include "core/money.h"
#include "fb/fb_error.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QVariant>

namespace kv::widgets {

namespace {

class PriceRules : public QObject {
public:
    explicit PriceRules(QLineEdit *editor) : QObject(editor), m_editor(editor) {}

    // Types one character by the rules; false when it was dropped.
    bool type(QChar c)
    {
        const std::optional<QChar> put = priceKey(m_editor->text(), c, decimalSeparator());
        if (!put)
            return false;
        m_editor->insert(QString(*put));
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_editor || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)) {
            const QString pasted = QApplication::clipboard()->text();
            for (QChar c : pasted)
                if (!type(c))
                    break;
            return true;
        }
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace || text.isEmpty() || !text.at(0).isPrint())
            return false; // Backspace, moves and editing keys go through
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        if (!type(text.at(0)) && !text.at(0).isDigit() && text.at(0) != u',' && text.at(0) != u'.')
            QApplication::beep();
        return true;
    }

private:
    QLineEdit *m_editor;
};

} // namespace

QChar decimalSeparator()
{
    const QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QChar(u',') : s.at(0);
}

std::optional<QChar> priceKey(const QString &text, QChar typed, QChar separator)
{
    const qsizetype sep = text.indexOf(separator);
    if (typed.isDigit() && typed.unicode() < 128) {
        if (sep < 0 && text.size() == 9)
            return separator;
        if (sep >= 0 && text.size() - sep - 1 >= 2)
            return std::nullopt;
        return typed;
    }
    if (typed == u',' || typed == u'.') {
        if (text.isEmpty() || sep >= 0)
            return std::nullopt;
        return separator;
    }
    return std::nullopt;
}

void installPriceRules(QLineEdit *editor)
{
    editor->installEventFilter(new PriceRules(editor));
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->setAcceptDrops(false);
}

qint64 moneyValue(const QString &text, const QString &fieldLabel)
{
    const QString t = text.trimmed();
    const std::optional<qint64> units = kv::data::parseMoney(t, decimalSeparator());
    if (!units)
        throw kv::fb::Error::client(QStringLiteral("«") + t + QStringLiteral("» не является правильной ценой (поле \"") +
                                    fieldLabel + QStringLiteral("\")."));
    return *units;
}

QVariant priceValue(const QString &text, const QString &fieldLabel)
{
    if (text.trimmed().isEmpty())
        return {};
    return kv::data::moneyParam(moneyValue(text, fieldLabel));
}

} // namespace kv::widgets

#pragma once
// A drop-down of names from a reference book with a button that opens the book.
#include <QWidget>

class QComboBox;
class QToolButton;

namespace kv::widgets {

// An editable drop-down of names with a book button ("Выбрать из справочника");
// the button and Ctrl+Down ask for the book through bookRequested().
class BookCombo : public QWidget {
    Q_OBJECT
public:
    explicit BookCombo(QWidget *parent = nullptr);

    QComboBox *combo() const { return m_combo; }
    QToolButton *button() const { return m_button; }

    // Replaces the names and keeps the text.
    void setItems(const QStringList &names);
    QStringList items() const;
    QString text() const;
    // Selects the item with that text, or shows the text as typed.
    void setText(const QString &text);

signals:
    void bookRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_combo;
    QToolButton *m_button;
};

} // namespace kv::widgets

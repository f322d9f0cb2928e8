#pragma once
// A date field that may be left empty; an empty field is a null date.
#include <QDateEdit>

namespace kv::widgets {

// A date editor with an empty state: value() is a null QDate while the field is empty.
// Delete or Backspace with the whole text selected empties it.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate value() const;
    // A null or invalid date empties the field.
    void setValue(const QDate &date);
    bool isEmpty() const { return !value().isValid(); }
    void clearValue() { setValue({}); }
    // The value for a statement parameter: the date, or a null date value.
    QVariant paramValue() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    static QDate emptyMark();
};

} // namespace kv::widgets

#pragma once
// Removing a document from one of its controls: the date of execution, who executed it,
// the course of execution and the answering outgoing document. The caller gives the
// control row; the window records the removal and its movement entry.
#include "control_store.h"
#include "main_frame.h"
#include "window_base.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace kv::widgets {
class DateEdit;
}

class RemovalWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    RemovalWindow(const registration::ControlRow &row, QWidget *owner = nullptr);

    static constexpr const char *kCaption = "Снятие документа с контроля";
    static inline const QString kEmptyDateCaption = QStringLiteral("Ошибка снятия с контроля");
    static inline const QString kEmptyDateText = QStringLiteral("Не заполнено \"Дата снятия с контроля\"");
    static inline const QString kPickerOpen = QStringLiteral("Картотека исходящих документов открыта!");
    // " (основной контроль)" or " (промежуточный контроль - dd.mm.yyyy)".
    static QString captionSuffix(const registration::ControlRow &row);

    const registration::ControlRow &row() const { return m_row; }
    bool removed() const { return m_removed; }

    QGroupBox *m_group;
    kv::widgets::DateEdit *m_date;
    QComboBox *m_executor;
    QLineEdit *m_course, *m_answer, *m_caseNumber;
    QToolButton *m_chooseAnswer;
    QPushButton *m_viewIncoming, *m_ok, *m_cancel;

public slots:
    // Records the removal; false when refused or failed (the window stays).
    bool confirm();
    void chooseAnswer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    registration::ControlRow m_row;
    bool m_removed = false;
    bool m_picking = false;
};

inline kv::windows::Slot<RemovalWindow> removalWindowSlot;

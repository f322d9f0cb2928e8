#pragma once
// The intermediate control dates of one incoming document: adding a date from a calendar
// (with its movement entry), deleting one, cancelling the removal from one. Embedded in
// the registration card or shown modally from the lists. It reads the rows of its own
// document; no shared dataset is pointed elsewhere for it.
#include "main_frame.h"
#include "window_base.h"

#include <QDate>
#include <QPointer>

class QAction;
class QLabel;
class QToolBar;
class DataGrid;
class ControlDatePicker;
namespace kv::data {
class Dataset;
}

class ControlDatesWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit ControlDatesWindow(QWidget *owner = nullptr);
    ControlDatesWindow(QWidget *owner, QWidget *panel);

    static constexpr const char *kCaption = "Промежуточные даты контроля документа";
    static inline const QString kDeleteQuestion = QStringLiteral("Удалить промежуточный контроль документа?");

    void showDocument(int registrationKey);
    int documentKey() const { return m_documentKey; }

    QToolBar *m_toolBar;
    QAction *m_insert, *m_delete, *m_cancelRemoval, *m_export, *m_print, *m_refresh, *m_close;
    DataGrid *m_grid;
    QLabel *m_statusBar;
    kv::data::Dataset *m_controls = nullptr;
    QPointer<ControlDatePicker> m_picker;

signals:
    // A control row was added, deleted or its removal cancelled.
    void controlsChanged();

public slots:
    // Shows the calendar at the window's centre.
    void insertControl();
    // Adds the day as an intermediate control of the document.
    bool addControl(const QDate &day);
    void deleteControl();
    void cancelRemoval();
    void reread();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    int m_documentKey = 0;
};

namespace registration {
// The intermediate control dates of a document in a modal window of their own, destroyed afterwards.
void showControlDates(QWidget *owner, int registrationKey);
} // namespace registration

inline kv::windows::Slot<ControlDatesWindow> controlDatesWindowSlot;

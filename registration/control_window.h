#pragma once
// Control of execution: the open control dates of incoming documents for today
// ("Текущий") or for a chosen date and period ("Предварительный"), optionally for one
// executor, each row coloured by its deadline (judged by the working-day calendar when
// it is on); removal from control, opening a document, the control register.
#include "core/work_calendar.h"
#include "main_frame.h"
#include "window_base.h"

#include <QDate>
#include <QPointer>

class QAction;
class QColor;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolBar;
class DataGrid;
class ControlDetails;
namespace kv::data {
class Dataset;
}
namespace kv::widgets {
class DateEdit;
}
namespace registration {
struct ControlRow;
}

class ControlWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit ControlWindow(QWidget *owner = nullptr, bool mdiChild = true);
    ~ControlWindow() override;

    static constexpr const char *kCaption = "Контроль документов за исполнением";
    static inline const QString kSection = QStringLiteral("Kontrol");

    enum Kind { Current = 0, Preliminary = 1, Final = 2 };
    enum Intermediate { FirstComing = 0, AllDates = 1, MainOnly = 2 };

    // What a selection asks for.
    struct Selection {
        int kind = Current;
        int intermediate = AllDates;
        QDate from, to, reference;
        QVariant executorId;  // null: every executor
        QString executorName;
        bool responsibleOnly = true;
    };
    // The statement of a selection and its parameters.
    struct Statement {
        QString sql;
        QVariantMap params;
    };
    static Statement buildStatement(const Selection &s);
    // The colours of a cell of the kind ("О", "Д") or deadline ("С", "П", "Н") column;
    // false for any other text (drawn normally).
    static bool cellColours(const QString &text, QColor &back, QColor &fore);

    // Opens the settings with the kind chosen and runs the selection (the main window's
    // "Текущий контроль" and "Предварительный").
    void openWithKind(int kind);
    // The settings' values as a selection.
    Selection selection() const;
    // The reference date of the last selection and the calendar it was judged by.
    QDate referenceDate() const { return m_reference; }
    const kv::data::WorkCalendar &calendar() const { return m_calendar; }

    // The current grid row as a control row (false without one).
    bool currentControlRow(registration::ControlRow &row) const;

    // ---- controls
    QToolBar *m_toolBar;
    QAction *m_selectAll, *m_clearSelection, *m_invertSelection, *m_remove, *m_open, *m_settings, *m_refresh, *m_sums,
        *m_print;
    QMenu *m_functionsMenu, *m_gridMenu;
    QGroupBox *m_settingsPanel;
    QComboBox *m_kind, *m_executor;
    QCheckBox *m_responsible;
    kv::widgets::DateEdit *m_from, *m_to, *m_reference_;
    QButtonGroup *m_intermediate;
    QPushButton *m_apply;
    DataGrid *m_grid;
    QLabel *m_status0, *m_status1;
    kv::data::Dataset *m_controls = nullptr;
    ControlDetails *m_details = nullptr; // made when the detail panel is first shown

public slots:
    void showSettings();
    void kindChanged();
    // Runs the selection of the settings; false when it could not be opened.
    bool runSelection();
    void removeCurrent();
    void openCurrent();
    void printRegister();
    // The row detail panel: "Дополнительные сведения документа" of the current row.
    void showDetails();

private:
    void build();
    void showColumns();
    QDate m_reference;
    kv::data::WorkCalendar m_calendar;
};

inline kv::windows::Slot<ControlWindow> controlWindowSlot;

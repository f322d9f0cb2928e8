#pragma once
// The register window: selects the incoming or outgoing documents of a date or a date
// range (incoming also for one executor), shows them with check boxes, and prints them
// through the register templates. Printing an incoming register to a printer marks its
// documents as printed; an executor's register also stores where his next one starts.
#include "core/registers.h"
#include "main_frame.h"
#include "window_base.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class DataGrid;
class ReportWindow;

class RegisterWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    static const QString kCaption; // "Печать реестров входящих/исходящих документов"
    // The setup.ini section of its size and position.
    static constexpr const char *StorageSection = "Reestr";
    static constexpr int HelpTopic = 4;
    static const QString kIncomingPrintError;
    static const QString kOutgoingPrintError;
    // Asked after an incoming register has gone to a printer: only a print the user
    // confirms marks its documents (they then leave the day's next register).
    static const QString kPrintedQuestion;

    RegisterWindow(QWidget *owner, bool mdiChild);
    ~RegisterWindow() override;

    // Opened from a menu for a kind: the options with their defaults and today's date;
    // `select` runs the selection at once.
    void prepareFor(kv::data::RegisterKind kind, bool select);

    kv::data::RegisterKind kind() const;
    // The options as the panel shows them now; false (and the message shown) when a date
    // cannot be read.
    kv::data::RegisterOptions optionsFromPanel(bool *datesValid = nullptr) const;
    // The options of the last selection, and the executor it found.
    const kv::data::RegisterOptions &selectedOptions() const { return m_selected; }
    const kv::data::RegisterExecutor &selectedExecutor() const { return m_executor; }
    bool hasSelection() const { return m_hasSelection; }

public slots:
    void showOptions();            // "Параметры отбора для печати"
    void runSelection();           // "Обновить", "Применить"
    ReportWindow *printRegister(); // "Печать": the preview, or nullptr
    void showHelp();

public:
    // ---- controls (tests drive them)
    QToolButton *m_selectionMenu;
    QAction *m_selectAll, *m_clearSelection, *m_invertSelection;
    QAction *m_showOptions, *m_refresh, *m_print, *m_help;
    QAction *m_first, *m_prior, *m_next, *m_last, *m_reread;
    QGroupBox *m_options;
    QRadioButton *m_onDate, *m_inRange;
    QLineEdit *m_date, *m_rangeFrom, *m_rangeTo;
    QComboBox *m_kind, *m_executorName;
    QCheckBox *m_previewFirst, *m_allMail, *m_reprint;
    QPushButton *m_apply;
    DataGrid *m_grid;

private:
    void chooseDateMode(bool range);
    void layOutGrid(kv::data::Dataset *ds);
    void markAfterPrint(const kv::data::PrintedRegister &printed);

    kv::data::RegisterOptions m_selected;
    kv::data::RegisterExecutor m_executor;
    bool m_hasSelection = false;
};

inline kv::windows::Slot<RegisterWindow> registerWindowSlot;

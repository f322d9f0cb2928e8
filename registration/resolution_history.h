#pragma once
// The resolution history of one incoming document: its recorded resolutions with an
// entry panel to add or change one (the author by name, the text with the book of
// standard resolutions, the date), deleting one, and "Выбрать", which hands the
// current entry back to the registration card.
#include "list_window.h"
#include "main_frame.h"
#include "window_base.h"

#include <QVariant>

class QAction;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class DataGrid;
namespace kv::data {
class Dataset;
}
namespace kv::widgets {
class BookCombo;
class DateEdit;
}

class ResolutionHistory : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit ResolutionHistory(QWidget *owner = nullptr);

    static constexpr const char *kCaption = "История резолюций документа";

    // Shows the history of the document with this registration key; cardAuthor is the
    // card's resolution author, which a new entry starts with.
    void showDocument(int registrationKey, const QString &cardAuthor);
    QVariant incomingRow() const { return m_incomingRow; }
    bool inserting() const { return m_state.inserted(); }
    bool editing() const { return m_state.edited(); }

    // The current entry: the author's full name (the surname when he is gone), the text
    // and the date.
    QString currentAuthor() const;
    QString currentText() const;
    QDate currentDate() const;

    QToolBar *m_toolBar;
    QAction *m_choose, *m_insert, *m_edit, *m_delete, *m_save, *m_cancel, *m_refresh;
    DataGrid *m_grid;
    QWidget *m_entryPanel;
    kv::widgets::DateEdit *m_date;
    kv::widgets::BookCombo *m_author;
    QLineEdit *m_text;
    QToolButton *m_chooseText;
    QStatusBar *m_statusBar;
    QLabel *m_count, *m_rowStatus, *m_dataState;
    kv::data::Dataset *m_entries = nullptr;

public slots:
    void insertEntry();
    void editEntry();
    void saveEntry();
    void cancelEntry();
    void deleteEntry();
    void chooseEntry();
    void chooseStandardText();
    void reread();
    // Esc: cancels the entry being made, otherwise closes the window.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void endEntry();
    void updateCount();
    int m_documentKey = 0;
    QVariant m_incomingRow;
    QString m_cardAuthor;
    EditStateIndicator m_state;
};

// The one history window, empty while none exists.
inline kv::windows::Slot<ResolutionHistory> resolutionHistorySlot;

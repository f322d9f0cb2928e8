#pragma once
// The stamps put on one document: kinds added from the stamps book (several at once),
// the quantity of a row edited in the grid, rows deleted. Shown modally from the card's
// stamp price; "Выбрать" closes it with OK and the card takes the stamps' total cost.
#include "main_frame.h"
#include "window_base.h"

#include <QPointer>
#include <QSpinBox>

class QAction;
class QLineEdit;
class QToolBar;
class DataGrid;
namespace kv::data {
class Dataset;
}

class DocumentStampsWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    DocumentStampsWindow(QWidget *owner, int registrationKey);

    static constexpr const char *kCaption = "Формирование цены марок из справочника ";

    int documentKey() const { return m_documentKey; }
    // The quantity editor of the row being edited; null while none is.
    QSpinBox *quantityEditor() const { return m_quantityEditor; }
    // Adds one row per stamp kind (quantity 1, the book's value) and shows them.
    void addKinds(const QList<int> &kinds);

    QToolBar *m_toolBar;
    QAction *m_choose, *m_insert, *m_delete, *m_save, *m_cancelEdit, *m_refresh, *m_close;
    DataGrid *m_grid;
    kv::data::Dataset *m_stamps = nullptr;

public slots:
    void choose();
    void insertStamps();
    void deleteStamps();
    // Opens the quantity editor on the current row (initial: a first typed digit).
    void editQuantity(const QString &initial = {});
    // Writes the edited quantity; false when it could not be written (the editor stays).
    bool saveQuantity();
    void cancelQuantity();
    void reread();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void closeEditor();
    void setEditing(bool on);
    int m_documentKey = 0;
    QPointer<QSpinBox> m_quantityEditor;
    int m_editedRow = 0; // MARK.ID of the row whose quantity is edited
};

inline kv::windows::Slot<DocumentStampsWindow> documentStampsWindowSlot;

namespace registration {

// The stamp price command of the card: opens the stamps of document registrationKey
// (nothing when the window is already open); on "Выбрать" writes the total cost into
// priceField with the workstation's decimal separator and no trailing zeros. The price
// field gets the focus afterwards, also after an error.
void chooseStampPrice(QWidget *owner, int registrationKey, QLineEdit *priceField);

} // namespace registration

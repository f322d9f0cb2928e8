#pragma once
#include "main_frame.h"

#include <QDialog>

#include <optional>

class QAction;
class DataGrid;

// The system book of movement states of incoming documents, opened only to choose
// from: a grid over the states with row selection and "Выбрать".
class DocumentStatesChooser : public QDialog {
    Q_OBJECT
public:
    explicit DocumentStatesChooser(QWidget *owner = nullptr);
    ~DocumentStatesChooser() override;

    DataGrid *m_grid;
    QAction *m_choose;
    // The key of the current row, or the keys of the selected rows joined by "/".
    QString chosenKeys;

public slots:
    void chooseRows();

private:
    QList<QPair<QString, QString>> m_titles; // the shared dataset's own titles
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<DocumentStatesChooser> documentStatesChooserSlot;

namespace books {
// The navigator's picker of movement states: the chosen keys, nothing when the chooser
// is already open ("Справочник состояния документа уже открыт!") or closed without
// choosing.
std::optional<QString> chooseDocumentStates(QWidget *owner);
} // namespace books

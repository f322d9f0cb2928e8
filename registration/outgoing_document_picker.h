#pragma once
// A modal list of outgoing documents to choose the one answering an incoming document:
// the newest first, filtered by the grid's filter row; "Выбрать" (or Enter, or a double
// click) takes the current row.
#include "window_base.h"

#include <QVariant>

class QAction;
class DataGrid;
namespace kv::data {
class Dataset;
}

class OutgoingDocumentPicker : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit OutgoingDocumentPicker(QWidget *owner = nullptr);

    static constexpr const char *kCaption = "Картотека документов - исходящие";

    // The chosen row's values (after exec() returned Accepted).
    QVariant chosenKey, chosenNumber, chosenAuthor;

    DataGrid *m_grid;
    QAction *m_choose, *m_cancel;
    kv::data::Dataset *m_documents = nullptr;

public slots:
    void chooseCurrent();
};

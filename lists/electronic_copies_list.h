#pragma once
#include "list_window.h"

#include "main_frame.h"

#include <functional>

// The electronic copies of all documents: a copy is opened with the desktop's handler or
// saved to disk, one under a chosen name or the selected ones into a chosen folder. A
// stored file name is only ever used as a bare name inside the folder written to.
class ElectronicCopiesList : public ListWindow {
    Q_OBJECT
public:
    explicit ElectronicCopiesList(QWidget *owner = nullptr, bool mdiChild = true);

    QAction *m_open, *m_saveToDisk, *m_registrationCard;
    // Opens a written file; the desktop's handler unless a test puts another in.
    std::function<bool(const QString &path)> m_openFile;

public slots:
    // "Открыть": writes the current copy into the user's private temporary folder and
    // opens it. Returns the path written (empty when nothing was written).
    QString openCopy();
    // "Сохранить на диске".
    void saveToDisk();
};

// The one window of this kind, empty while none exists.
inline kv::windows::Slot<ElectronicCopiesList> electronicCopiesListSlot;

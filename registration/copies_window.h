#pragma once
// The electronic copies of one document: adding files (dialog or dropped onto the list),
// opening one with the desktop's program, saving copies to a folder, dragging them out,
// deleting them, scanning a page, and the text recognised in the current copy. Embedded in
// the registration card's side lists or shown modally on its own.
#include "main_frame.h"
#include "window_base.h"

#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QProgressDialog;
class QToolBar;
class QToolButton;
class DataGrid;
namespace kv::data {
class Dataset;
}

class CopiesWindow : public kv::windows::WindowBase {
    Q_OBJECT
public:
    explicit CopiesWindow(QWidget *owner = nullptr);
    CopiesWindow(QWidget *owner, QWidget *panel);
    ~CopiesWindow() override;

    static constexpr const char *kCaption = "Список файлов документа";
    static constexpr const char *kStorageSection = "TfFile_doc";

    void showDocument(int registrationKey);
    int documentKey() const { return m_documentKey; }

    // Stores the files as copies, each in a unit of work of its own and streamed from the
    // file with its progress ("Отмена" stops the file under way and the rest); a failure is
    // reported and ends the run (files stored before stay). Returns how many were stored.
    int storeFiles(const QStringList &paths);
    // Writes the selected copies into the drag folder (emptied first: the files of the
    // previous drag stay until the next drag or until the window closes) and returns
    // their paths in the order of the selection; the selection is cleared.
    QStringList prepareDragOut();
    // The data a drag of those files carries (file URLs).
    QMimeData *dragData(const QStringList &paths) const;
    QString dragFolder() const;

    // How a copy written for viewing is opened; the desktop's program by default.
    static std::function<bool(const QString &path)> &desktopOpener();

    QToolBar *m_toolBar;
    QToolButton *m_selection;
    QAction *m_selectAll, *m_clearSelection, *m_invertSelection, *m_add, *m_scan, *m_delete, *m_save, *m_open;
    QMenu *m_contextMenu;
    QAction *m_contextOpen, *m_contextDelete, *m_contextSave;
    DataGrid *m_grid;
    QLabel *m_statusBar;
    QPlainTextEdit *m_copyText;
    kv::data::Dataset *m_copies = nullptr;
    QString m_lastOpened; // the file the last opening wrote
    // The progress of a copy moving into or out of the database while it moves, and how
    // long the work goes before it shows.
    QProgressDialog *m_progress = nullptr;
    int m_progressDelayMs = 500;

public slots:
    void addFiles();
    void openCurrent();
    void saveToDisk();
    void deleteCopies();
    void selectAllRows();
    void clearRowSelection();
    void invertRowSelection();
    void scanPage();
    void reread();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void showCopyText();
    void startDragOut();
    void removeDraggedFiles();
    void recognize(int copyId, const QString &name, const QByteArray &bytes);
    QList<int> selectedKeys() const;
    int currentKey() const;
    int m_documentKey = 0;
    bool m_dragging = false; // a drag from this window is under way: its drop onto the list is ignored
    QPoint m_pressAt;
    bool m_pressed = false;
};

namespace registration {
// The electronic copies of a document in a modal window of their own, destroyed afterwards.
void showCopies(QWidget *owner, int registrationKey);
} // namespace registration

inline kv::windows::Slot<CopiesWindow> copiesWindowSlot;

#include "copies_window.h"

#include "copy_store.h"
#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "icon_cell_delegate.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/private_files.h"
#include "platform/safe_file_name.h"
#include "platform/shell.h"
#include "scan_window.h"
#include "text_recognition.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QStandardPaths>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

// The list reads each copy's size, never its content.
const QString kRows = QStringLiteral(
    "SELECT f.ID, f.ID_REG, f.ICONFILE, f.NAME, OCTET_LENGTH(f.\"FILE\") AS FILE_SIZE, f.COPY_TEXT "
    "FROM FILE_DOC f WHERE f.ID_REG = :ID ORDER BY f.ID");
const QString kDeleteSelected = QStringLiteral("Удалить выделенные файлы из списка?");
const QString kDeleteOne = QStringLiteral("Удалить файл из списка?");
const QString kChooseFolder = QStringLiteral("Выбор директории для записи выбранных файлов");
const QString kDragCleanupFailed = QStringLiteral("Ошибка удаления временных файлов программы!");
// Subfolders of the private temporary folder.
const QString kDragFolder = QStringLiteral("TmpFiles");
const QString kViewFolder = QStringLiteral("view");

} // namespace

// The progress of a copy going into or out of the database, with "Отмена". It shows once
// the work has taken longer than a moment, so a small file never shows it; it is modal,
// so nothing else starts meanwhile, and it lets the events in between segments so that
// its button answers.
class CopyProgressBox {
public:
    CopyProgressBox(CopiesWindow *window, const QString &label)
        : m_window(window), m_box(label, QStringLiteral("Отмена"), 0, kSteps, window)
    {
        m_box.setObjectName(QStringLiteral("copyProgress"));
        m_box.setWindowTitle(QString::fromUtf8(CopiesWindow::kCaption));
        m_box.setWindowModality(Qt::ApplicationModal);
        m_box.setAutoReset(false);
        m_box.setAutoClose(false);
        m_box.setMinimumDuration(window->m_progressDelayMs);
        m_box.setValue(0);
        window->m_progress = &m_box;
    }
    ~CopyProgressBox()
    {
        if (m_window)
            m_window->m_progress = nullptr;
    }
    CopyProgressBox(const CopyProgressBox &) = delete;
    CopyProgressBox &operator=(const CopyProgressBox &) = delete;

    void setLabel(const QString &label) { m_box.setLabelText(label); }
    registration::CopyProgress progress()
    {
        return [this](qint64 done, qint64 total) {
            const int step = total > 0 ? int(std::min<qint64>(kSteps, done * kSteps / total)) : 0;
            if (step != m_box.value())
                m_box.setValue(step);
            QCoreApplication::processEvents();
            return !m_box.wasCanceled();
        };
    }
    bool cancelled() const { return m_box.wasCanceled(); }

private:
    static constexpr int kSteps = 1000;
    QPointer<CopiesWindow> m_window;
    QProgressDialog m_box;
};

std::function<bool(const QString &)> &CopiesWindow::desktopOpener()
{
    static std::function<bool(const QString &)> opener = [](const QString &path) {
        return kv::platform::openWithDesktop(path);
    };
    return opener;
}

CopiesWindow::CopiesWindow(QWidget *owner) : WindowBase(owner)
{
    setStorageSection(QString::fromLatin1(kStorageSection));
    build();
    finishCreation();
}

CopiesWindow::CopiesWindow(QWidget *owner, QWidget *panel) : WindowBase(owner, panel)
{
    build();
    finishCreation();
}

CopiesWindow::~CopiesWindow() { removeDraggedFiles(); }

void CopiesWindow::build()
{
    setObjectName(QStringLiteral("File_doc"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);

    // The split button: a click selects all rows, its menu has the three selection commands.
    m_selection = new QToolButton(m_toolBar);
    m_selection->setText(QStringLiteral("Выделение записей"));
    m_selection->setToolTip(QStringLiteral("Выделение записей"));
    m_selection->setPopupMode(QToolButton::MenuButtonPopup);
    auto *selectionMenu = new QMenu(m_selection);
    m_selectAll = selectionMenu->addAction(QStringLiteral("Выделить все"));
    m_clearSelection = selectionMenu->addAction(QStringLiteral("Отменить выделение"));
    m_invertSelection = selectionMenu->addAction(QStringLiteral("Инвертировать"));
    m_selection->setMenu(selectionMenu);
    m_toolBar->addWidget(m_selection);
    connect(m_selection, &QToolButton::clicked, this, &CopiesWindow::selectAllRows);

    auto add = [this](const QString &text, const QString &hint) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(hint);
        return a;
    };
    m_add = add(QStringLiteral("Добавить файл"), QStringLiteral("Добавить файл"));
    m_scan = add(QStringLiteral("Сканировать в файл(изображение)"), QStringLiteral("Сканировать в файл(изображение)"));
    m_delete = add(QStringLiteral("Удалить из списка"), QStringLiteral("Удалить из списка"));
    m_save = add(QStringLiteral("Сохранить на диске"), QStringLiteral("Сохранить на диске"));
    m_open = add(QStringLiteral("Открыть файл"), QStringLiteral("Открыть файл"));
    layout->addWidget(m_toolBar);

    auto *split = new QSplitter(Qt::Vertical, this);
    m_grid = new DataGrid(split);
    m_copyText = new QPlainTextEdit(split);
    m_copyText->setReadOnly(true);
    m_copyText->setPlaceholderText(QStringLiteral("Распознанный текст копии"));
    m_copyText->setObjectName(QStringLiteral("copyText"));
    split->addWidget(m_grid);
    split->addWidget(m_copyText);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    m_statusBar = new QLabel(QStringLiteral(" Ins - Добавить; Del - Удалить запись; Enter - Просмотр содержимого"), this);
    layout->addWidget(m_statusBar);

    m_contextMenu = new QMenu(this);
    m_contextOpen = m_contextMenu->addAction(QStringLiteral("Открыть файл"));
    m_contextDelete = m_contextMenu->addAction(QStringLiteral("Удалить файл(ы)"));
    m_contextSave = m_contextMenu->addAction(QStringLiteral("Сохранить файл(ы) на диске"));

    connect(m_selectAll, &QAction::triggered, this, &CopiesWindow::selectAllRows);
    connect(m_clearSelection, &QAction::triggered, this, &CopiesWindow::clearRowSelection);
    connect(m_invertSelection, &QAction::triggered, this, &CopiesWindow::invertRowSelection);
    connect(m_add, &QAction::triggered, this, &CopiesWindow::addFiles);
    connect(m_scan, &QAction::triggered, this, &CopiesWindow::scanPage);
    connect(m_delete, &QAction::triggered, this, &CopiesWindow::deleteCopies);
    connect(m_save, &QAction::triggered, this, &CopiesWindow::saveToDisk);
    connect(m_open, &QAction::triggered, this, &CopiesWindow::openCurrent);
    connect(m_contextOpen, &QAction::triggered, this, &CopiesWindow::openCurrent);
    connect(m_contextDelete, &QAction::triggered, this, &CopiesWindow::deleteCopies);
    connect(m_contextSave, &QAction::triggered, this, &CopiesWindow::saveToDisk);
    connect(m_grid, &DataGrid::cellRightClicked, this, [this](int, int, const QPoint &at) {
        m_contextOpen->setEnabled(m_grid->selectedCount() == 0);
        m_contextMenu->popup(at);
    });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](int, int) { openCurrent(); });
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return;
        switch (e->key()) {
        case Qt::Key_Insert: e->accept(); addFiles(); break;
        case Qt::Key_Delete: e->accept(); deleteCopies(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: e->accept(); openCurrent(); break;
        default: break;
        }
    });

    QWidget *viewport = m_grid->view()->viewport();
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);

    if (DataModule *dm = DataModule::instance()) {
        m_copies = new Dataset(*dm, QStringLiteral("dsFile_Doc"), this);
        m_copies->setSelectSql(kRows);
        m_copies->setParam(QStringLiteral("ID"), QVariant());
        const QList<QPair<QString, QString>> shown{{QStringLiteral("ICONFILE"), QStringLiteral("Тип файла")},
                                                   {QStringLiteral("NAME"), QStringLiteral("Имя файла")},
                                                   {QStringLiteral("FILE_SIZE"), QStringLiteral("Файл")}};
        for (const auto &[field, title] : shown)
            m_copies->fieldDef(field).displayLabel = title;
        m_copies->open();
        m_grid->setDataset(m_copies);
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            const QString name = fi >= 0 ? m_copies->field(fi).name : QString();
            bool visible = false;
            for (const auto &s : shown)
                visible = visible || name.compare(s.first, Qt::CaseInsensitive) == 0;
            m_grid->setColumnVisible(col, visible);
            if (name.compare(QLatin1String("ICONFILE"), Qt::CaseInsensitive) == 0) {
                m_grid->view()->setItemDelegateForColumn(col, new kv::widgets::IconCellDelegate(m_copies, QStringLiteral("ICONFILE"), QStringLiteral("ID"), m_grid));
                m_grid->setColumnWidth(col, 60);
            } else if (name.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0) {
                m_grid->setColumnWidth(col, 300);
            }
        }
        connect(m_copies, &Dataset::currentChanged, this, &CopiesWindow::showCopyText);
        connect(m_copies, &Dataset::afterOpen, this, &CopiesWindow::showCopyText);
    }
    connect(registration::CopyTextRecognizer::instance(), &registration::CopyTextRecognizer::textStored, this,
            [this](int copyId, const QString &) {
                if (!m_copies)
                    return;
                for (int row = 0; row < m_copies->recordCount(); ++row)
                    if (m_copies->value(row, QStringLiteral("ID")).toInt() == copyId) {
                        reread();
                        return;
                    }
            });
    resize(640, 400);
}

void CopiesWindow::showDocument(int registrationKey)
{
    m_documentKey = registrationKey;
    reread();
}

void CopiesWindow::reread()
{
    if (!m_copies)
        return;
    try {
        const QVariant current = m_copies->isEmpty() ? QVariant() : m_copies->fieldValue(QStringLiteral("ID"));
        m_copies->setParam(QStringLiteral("ID"), m_documentKey > 0 ? QVariant(m_documentKey) : QVariant());
        m_copies->reopen();
        if (current.isValid())
            m_copies->locate(QStringLiteral("ID"), current);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    showCopyText();
}

void CopiesWindow::showCopyText()
{
    if (!m_copies || m_copies->isEmpty())
        m_copyText->clear();
    else
        m_copyText->setPlainText(m_copies->fieldValue(QStringLiteral("COPY_TEXT")).toString());
}

int CopiesWindow::currentKey() const
{
    return m_copies && !m_copies->isEmpty() ? m_copies->fieldValue(QStringLiteral("ID")).toInt() : 0;
}

QList<int> CopiesWindow::selectedKeys() const
{
    QList<int> keys;
    for (const auto b : m_grid->selectedRows()) {
        const int row = m_copies->rowOf(b);
        if (row >= 0)
            keys << m_copies->value(row, QStringLiteral("ID")).toInt();
    }
    return keys;
}

void CopiesWindow::recognize(int copyId, const QString &name, const QByteArray &bytes)
{
    registration::CopyTextRecognizer::instance()->recognize(copyId, name, bytes);
}

int CopiesWindow::storeFiles(const QStringList &paths)
{
    if (m_documentKey <= 0)
        return 0;
    int stored = 0;
    CopyProgressBox box(this, {});
    for (const QString &path : paths) {
        try {
            box.setLabel(QStringLiteral("Сохранение файла «%1» в базе данных...").arg(QFileInfo(path).fileName()));
            const registration::StoredCopy copy = registration::addCopyFromFile(m_documentKey, path, box.progress());
            ++stored;
            if (!copy.bytes.isEmpty())
                recognize(copy.id, copy.name, copy.bytes);
        } catch (const registration::CopyCancelled &) {
            // Stopped by the user: that file and the ones after it are not stored.
            break;
        } catch (const registration::CopyRefused &e) {
            Messages::warning(e.text());
            break;
        } catch (const std::exception &e) {
            DataModule::showError(e);
            Messages::error(registration::kCopyAddFailed);
            break;
        }
    }
    reread();
    return stored;
}

void CopiesWindow::addFiles()
{
    if (m_documentKey <= 0)
        return;
    // The dialog opens where the user took files from last time (kept in setup.ini), at
    // first in his documents folder.
    const QString lastFolderKey = QStringLiteral("LastFolder");
    QString start = kv::platform::IniFile(iniPath()).readString(QString::fromLatin1(kStorageSection), lastFolderKey);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QStringList paths = Messages::openFileNames(QStringLiteral("Выберите файл"), start, QStringLiteral("(*.*)|*.*"));
    if (!paths.isEmpty())
        kv::platform::IniFile(iniPath()).writeString(QString::fromLatin1(kStorageSection), lastFolderKey,
                                                     QFileInfo(paths.first()).absolutePath());
    const QString folder = QDir::currentPath();
    const int stored = paths.isEmpty() ? 0 : storeFiles(paths);
    if (paths.isEmpty())
        reread();
    QDir::setCurrent(folder);
    if (stored > 0)
        Messages::information(registration::kCopyStored);
}

void CopiesWindow::openCurrent()
{
    const int key = currentKey();
    if (key <= 0)
        return;
    QString path, error;
    const QString name = m_copies->fieldValue(QStringLiteral("NAME")).toString();
    try {
        CopyProgressBox box(this, QStringLiteral("Чтение файла «%1» из базы данных...").arg(name));
        const QString folder = kv::platform::privateSubDir(kViewFolder);
        path = registration::writeCopyToPrivateFolder(key, folder, name, box.progress(), &error);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    if (path.isEmpty()) {
        if (!error.isEmpty()) // empty: stopped by the user
            Messages::error(error);
        return;
    }
    m_lastOpened = path;
    if (!desktopOpener()(path))
        Messages::warning(QStringLiteral("Нет программы для открытия файла ") + QFileInfo(path).fileName());
}

void CopiesWindow::saveToDisk()
{
    if (!m_copies || m_copies->isEmpty() || m_copies->fieldValue(QStringLiteral("FILE_SIZE")).toLongLong() <= 0)
        return;
    DataModule *dm = DataModule::instance();
    QString error;
    if (m_grid->selectedCount() > 0) {
        const QString folder = Messages::existingDirectory(kChooseFolder);
        if (folder.isEmpty())
            return;
        const QList<int> keys = selectedKeys();
        try {
            CopyProgressBox box(this, {});
            for (int key : keys) {
                const QString name = registration::copyName(key);
                box.setLabel(QStringLiteral("Запись файла «%1» на диск...").arg(name));
                const QString written = registration::writeCopyToFolder(key, folder, name, box.progress(), &error);
                if (written.isEmpty())
                    break;
            }
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
        m_grid->clearSelection();
        m_copies->first();
    } else {
        const QString name = m_copies->fieldValue(QStringLiteral("NAME")).toString();
        QString start = dm ? dm->LocalDataPath : QString();
        start = start.left(std::max(start.lastIndexOf(u'/'), start.lastIndexOf(u'\\')) + 1);
        const QString path = Messages::saveFileName(QStringLiteral("Сохранить файл"),
                                                    start + kv::platform::bareFileName(name));
        if (path.isEmpty())
            return;
        try {
            const QFileInfo target(path);
            CopyProgressBox box(this, QStringLiteral("Запись файла «%1» на диск...").arg(target.fileName()));
            registration::writeCopyToFolder(currentKey(), target.absolutePath(), target.fileName(), box.progress(),
                                            &error);
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    }
    if (!error.isEmpty())
        Messages::error(error);
}

void CopiesWindow::deleteCopies()
{
    if (!m_copies || m_copies->isEmpty())
        return;
    if (m_grid->selectedCount() > 0) {
        if (Messages::question(kDeleteSelected) != Messages::Answer::Yes)
            return;
        const QList<int> keys = selectedKeys();
        registration::deleteCopies(keys);
        m_grid->clearSelection();
    } else {
        if (Messages::question(kDeleteOne) != Messages::Answer::Yes)
            return;
        registration::deleteCopies({currentKey()});
    }
    reread();
}

void CopiesWindow::selectAllRows()
{
    const int row = m_copies ? m_copies->currentRow() : -1;
    m_grid->selectAll();
    if (row >= 0)
        m_copies->setCurrentRow(row);
}

void CopiesWindow::clearRowSelection() { m_grid->clearSelection(); }

void CopiesWindow::invertRowSelection()
{
    const int row = m_copies ? m_copies->currentRow() : -1;
    m_grid->invertSelection();
    if (row >= 0)
        m_copies->setCurrentRow(row);
}

void CopiesWindow::scanPage()
{
    if (m_documentKey <= 0)
        return;
    ScanWindow scan(this);
    scan.setDocument(m_documentKey);
    scan.exec();
    reread();
}

QString CopiesWindow::dragFolder() const { return kv::platform::privateSubDir(kDragFolder); }

void CopiesWindow::removeDraggedFiles()
{
    const QString folder = dragFolder();
    if (!folder.isEmpty() && !kv::platform::deleteFilesRecursive(folder, QStringLiteral("*.*")))
        Messages::error(kDragCleanupFailed);
}

QStringList CopiesWindow::prepareDragOut()
{
    QStringList paths;
    if (!m_copies || m_grid->selectedCount() == 0)
        return paths;
    removeDraggedFiles();
    const QString folder = dragFolder();
    if (folder.isEmpty()) {
        Messages::error(QStringLiteral("Нет личной временной папки для файлов."));
        return paths;
    }
    const QList<int> keys = selectedKeys();
    try {
        CopyProgressBox box(this, {});
        QString error;
        for (int key : keys) {
            const QString name = registration::copyName(key);
            box.setLabel(QStringLiteral("Чтение файла «%1» из базы данных...").arg(name));
            const QString path = registration::writeCopyToPrivateFolder(key, folder, name, box.progress(), &error);
            if (path.isEmpty()) {
                if (!error.isEmpty())
                    Messages::error(error);
                break;
            }
            if (!paths.contains(path))
                paths << path;
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    m_grid->clearSelection();
    return paths;
}

QMimeData *CopiesWindow::dragData(const QStringList &paths) const
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

void CopiesWindow::startDragOut()
{
    const QStringList paths = prepareDragOut();
    if (paths.isEmpty())
        return;
    auto *drag = new QDrag(m_grid->view()->viewport());
    drag->setMimeData(dragData(paths));
    m_dragging = true;
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    m_dragging = false;
    // The files stay until the next drag or until the window closes: a target may still
    // be copying them when the drop returns.
}

bool CopiesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid->view()->viewport())
        return WindowBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!m_dragging && e->mimeData()->hasUrls() && m_documentKey > 0) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        QStringList paths;
        for (const QUrl &url : e->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        // The program's own dragged copies are not stored again.
        if (m_dragging || paths.isEmpty()) {
            e->ignore();
            return true;
        }
        e->acceptProposedAction();
        storeFiles(paths);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        m_pressed = e->button() == Qt::LeftButton && m_grid->selectedCount() > 0 &&
                    m_grid->view()->indexAt(e->position().toPoint()).isValid();
        m_pressAt = e->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_pressed && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressed = false;
            startDragOut();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        break;
    default:
        break;
    }
    return WindowBase::eventFilter(watched, event);
}

void CopiesWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !isEmbedded()) {
        accept();
        return;
    }
    WindowBase::keyPressEvent(event);
}

void CopiesWindow::closeEvent(QCloseEvent *event)
{
    removeDraggedFiles();
    WindowBase::closeEvent(event);
}

void registration::showCopies(QWidget *owner, int registrationKey)
{
    if (registrationKey <= 0)
        return;
    CopiesWindow w(owner);
    w.showDocument(registrationKey);
    w.exec();
}

/*
 * Builds the main-menu tree from the data module's menu dataset and lets the user open, collapse,
 * search and run its items. loadTree turns every menu row into a QTreeWidgetItem and keeps the
 * row's ID and IMAGE_INDEX in item data roles. It also keeps the first top node's bare text in a
 * role. runCommand passes an item's text to runMenuCommand. Keys reach the tree through
 * eventFilter, which also saves the window geometry when the parent closes. Geometry is read from
 * and written to the kStorageSection section of setup.ini, and it is written at most once per
 * window.
 */
#include "role_menu_window.h"

#include "core/data_module.h"
#include "core/workstation.h"
#include "dataset/dataset.h"
#include "find_dialog.h"
#include "linked_employee.h"
#include "main_window.h"
#include "platform/ini_file.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::data::Dataset;
using kv::platform::IniFile;

// Section name shared by loadLayout and storeLayout; if they differed, the saved geometry would
// never be found.
const QString RoleMenuWindow::kStorageSection = QStringLiteral("Menu");

namespace {
// Item data roles. kIdRole holds the row's ID and kPictureRole the IMAGE_INDEX that storedPicture
// restores. kStoredTextRole holds the first top node's text without the employee suffix, so
// showEmployee can reapply the suffix without stacking it.
constexpr int kIdRole = Qt::UserRole;
constexpr int kPictureRole = Qt::UserRole + 1;
constexpr int kStoredTextRole = Qt::UserRole + 2;
} // namespace

RoleMenuWindow::RoleMenuWindow(MainWindow &frame) : ChildWindow(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("fMenu"));
    setWindowTitle(QStringLiteral("Главное меню"));

    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("TBXToolbar1"));
    QStyle *st = style();
    // The toolbar actions call the same slots as the F3 and F12 keys handled in eventFilter.
    m_toggleNode = m_toolBar->addAction(st->standardIcon(QStyle::SP_DirOpenIcon), QString(), this,
                                        &RoleMenuWindow::toggleSelected);
    m_toggleNode->setToolTip(QStringLiteral("Открыть (закрыть)"));
    m_collapseAll = m_toolBar->addAction(st->standardIcon(QStyle::SP_BrowserReload), QString(), this,
                                         &RoleMenuWindow::collapseAll);
    m_collapseAll->setToolTip(QStringLiteral("Свернуть (обновить) (F12)"));
    m_find = m_toolBar->addAction(st->standardIcon(QStyle::SP_FileDialogContentsView), QString(), this,
                                  &RoleMenuWindow::openFindDialog);
    m_find->setToolTip(QStringLiteral("Найти (F3)"));

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("bsSkinTreeView1"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Long texts scroll sideways rather than being cut.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setMouseTracking(true); // hot tracking
    m_tree->setIconSize(QSize(16, 16));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    m_tree->setFont(f);
    // The filter takes Return, Enter, F3 and F12 before the tree can handle them itself.
    m_tree->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_tree, 1);

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { runCommand(item); });
    // Expanding and collapsing swap in the open and closed group pictures. The stored IMAGE_INDEX
    // picture comes back only when the item becomes current while collapsed.
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem *item) { item->setIcon(0, picture(kExpandedPicture)); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *item) { item->setIcon(0, picture(kCollapsedPicture)); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *current) {
        if (current && !current->isExpanded())
            current->setIcon(0, picture(storedPicture(current)));
    });

    // loadTree returns early without a connection, leaving an empty tree; the layout is still
    // loaded afterwards.
    loadTree();
    finishCreation();
    loadLayout();
}

RoleMenuWindow::~RoleMenuWindow()
{
    // The find dialog is parented to the top-level window, not to this one, so it is deleted here.
    // QPointer is null if the dialog has already gone, and deleting null does nothing.
    delete m_findDialog;
}

// ---------------------------------------------------------------------------
// the tree

void RoleMenuWindow::loadTree()
{
    DataModule *dm = DataModule::instance();
    Dataset *menu = dm ? dm->dMenu : nullptr;
    // Without a data module, a menu dataset or a connection, the tree stays empty.
    if (!menu || !dm->connected())
        return;
    if (!menu->isActive())
        menu->open();
    // Fetching the rest first lets the loop below reach every row through recordCount.
    menu->fetchRest();
    const int idField = menu->fieldIndex(QStringLiteral("ID"));
    const int parentField = menu->fieldIndex(QStringLiteral("ID_PARENT"));
    const int pictureField = menu->fieldIndex(QStringLiteral("IMAGE_INDEX"));
    const int textField = menu->fieldIndex(QStringLiteral("NAIM"));

    // Rows come by ID; a parent may follow its children, so every node is made first
    // and placed afterwards. A node whose parent is missing stands at the top.
    QHash<int, QTreeWidgetItem *> byId;
    // Each new item paired with its raw ID_PARENT value, kept for the second pass.
    QList<QPair<QTreeWidgetItem *, QVariant>> placed;
    for (int row = 0; row < menu->recordCount(); ++row) {
        auto *item = new QTreeWidgetItem;
        const int id = menu->value(row, idField).toInt();
        const int pictureIndex = menu->value(row, pictureField).toInt();
        item->setText(0, menu->value(row, textField).toString());
        item->setData(0, kIdRole, id);
        item->setData(0, kPictureRole, pictureIndex);
        item->setIcon(0, picture(pictureIndex));
        // A duplicate ID replaces the earlier entry in byId, so children go under the later row
        // with that ID.
        byId.insert(id, item);
        placed.append({item, menu->value(row, parentField)});
    }
    for (const auto &[item, parent] : placed) {
        // A null or invalid ID_PARENT makes the item top-level. So does a parent ID with no row
        // (byId.value gives nullptr), or an item naming itself as parent. Example: rows 5 (parent
        // 1) and 1 (no parent) give 1 at the top with 5 under it, in either row order.
        QTreeWidgetItem *up = parent.isNull() || !parent.isValid() ? nullptr : byId.value(parent.toInt());
        if (up && up != item)
            up->addChild(item);
        else
            m_tree->addTopLevelItem(item);
    }
    // Only the first top-level node gets the employee suffix; its bare text is saved first so
    // showEmployee starts from it.
    if (QTreeWidgetItem *first = m_tree->topLevelItem(0)) {
        first->setData(0, kStoredTextRole, first->text(0));
        showEmployee();
        m_tree->setCurrentItem(first);
    }
}

void RoleMenuWindow::showEmployee()
{
    // Rebuilds from the stored text each time, so calling it again after a login change replaces
    // the suffix rather than appending another.
    if (QTreeWidgetItem *first = m_tree->topLevelItem(0))
        first->setText(0, first->data(0, kStoredTextRole).toString() + employeeSuffix());
}

QString RoleMenuWindow::employeeSuffix()
{
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->connected())
        return {};
    const kv::app::LinkedEmployee employee = kv::app::linkedEmployee(*dm);
    // No linked employee (id 0 or below) gives an empty suffix, leaving the first node's text
    // bare.
    if (employee.id <= 0)
        return {};
    QString suffix;
    // Each part is added only when present: name N and department D give " - N (D)", and a
    // department alone gives " (D)".
    if (!employee.name.isEmpty())
        suffix = QStringLiteral(" - ") + employee.name;
    if (!employee.department.isEmpty())
        suffix += QStringLiteral(" (") + employee.department + u')';
    return suffix;
}

// Maps an IMAGE_INDEX to a style icon through a table built once. Index 8 (kCollapsedPicture)
// gives the closed folder and kExpandedPicture the open one. Any index not in the table, such as
// 40, falls back to SP_FileIcon.
QIcon RoleMenuWindow::picture(int index)
{
    // The pictures of the stored IMAGE_INDEX values, drawn from the style.
    static const QHash<int, QStyle::StandardPixmap> pictures = {
        {0, QStyle::SP_ComputerIcon},           {1, QStyle::SP_FileIcon},
        {2, QStyle::SP_FileDialogDetailedView}, {3, QStyle::SP_FileDialogListView},
        {4, QStyle::SP_DriveHDIcon},            {5, QStyle::SP_MessageBoxWarning},
        {6, QStyle::SP_FileDialogContentsView}, {7, QStyle::SP_FileDialogInfoView},
        {8, QStyle::SP_DirClosedIcon},          {9, QStyle::SP_FileLinkIcon},
        {10, QStyle::SP_DirLinkIcon},           {11, QStyle::SP_BrowserReload},
        {12, QStyle::SP_DialogApplyButton},     {13, QStyle::SP_FileDialogDetailedView},
        {14, QStyle::SP_DialogSaveButton},      {15, QStyle::SP_DialogOpenButton},
        {16, QStyle::SP_MediaPlay},             {17, QStyle::SP_DialogHelpButton},
        {kExpandedPicture, QStyle::SP_DirOpenIcon},
    };
    return QApplication::style()->standardIcon(pictures.value(index, QStyle::SP_FileIcon));
}

int RoleMenuWindow::storedPicture(const QTreeWidgetItem *item)
{
    // A null item counts as picture 0, and an item without the role also reads 0 through toInt.
    return item ? item->data(0, kPictureRole).toInt() : 0;
}

// ---------------------------------------------------------------------------
// commands

void RoleMenuWindow::toggleSelected()
{
    // Does nothing when no item is current.
    if (QTreeWidgetItem *item = m_tree->currentItem())
        item->setExpanded(!item->isExpanded());
}

void RoleMenuWindow::collapseAll()
{
    m_tree->collapseAll();
    // The first top node is reopened so its children stay visible after everything else folds.
    if (QTreeWidgetItem *top = m_tree->topLevelItem(0))
        top->setExpanded(true);
}

void RoleMenuWindow::openFindDialog()
{
    // Created once and reused. The connection is made only at creation, so one request never
    // triggers findNext twice.
    if (!m_findDialog) {
        m_findDialog = new FindDialog(window());
        connect(m_findDialog, &FindDialog::findNext, this, &RoleMenuWindow::findNext);
    }
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

bool RoleMenuWindow::findNext(const QString &text)
{
    // The search starts just after the current item, or at the first item when nothing is current.
    // Example: items A, B, C, with B current and text "a" matching only A. The loop reaches the
    // end, the selection is cleared and false is returned; the next call, with nothing current,
    // finds A.
    QTreeWidgetItem *start = m_tree->currentItem();
    QTreeWidgetItemIterator it(m_tree);
    if (start) {
        while (*it && *it != start)
            ++it;
        if (*it)
            ++it;
    }
    for (; *it; ++it) {
        // An empty text is contained in every text, so it simply selects the next item.
        if ((*it)->text(0).contains(text, Qt::CaseInsensitive)) {
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it);
            return true;
        }
    }
    // No wrap: the search ends with nothing selected.
    m_tree->clearSelection();
    // Clearing the current item is what makes the following search restart from the top.
    m_tree->setCurrentItem(nullptr);
    return false;
}

kv::app::CommandOutcome RoleMenuWindow::runCommand(QTreeWidgetItem *item)
{
    // A null item, such as Enter with nothing current, reports Unknown without running anything.
    if (!item)
        return kv::app::CommandOutcome::Unknown;
    try {
        return kv::app::runMenuCommand(m_frame, item->text(0));
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    return kv::app::CommandOutcome::Ran;
}

bool RoleMenuWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so both modifier sets are accepted; keys pressed
        // with Ctrl, Shift or Alt go to the tree unchanged.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                runCommand(m_tree->currentItem());
                // Returning true consumes the key, so the tree does not also act on it.
                return true;
            case Qt::Key_F3:
                openFindDialog();
                return true;
            case Qt::Key_F12:
                collapseAll();
                return true;
            default:
                break;
            }
        }
    }
    // Geometry is saved only when the parent widget closes while this window's kvClosing property
    // is true.
    if (watched == parentWidget() && event->type() == QEvent::Close && property("kvClosing").toBool())
        storeLayout();
    return ChildWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// size and position in setup.ini

QString RoleMenuWindow::iniPath() const
{
    const DataModule *dm = DataModule::instance();
    // Without a data module, the local data path comes from freshly loaded workstation settings.
    const QString local = dm ? dm->LocalDataPath : kv::data::WorkstationSettings::load().localDataPath;
    return kv::data::WorkstationSettings::setupIniPath(local);
}

void RoleMenuWindow::loadLayout()
{
    // In an MDI area the sub-window frame is what moves and resizes; otherwise this widget does.
    QWidget *w = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!w)
        w = this;
    const IniFile ini(iniPath());
    // With no saved section, the window gets a default 460 by 560 size and keeps its position.
    if (!ini.hasSection(kStorageSection)) {
        w->resize(460, 560);
        return;
    }
    const QRect g = w->geometry();
    // Each missing key falls back to the current geometry value. Width and height are floored at
    // 50, so a stored Width of 20 gives 50.
    const int width = ini.readInteger(kStorageSection, QStringLiteral("Width"), g.width());
    const int height = ini.readInteger(kStorageSection, QStringLiteral("Height"), g.height());
    w->setGeometry(ini.readInteger(kStorageSection, QStringLiteral("Left"), g.x()),
                   ini.readInteger(kStorageSection, QStringLiteral("Top"), g.y()), std::max(width, 50),
                   std::max(height, 50));
}

void RoleMenuWindow::storeLayout()
{
    // Writes once per window. The flag is set before the checks, so an invalid geometry is not
    // retried on a later close.
    if (m_stored)
        return;
    m_stored = true;
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    const QWidget *w = sub ? static_cast<QWidget *>(sub) : this;
    // A maximised or minimised window keeps the size it had before.
    const QRect g = sub && (sub->isMaximized() || sub->isMinimized()) ? sub->normalGeometry() : w->geometry();
    // An empty geometry writes nothing and leaves any earlier values in the file.
    if (!g.isValid())
        return;
    IniFile ini(iniPath());
    ini.writeInteger(kStorageSection, QStringLiteral("Height"), g.height());
    ini.writeInteger(kStorageSection, QStringLiteral("Left"), g.x());
    ini.writeInteger(kStorageSection, QStringLiteral("Top"), g.y());
    ini.writeInteger(kStorageSection, QStringLiteral("Width"), g.width());
}

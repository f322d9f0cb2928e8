/*
 * Edits the organisation structure tree, whose nodes are rows of dSpisok_Structura shown with
 * picture 10 for groups and 9 for employees. The constructor builds the toolbar, the functions
 * menu, the tree and the status line, and routes keys on the tree through eventFilter. To add or
 * edit a node, addOrEditNode picks a row from the addressees, departments or employees book and
 * writes it into the structure table. For employees it then calls loadEmployee, which fills
 * m_employee by key and must succeed before editEmployee runs the employee editor on that row.
 * deleteNode follows the same employee step before it removes the node.
 */
#include "organisation_structure.h"

#include "addressees_book.h"
#include "book_chooser.h"
#include "book_combo.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "date_edit.h"
#include "departments_book.h"
#include "employee_editor.h"
#include "employees_book.h"
#include "fb/fb_statement.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;
using kv::widgets::TreeColumns;

namespace {

// Builds the tree's columns: both the shown text and the path name come from NAIM, and the hint
// from NAIM_DOLGNOST, which currentPath and showNode read back as an employee's position.
TreeColumns structureColumns()
{
    TreeColumns c;
    c.text = QStringLiteral("NAIM");
    c.name = QStringLiteral("NAIM");
    c.hint = QStringLiteral("NAIM_DOLGNOST");
    return c;
}

// A key of 0 means no node; it is sent as a typed LongLong null so the column gets NULL rather
// than 0, e.g. nullableKey(0) as the enterprise's ID_PARENT makes it a root.
QVariant nullableKey(qint64 key) { return key != 0 ? QVariant(key) : QVariant(QMetaType(QMetaType::LongLong)); }

// ID_ITEM of a node of the STRUCTURA table.
QVariant itemOfNode(qint64 node)
{
    DataModule *dm = DataModule::instance();
    // Without a data module, or for node 0, the result is a null QVariant whose toLongLong() is 0,
    // so loadEmployee then warns and fails.
    if (!dm || node == 0)
        return {};
    dm->qFind_id_item_structure->setParam(QStringLiteral("P_ID"), node);
    dm->qFind_id_item_structure->exec();
    // No STRUCTURA row with that ID gives a null QVariant, with the same outcome as key 0.
    return dm->qFind_id_item_structure->isEmpty() ? QVariant() : dm->qFind_id_item_structure->value(0);
}

void reopenEmployees()
{
    // Reopens the shared employee list only when it is already open, so a closed list is not
    // opened just to show the change.
    if (DataModule *dm = DataModule::instance(); dm && dm->dsSp_Ispoln->isActive())
        dm->dsSp_Ispoln->reopen();
}

} // namespace

OrganisationStructure::OrganisationStructure(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild)
{
    setObjectName(QStringLiteral("fStructura"));
    setWindowTitle(QStringLiteral("Ответственные и исполнители по подразделениям"));
    setStorageSection(QStringLiteral("Structura"));
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_choose = m_toolBar->addAction(QStringLiteral("Выбрать"));
    m_choose->setObjectName(QStringLiteral("TBXItem7"));
    m_choose->setToolTip(QStringLiteral("Ctrl + <-"));
    // Starts disabled; when enabled, triggering it accepts the window as a dialog.
    m_choose->setEnabled(false);
    connect(m_choose, &QAction::triggered, this, &QDialog::accept);

    m_functionsMenu = new QMenu(this);
    m_addEnterprise = m_functionsMenu->addAction(QStringLiteral("Новая группа (предприятие)"));
    m_addEnterprise->setObjectName(QStringLiteral("TBXItem3"));
    m_addDepartment = m_functionsMenu->addAction(QStringLiteral("Новая подгруппа  (подразделение, отдел)"));
    m_addDepartment->setObjectName(QStringLiteral("TBXAddChild_Group"));
    m_addEmployee = m_functionsMenu->addAction(QStringLiteral("Добавить сотрудника в группу, подгруппу"));
    m_addEmployee->setObjectName(QStringLiteral("TBXAddChild_People"));
    m_addEmployee->setToolTip(QStringLiteral("Добавить сотрудника"));
    m_functionsMenu->addSeparator();
    m_edit = m_functionsMenu->addAction(QStringLiteral("Редактировать"));
    m_edit->setObjectName(QStringLiteral("TBXEdit_Item"));
    m_edit->setToolTip(QStringLiteral("Редактировать (F4)"));
    m_delete = m_functionsMenu->addAction(QStringLiteral("Удалить"));
    m_delete->setObjectName(QStringLiteral("TBXDelete_Item"));
    m_delete->setToolTip(QStringLiteral("Удалить (Delete)"));
    m_functionsButton = new QToolButton(this);
    m_functionsButton->setObjectName(QStringLiteral("TBXAdd_ItemChild"));
    m_functionsButton->setText(QStringLiteral("Функции"));
    m_functionsButton->setToolTip(QStringLiteral("Добавить подразделение или сотрудника (Insert)"));
    m_functionsButton->setMenu(m_functionsMenu);
    // InstantPopup makes the button only open the menu; it has no default action of its own.
    m_functionsButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_functionsButton);
    m_toolBar->addSeparator();
    // Adds a plain toolbar action with its tooltip and object name.
    auto item = [this](const QString &text, const QString &hint, const QString &name) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(hint);
        a->setObjectName(name);
        return a;
    };
    m_expandAll = item(QStringLiteral("Раскрыть"), QStringLiteral("Раскрыть все"), QStringLiteral("TBXItem1"));
    m_collapseAll = item(QStringLiteral("Свернуть"), QStringLiteral("Свернуть все"), QStringLiteral("TBXItem2"));
    m_find = item(QStringLiteral("Найти"), QStringLiteral("Найти (F3)"), QStringLiteral("TBXFind"));
    layout->addWidget(m_toolBar);

    m_tree = new kv::widgets::TreeView(this);
    m_tree->setObjectName(QStringLiteral("DBTreeView1"));
    // Maps the IMAGE values of the rows to icons: groups as folders, employees as info icons.
    m_tree->treeModel()->setPictures({{kGroupPicture, style()->standardIcon(QStyle::SP_DirIcon)},
                                      {kEmployeePicture, style()->standardIcon(QStyle::SP_FileDialogInfoView)}});
    // The same functions menu serves as the context menu, at the clicked point.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree, 1);

    m_statusBar = new QStatusBar(this);
    m_path = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_path, 1);
    layout->addWidget(m_statusBar);

    connect(m_addEnterprise, &QAction::triggered, this, &OrganisationStructure::addEnterprise);
    connect(m_addDepartment, &QAction::triggered, this, &OrganisationStructure::addDepartment);
    connect(m_addEmployee, &QAction::triggered, this, &OrganisationStructure::addEmployee);
    connect(m_edit, &QAction::triggered, this, &OrganisationStructure::editNode);
    connect(m_delete, &QAction::triggered, this, &OrganisationStructure::deleteNode);
    connect(m_expandAll, &QAction::triggered, m_tree, &QTreeView::expandAll);
    connect(m_collapseAll, &QAction::triggered, m_tree, &QTreeView::collapseAll);
    connect(m_find, &QAction::triggered, this, &OrganisationStructure::find);
    connect(m_tree, &kv::widgets::TreeView::nodeChanged, this, &OrganisationStructure::showNode);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_functionsMenu->popup(m_tree->viewport()->mapToGlobal(at)); });

    // m_employee exists only with a data module; loadEmployee returns false when it is missing.
    if (DataModule *dm = DataModule::instance()) {
        m_employee = std::make_unique<Dataset>(*dm, QStringLiteral("dSp_Ispoln_Item"));
        m_employee->setSelectSql(QStringLiteral("SELECT * FROM VIEW_SP_ISPOLN WHERE ID = :ID"));
    }
    finishCreation();
}

OrganisationStructure::~OrganisationStructure() = default;

void OrganisationStructure::reload(qint64 key)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return;
    WaitCursor wait;
    Dataset *ds = dm->dSpisok_Structura;
    // Reopening before the rebuild makes the tree reflect writes just made; key chooses the node
    // to land on, 0 keeping the current one.
    ds->reopen();
    m_tree->reload(*ds, structureColumns(), key);
}

QString OrganisationStructure::currentPath() const
{
    const QModelIndex i = m_tree->currentIndex();
    if (!i.isValid())
        return {};
    const kv::widgets::TreeModel *model = m_tree->treeModel();
    QString path = model->pathOf(i);
    // For an employee with a position the path gets it in brackets, e.g. "A-B-C" with hint "D"
    // gives "A-B-C(D)"; group nodes never get brackets.
    if (model->pictureOf(i) == kEmployeePicture && !model->hintOf(i).isEmpty())
        path += QStringLiteral("(") + model->hintOf(i) + QStringLiteral(")");
    return path;
}

void OrganisationStructure::showNode(const QModelIndex &index)
{
    const kv::widgets::TreeModel *model = m_tree->treeModel();
    // The tooltip is the position only on employee nodes and is cleared on every other node.
    m_tree->setToolTip(index.isValid() && model->pictureOf(index) == kEmployeePicture ? model->hintOf(index) : QString());
    m_path->setText(currentPath());
}

bool OrganisationStructure::loadEmployee(qint64 employee)
{
    if (!m_employee)
        return false;
    // Closes first so the parameter change takes effect on the next open.
    m_employee->close();
    m_employee->setParam(QStringLiteral("ID"), employee);
    m_employee->open();
    // Key 0 counts as not found even if the query returned rows; on failure the dataset is closed
    // again so no previous employee stays loaded.
    if (employee != 0 && !m_employee->isEmpty())
        return true;
    m_employee->close();
    Messages::warning(QStringLiteral("Сотрудник не найден в справочнике сотрудников!"));
    return false;
}

void OrganisationStructure::editEmployee(const std::function<QList<QWidget *>(EmployeeEditor &)> &locked,
                                         bool withRemovalDate)
{
    // Precondition: loadEmployee succeeded; the ID is taken before the editor can change the row.
    const QVariant id = m_employee->fieldValue(QStringLiteral("ID"));
    if (!employeeEditorSlot)
        employeeEditorSlot = new EmployeeEditor(this);
    // The guard deletes the editor held in the slot on every return path, cancel and exceptions
    // included, so the next call creates it again.
    const auto release = qScopeGuard([] { delete employeeEditorSlot.data(); });
    EmployeeEditor &ed = *employeeEditorSlot;
    ed.showRow(*m_employee);
    // The caller decides which fields may not change; they are disabled, not hidden.
    for (QWidget *w : locked(ed))
        w->setEnabled(false);
    if (ed.exec() != QDialog::Accepted)
        return;
    QVariantMap params = ed.statementParams(true);
    params.insert(QStringLiteral("ID"), id);
    // Without withRemovalDate the removal date D_SNAT is written as a null date.
    if (!withRemovalDate)
        params.insert(QStringLiteral("D_SNAT"), QVariant(QMetaType(QMetaType::QDate)));
    ReferenceBook::runWrite(DataModule::instance()->dsSp_Ispoln->updateSql(), params);
    reopenEmployees();
}

void OrganisationStructure::addOrEditNode(Kind kind, bool editing)
{
    const QModelIndex current = m_tree->currentIndex();
    if (editing && !current.isValid())
        return;
    // Adding an enterprise needs no current node; every edit and every other addition needs one.
    if (kind != Kind::Enterprise && !editing && !current.isValid())
        return; // departments and employees are placed below a node
    // This key serves as the edited node's ID, as the parent of a new department or employee, and
    // as the node reselected after each reload.
    const qint64 remembered = m_tree->currentKey();
    try {
        QVariant chosen;
        // chosen stays null unless the book's dataset is active and has a current row when the
        // book closes.
        auto keyOf = [&chosen](ListWindow &b) {
            if (Dataset *ds = b.dataset(); ds && ds->isActive() && !ds->isEmpty())
                chosen = ds->fieldValue(QStringLiteral("ID"));
        };
        switch (kind) {
        case Kind::Enterprise:
            books::chooseFromBook<AddresseesBook>(addresseesBookSlot, this, keyOf);
            break;
        case Kind::Department:
            books::chooseFromBook<DepartmentsBook>(departmentsBookSlot, this, keyOf);
            break;
        case Kind::Employee:
            books::chooseFromBook<EmployeesBook>(employeesBookSlot, this, keyOf);
            break;
        }
        // Nothing chosen: no write is made; the employee case still rereads the tree.
        if (chosen.isNull()) {
            if (kind == Kind::Employee)
                reload(remembered);
            return;
        }
        Dataset *ds = DataModule::instance()->dSpisok_Structura;
        if (editing) {
            // ID_PARENT is sent null here and replaced only for employees, whose current parent
            // key is kept; IMAGE keeps the node's picture.
            QVariantMap params{{QStringLiteral("ID"), remembered},
                               {QStringLiteral("ID_PARENT"), QVariant(QMetaType(QMetaType::LongLong))},
                               {QStringLiteral("ID_ITEM"), chosen},
                               {QStringLiteral("IMAGE"), m_tree->treeModel()->pictureOf(current)}};
            if (kind == Kind::Employee)
                params.insert(QStringLiteral("ID_PARENT"), nullableKey(m_tree->treeModel()->parentKeyOf(current)));
            ReferenceBook::runWrite(ds->updateSql(), params);
        } else {
            // STATE is -1 for an enterprise, 0 for a department and 1 for an employee; an
            // enterprise is written with a null parent, the others under the current node.
            const int state = kind == Kind::Enterprise ? -1 : kind == Kind::Department ? 0 : 1;
            ReferenceBook::runWrite(
                ds->insertSql(),
                {{QStringLiteral("ID_PARENT"), kind == Kind::Enterprise ? nullableKey(0) : nullableKey(remembered)},
                 {QStringLiteral("ID_ITEM"), chosen},
                 {QStringLiteral("STATE"), state},
                 {QStringLiteral("IMAGE"), kind == Kind::Employee ? kEmployeePicture : kGroupPicture},
                 {QStringLiteral("ID_SP_STRUCTURA"), QVariant(QMetaType(QMetaType::LongLong))}});
        }
        reload(remembered);
        // Expands the reselected node so a newly added child is visible.
        if (m_tree->hasCurrent())
            m_tree->expand(m_tree->currentIndex());
        // The employee placed: his company, department, position and appointment.
        if (kind == Kind::Employee && loadEmployee(chosen.toLongLong())) {
            // Only the placement fields stay editable here: name, birth, hire, dismissal and
            // removal dates are locked, and the removal date is written empty.
            editEmployee(
                [](EmployeeEditor &ed) -> QList<QWidget *> {
                    return {ed.m_surname, ed.m_firstName, ed.m_patronymic, ed.m_birthDate,
                            ed.m_hiredDate, ed.m_dismissedDate, ed.m_removedDate};
                },
                false);
            // Rereads again because the employee write may change the names and position shown in
            // the tree.
            reload(remembered);
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void OrganisationStructure::editNode()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return;
    const int picture = m_tree->treeModel()->pictureOf(current);
    // A group node, whether enterprise or department, is re-chosen from the departments book;
    // pictures other than 10 and 9 do nothing.
    if (picture == kGroupPicture) {
        addOrEditNode(Kind::Department, true);
        return;
    }
    if (picture != kEmployeePicture)
        return;
    try {
        // The employee is read by his key: never another row of a cut or filtered list.
        if (!loadEmployee(itemOfNode(m_tree->currentKey()).toLongLong()))
            return;
        // Here the position and appointment date are locked and the removal date is written as
        // entered.
        editEmployee(
            [](EmployeeEditor &ed) -> QList<QWidget *> {
                return {ed.m_surname, ed.m_hiredDate, ed.m_dismissedDate, ed.m_position, ed.m_appointedDate};
            },
            true);
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    // Reached after the editor closes, accepted or not, to re-choose the employee for the node; a
    // failed load or an error returns before it.
    addOrEditNode(Kind::Employee, true);
}

void OrganisationStructure::deleteNode()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid())
        return;
    // The parent is read before the delete so the tree can land on it afterwards.
    const qint64 node = m_tree->currentKey();
    const qint64 parent = m_tree->treeModel()->parentKeyOf(current);
    try {
        // When the employee cannot be loaded, the warning is shown and the node is still deleted;
        // an error from the editor skips the delete.
        if (m_tree->treeModel()->pictureOf(current) == kEmployeePicture &&
            loadEmployee(itemOfNode(node).toLongLong())) {
            editEmployee(
                [](EmployeeEditor &ed) -> QList<QWidget *> {
                    return {ed.m_surname, ed.m_hiredDate, ed.m_dismissedDate, ed.m_appointedDate};
                },
                true);
        }
        ReferenceBook::runWrite(DataModule::instance()->dSpisok_Structura->deleteSql(), {{QStringLiteral("ID"), node}});
        reload(parent);
        // Deleting a root leaves no parent to land on, so the selection is cleared.
        if (parent == 0)
            m_tree->clearCurrent();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

// Both searches are delegated to the tree, which keeps the search text between calls.
void OrganisationStructure::find() { m_tree->askAndFindNext(); }

bool OrganisationStructure::findNext(const QString &text) { return m_tree->findNext(text); }

bool OrganisationStructure::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the tree are handled; the handled keys are consumed so the tree does not
    // act on them too.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        switch (e->key()) {
        case Qt::Key_Insert:
            // Insert opens the functions menu under the current row's bottom-left corner; without
            // a current row the key is still consumed.
            if (m_tree->hasCurrent()) {
                const QRect r = m_tree->visualRect(m_tree->currentIndex());
                m_functionsMenu->popup(m_tree->viewport()->mapToGlobal(r.bottomLeft()));
            }
            return true;
        case Qt::Key_Delete:
            // Delete asks nothing before deleteNode runs.
            deleteNode();
            return true;
        case Qt::Key_F3:
            find();
            return true;
        case Qt::Key_F4:
            editNode();
            return true;
        case Qt::Key_F10:
            // Plain F10 and F11 fall through to the base filter; only with Ctrl do they expand or
            // collapse every node.
            if (ctrl) {
                m_tree->expandAll();
                return true;
            }
            break;
        case Qt::Key_F11:
            if (ctrl) {
                m_tree->collapseAll();
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Every other event, and any unhandled key, goes on to the base class.
    return WindowBase::eventFilter(watched, event);
}

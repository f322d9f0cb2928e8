#include "nomenclature_tree.h"

#include "book_chooser.h"
#include "case_files_book.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "navigator/query_navigator.h"
#include "nomenclature_numbers_book.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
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

TreeColumns nomenclatureColumns()
{
    TreeColumns c;
    c.text = QStringLiteral("NAIM_COMMENT");
    c.name = QStringLiteral("NAIM");
    return c;
}

QVariant nullableKey(qint64 key) { return key != 0 ? QVariant(key) : QVariant(QMetaType(QMetaType::LongLong)); }

// The key of the referenced entry of a tree node of the given state.
QVariant itemOfNode(qint64 node, int state)
{
    DataModule *dm = DataModule::instance();
    if (!dm || node == 0)
        return {};
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT ID_ITEM FROM NOMENKLATURE WHERE ID = :ID AND STATE = :STATE"));
        st.setParam(QStringLiteral("ID"), node);
        st.setParam(QStringLiteral("STATE"), state);
        st.execute(dm->readTr());
        const QVariant item = st.fetch() ? st.value(0) : QVariant();
        st.close();
        return item;
    });
}

} // namespace

NomenclatureTree::NomenclatureTree(QWidget *owner, bool mdiChild) : WindowBase(owner, mdiChild)
{
    setObjectName(QStringLiteral("fNomenklature"));
    setWindowTitle(QStringLiteral("Номера дел по подразделениям"));
    setStorageSection(QStringLiteral("Nomenklature"));
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_choose = m_toolBar->addAction(QStringLiteral("Выбрать"));
    m_choose->setObjectName(QStringLiteral("TBXIVibor"));
    m_choose->setToolTip(QStringLiteral("Ctrl + <-"));
    m_choose->setEnabled(false);

    m_addMenu = new QMenu(this);
    m_addNumber = m_addMenu->addAction(QStringLiteral("Добавить номер подразделения"));
    m_addNumber->setObjectName(QStringLiteral("TBXAddChild_Group"));
    m_addCaseFile = m_addMenu->addAction(QStringLiteral("Добавить номер дела"));
    m_addCaseFile->setObjectName(QStringLiteral("TBXAddChild_People"));
    m_addButton = new QToolButton(this);
    m_addButton->setObjectName(QStringLiteral("TBXAdd_ItemChild"));
    m_addButton->setText(QStringLiteral("Добавить"));
    m_addButton->setToolTip(QStringLiteral("Добавить подразделение или сотрудника (Insert)"));
    m_addButton->setMenu(m_addMenu);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_addButton);

    auto item = [this](const QString &text, const QString &hint, const QString &name) {
        QAction *a = m_toolBar->addAction(text);
        a->setToolTip(hint);
        a->setObjectName(name);
        return a;
    };
    m_edit = item(QStringLiteral("Редактировать"), QStringLiteral("Редактировать (F4)"), QStringLiteral("TBXEdit_Item"));
    m_delete = item(QStringLiteral("Удалить"), QStringLiteral("Удалить (Delete)"), QStringLiteral("TBXDelete_Item"));
    m_toolBar->addSeparator();
    m_expandAll = item(QStringLiteral("Раскрыть"), QStringLiteral("Раскрыть все"), QStringLiteral("TBXItem1"));
    m_collapseAll = item(QStringLiteral("Свернуть"), QStringLiteral("Свернуть все"), QStringLiteral("TBXItem2"));
    m_find = item(QStringLiteral("Найти"), QStringLiteral("Найти (F3)"), QStringLiteral("TBXFind"));
    layout->addWidget(m_toolBar);

    m_tree = new kv::widgets::TreeView(this);
    m_tree->setObjectName(QStringLiteral("DBTreeView1"));
    m_tree->treeModel()->setPictures({{kNumberPicture, style()->standardIcon(QStyle::SP_DirIcon)},
                                      {kCaseFilePicture, style()->standardIcon(QStyle::SP_FileIcon)}});
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->installEventFilter(this);
    layout->addWidget(m_tree, 1);

    m_statusBar = new QStatusBar(this);
    m_path = new QLabel(m_statusBar);
    m_statusBar->addWidget(m_path, 1);
    layout->addWidget(m_statusBar);

    connect(m_choose, &QAction::triggered, this, &NomenclatureTree::chooseNode);
    connect(m_addMenu, &QMenu::aboutToShow, this, &NomenclatureTree::updateAddItems);
    connect(m_addNumber, &QAction::triggered, this, &NomenclatureTree::addNumber);
    connect(m_addCaseFile, &QAction::triggered, this, &NomenclatureTree::addCaseFile);
    connect(m_edit, &QAction::triggered, this, &NomenclatureTree::editNode);
    connect(m_delete, &QAction::triggered, this, [this] { deleteNode(false); });
    connect(m_expandAll, &QAction::triggered, m_tree, &QTreeView::expandAll);
    connect(m_collapseAll, &QAction::triggered, m_tree, &QTreeView::collapseAll);
    connect(m_find, &QAction::triggered, this, &NomenclatureTree::find);
    connect(m_tree, &kv::widgets::TreeView::nodeChanged, this, &NomenclatureTree::showNode);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_addMenu->popup(m_tree->viewport()->mapToGlobal(at)); });
    updateAddItems();
    finishCreation();
}

void NomenclatureTree::enableChoosing(bool readOnly)
{
    m_choose->setEnabled(true);
    m_readOnly = readOnly;
    if (readOnly) {
        for (QAction *a : {m_addNumber, m_addCaseFile, m_edit, m_delete})
            a->setEnabled(false);
        m_addButton->setEnabled(false);
        m_tree->setContextMenuPolicy(Qt::NoContextMenu);
    }
}

void NomenclatureTree::reload(qint64 key)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return;
    WaitCursor wait;
    Dataset *ds = dm->dSpisok_Nomenklature;
    ds->reopen();
    m_tree->reload(*ds, nomenclatureColumns(), key);
}

QString NomenclatureTree::currentPath() const { return m_tree->treeModel()->pathOf(m_tree->currentIndex()); }

QString NomenclatureTree::currentName() const { return m_tree->treeModel()->nameOf(m_tree->currentIndex()); }

int NomenclatureTree::currentPicture() const { return m_tree->treeModel()->pictureOf(m_tree->currentIndex()); }

void NomenclatureTree::chooseNode() { accept(); }

void NomenclatureTree::showNode(const QModelIndex &index)
{
    m_path->setText(index.isValid() ? m_tree->treeModel()->pathOf(index) : QString());
    updateAddItems();
}

void NomenclatureTree::updateAddItems()
{
    if (m_readOnly)
        return;
    if (!m_tree->hasCurrent()) {
        // An empty tree gets its first number; a case file needs a number above it.
        m_addNumber->setEnabled(true);
        m_addCaseFile->setEnabled(false);
        return;
    }
    switch (currentPicture()) {
    case kCaseFilePicture:
        m_addNumber->setEnabled(true);
        m_addCaseFile->setEnabled(false);
        break;
    case kNumberPicture:
        m_addNumber->setEnabled(true);
        m_addCaseFile->setEnabled(true);
        break;
    default:
        break;
    }
}

QVariant NomenclatureTree::numberOfCurrentNode() const
{
    if (currentPicture() != kNumberPicture)
        return {};
    return itemOfNode(m_tree->currentKey(), 0);
}

void NomenclatureTree::editNode()
{
    if (m_readOnly || !m_tree->hasCurrent())
        return;
    if (currentPicture() == kNumberPicture)
        addOrEditNode(Kind::Number, true);
    else if (currentPicture() == kCaseFilePicture)
        addOrEditNode(Kind::CaseFile, true);
}

void NomenclatureTree::addOrEditNode(Kind kind, bool editing)
{
    if (m_readOnly)
        return;
    const QModelIndex current = m_tree->currentIndex();
    if (editing && !current.isValid())
        return;
    if (kind == Kind::CaseFile && !editing && !current.isValid())
        return;
    try {
        QVariant chosen;
        if (kind == Kind::Number) {
            books::chooseFromBook<NomenclatureNumbersBook>(nomenclatureNumbersBookSlot, this, [&chosen](NomenclatureNumbersBook &b) {
                if (Dataset *ds = b.dataset(); ds && ds->isActive() && !ds->isEmpty())
                    chosen = ds->fieldValue(QStringLiteral("ID"));
            });
        } else {
            // The case files of the current number only, through the book's condition
            // on its number (the second condition row).
            const QVariant number = numberOfCurrentNode();
            books::chooseFromBook<CaseFilesBook>(
                caseFilesBookSlot, this,
                [&chosen](CaseFilesBook &b) {
                    if (Dataset *ds = b.dataset(); ds && ds->isActive() && !ds->isEmpty())
                        chosen = ds->fieldValue(QStringLiteral("ID"));
                },
                [number](QueryNavigator &nav) {
                    if (!number.isNull() && nav.conditionGrid() && nav.conditionGrid()->rows() > 1)
                        nav.conditionGrid()->setCondition(1, QStringLiteral("совпадает"), number.toString());
                });
        }
        if (chosen.isNull())
            return;
        const qint64 remembered = m_tree->currentKey();
        Dataset *ds = DataModule::instance()->dSpisok_Nomenklature;
        const bool number = kind == Kind::Number;
        if (editing) {
            ReferenceBook::runWrite(ds->updateSql(),
                                    {{QStringLiteral("ID"), remembered},
                                     {QStringLiteral("ID_PARENT"), nullableKey(m_tree->treeModel()->parentKeyOf(current))},
                                     {QStringLiteral("ID_ITEM"), chosen},
                                     {QStringLiteral("IMAGE"), currentPicture()}});
        } else {
            // A number goes beside the current node (a root in an empty tree), a case
            // file below it.
            const qint64 parent = number ? m_tree->treeModel()->parentKeyOf(current) : remembered;
            ReferenceBook::runWrite(ds->insertSql(), {{QStringLiteral("ID_PARENT"), nullableKey(parent)},
                                                      {QStringLiteral("ID_ITEM"), chosen},
                                                      {QStringLiteral("STATE"), number ? 0 : 1},
                                                      {QStringLiteral("IMAGE"), number ? kNumberPicture : kCaseFilePicture}});
        }
        reload(remembered);
        if (m_tree->hasCurrent())
            m_tree->expand(m_tree->currentIndex());
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void NomenclatureTree::deleteNode(bool ask)
{
    if (m_readOnly || !m_tree->hasCurrent())
        return;
    if (ask && Messages::question(QStringLiteral("Удалить выбранную ветку?")) != Messages::Answer::Yes)
        return;
    const qint64 parent = m_tree->treeModel()->parentKeyOf(m_tree->currentIndex());
    try {
        // The procedure removes the node's whole branch; one unit of work holds it all.
        ReferenceBook::runWrite(DataModule::instance()->dSpisok_Nomenklature->deleteSql(),
                                {{QStringLiteral("ID"), m_tree->currentKey()}});
        reload(parent);
        if (parent == 0)
            m_tree->clearCurrent();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void NomenclatureTree::find() { m_tree->askAndFindNext(); }

bool NomenclatureTree::findNext(const QString &text) { return m_tree->findNext(text); }

bool NomenclatureTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto *e = static_cast<QKeyEvent *>(event);
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        switch (e->key()) {
        case Qt::Key_Insert:
            if (!m_readOnly) {
                updateAddItems();
                m_addMenu->popup(mapToGlobal(rect().center()));
            }
            return true;
        case Qt::Key_Delete:
            deleteNode(true);
            return true;
        case Qt::Key_F3:
            find();
            return true;
        case Qt::Key_F4:
            editNode();
            return true;
        case Qt::Key_F10:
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
        case Qt::Key_Left:
            if (ctrl && m_choose->isEnabled()) {
                chooseNode();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return WindowBase::eventFilter(watched, event);
}

namespace books {

namespace {
std::optional<QString> chooseFromTree(QWidget *owner, bool readOnly, bool path)
{
    if (nomenclatureTreeSlot) {
        Messages::warning(QStringLiteral("Номенклатура дел уже открыта!"));
        return std::nullopt;
    }
    nomenclatureTreeSlot = new NomenclatureTree(owner, false);
    NomenclatureTree *w = nomenclatureTreeSlot.data();
    const auto release = qScopeGuard([w] {
        delete w;
        nomenclatureTreeSlot.clear();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    w->enableChoosing(readOnly);
    w->reload();
    if (w->exec() != QDialog::Accepted)
        return std::nullopt;
    return path ? w->currentPath() : w->currentName();
}
} // namespace

std::optional<QString> chooseNomenclaturePath(QWidget *owner) { return chooseFromTree(owner, false, true); }

std::optional<QString> chooseNomenclatureName(QWidget *owner) { return chooseFromTree(owner, true, false); }

} // namespace books

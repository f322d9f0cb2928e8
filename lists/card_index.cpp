#include "card_index.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "document_forms.h"
#include "fb/fb_statement.h"
#include "list_setup.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QAction>
#include <QDate>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {
const QString kNotAvailable = QStringLiteral("Эта функция пока недоступна.");
}

namespace {

// Letter files dropped on the list's grid.
class LetterDrop : public QObject {
public:
    LetterDrop(CardIndex *index) : QObject(index), m_index(index) {}

    static QStringList letters(const QMimeData *data)
    {
        QStringList paths;
        if (data && data->hasUrls())
            for (const QUrl &url : data->urls())
                if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".eml"), Qt::CaseInsensitive))
                    paths << url.toLocalFile();
        return paths;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDropEvent *>(event);
            if (letters(e->mimeData()).isEmpty())
                return QObject::eventFilter(watched, event);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            const QStringList paths = letters(e->mimeData());
            if (paths.isEmpty())
                return QObject::eventFilter(watched, event);
            e->acceptProposedAction();
            emit m_index->lettersDropped(paths);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    CardIndex *m_index;
};

} // namespace

CardIndex::CardIndex(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("Spisok"), QStringLiteral("Картотека документов"), QStringLiteral("Spisok"),
                   &kv::data::DataCatalogue::dsSpisok_all_post);
    if (auto *label = m_statusBar->findChild<QLabel *>())
        label->setText(QStringLiteral("F4(Enter) - редактирование;Ins - новая запись, F7 - поиск по полю"));
    m_choose->setVisible(false);
    m_functionsButton->setEnabled(true);
    m_grid->view()->viewport()->setAcceptDrops(true);
    m_grid->view()->viewport()->installEventFilter(new LetterDrop(this));

    auto *commands = new QObject(this);
    auto action = [this, commands](const QString &text) {
        auto *a = new QAction(text, commands);
        return a;
    };
    m_new = action(QStringLiteral("Новый"));
    m_edit = action(QStringLiteral("Редактировать"));
    m_delete = action(QStringLiteral("Удалить"));
    m_printMenu = new QMenu(QStringLiteral("Печатные формы документа"), this);
    // The card's own commands, on the current row's document; no card window needed.
    for (const kv::windows::DocumentFormCommand &c : kv::windows::documentFormCommands())
        connect(m_printMenu->addAction(c.title), &QAction::triggered, this, [this, form = c.form] {
            if (const int id = currentDocumentKey(); id > 0)
                kv::windows::printDocumentForm(form, id, this);
        });
    m_electronicCopy = action(QStringLiteral("Электронная копия документа"));
    m_movement = action(QStringLiteral("Сведения о движении документа"));
    m_executors = action(QStringLiteral("Исполнители документа"));
    m_intermediateControl = action(QStringLiteral("Промежуточный контроль документа"));
    m_cancelRemoval = action(QStringLiteral("Отмена снятия с контроля"));
    m_cancelRemoval->setEnabled(false);
    m_history = action(QStringLiteral("История изменений"));
    for (QMenu *menu : {m_functionsMenu, m_gridMenu}) {
        menu->addActions({m_new, m_edit, m_delete});
        menu->addSeparator();
        menu->addMenu(m_printMenu);
        menu->addSeparator();
        menu->addAction(m_electronicCopy);
        menu->addSeparator();
        menu->addActions({m_movement, m_executors});
        menu->addSeparator();
        menu->addAction(m_intermediateControl);
        menu->addSeparator();
        menu->addAction(m_cancelRemoval);
        menu->addSeparator();
        menu->addAction(m_history);
        connect(menu, &QMenu::aboutToShow, this, &CardIndex::updateCommands);
    }
    showKey(m_new, QKeySequence(Qt::Key_Insert));
    showKey(m_edit, QKeySequence(Qt::Key_F4));
    connect(m_new, &QAction::triggered, this, &CardIndex::newDocument);
    connect(m_edit, &QAction::triggered, this, &CardIndex::openCurrentDocument);
    // "Удалить" deletes nothing: documents are not removed from the register here.
    // The windows of copies and intermediate control come later.
    for (QAction *a : {m_electronicCopy, m_intermediateControl})
        connect(a, &QAction::triggered, this, &CardIndex::showNotAvailable);
    // The movement log and the executors are those of an incoming document.
    auto incomingKey = [this] {
        const int id = currentDocumentKey();
        return id > 0 && dataset()->fieldValue(QStringLiteral("HARDOC")).toInt() == 0 ? id : 0;
    };
    connect(m_movement, &QAction::triggered, this, [this, incomingKey] {
        if (const int id = incomingKey())
            emit movementRequested(id);
    });
    connect(m_executors, &QAction::triggered, this, [this, incomingKey] {
        if (const int id = incomingKey())
            emit executorsRequested(id);
    });
    connect(m_cancelRemoval, &QAction::triggered, this, &CardIndex::cancelRemovalFromControl);
    connect(m_history, &QAction::triggered, this, [this] {
        if (const int id = currentDocumentKey(); id > 0)
            emit documentHistoryRequested(id);
    });
    connect(m_grid, &DataGrid::keyPressed, this, &CardIndex::onKey);
    // The record navigator moves the list; an open card follows the document it reaches.
    for (QAction *step : {m_first, m_prior, m_next, m_last, m_reread})
        connect(step, &QAction::triggered, this, [this] {
            if (const int id = currentDocumentKey(); id > 0)
                emit documentNavigated(id);
        });
}

int CardIndex::currentDocumentKey() const
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || ds->isEmpty())
        return 0;
    return ds->fieldValue(QStringLiteral("ID")).toInt();
}

void CardIndex::newDocument() { emit newDocumentRequested(); }

void CardIndex::openCurrentDocument()
{
    const int id = currentDocumentKey();
    if (id <= 0) {
        Messages::error(QStringLiteral("Внимание!!! ошибка нахождения записи из БД Registr"));
        return;
    }
    emit openDocumentRequested(id);
}

void CardIndex::gridDoubleClicked() { openCurrentDocument(); }

void CardIndex::onKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        e->accept();
        openCurrentDocument();
        break;
    case Qt::Key_Insert:
        e->accept();
        newDocument();
        break;
    default:
        break;
    }
}

void CardIndex::showNotAvailable()
{
    const int id = currentDocumentKey();
    if (id <= 0)
        return;
    Messages::information(kNotAvailable);
}

void CardIndex::updateCommands()
{
    const int id = currentDocumentKey();
    DataModule *dm = DataModule::instance();
    m_history->setVisible(dm && DataModule::isAdministratorRole(dm->roleName));
    m_history->setEnabled(id > 0);
    if (id <= 0 || !dm)
        return;
    try {
        Dataset *ds = dataset();
        if (ds->fieldValue(QStringLiteral("HARDOC")).toInt() == 1) {
            for (QAction *a : {m_movement, m_intermediateControl, m_cancelRemoval, m_executors})
                a->setEnabled(false);
            return;
        }
        m_movement->setEnabled(true);
        m_intermediateControl->setEnabled(true);
        dm->qGet_Vxod_Date_Ispoln->setParam(QStringLiteral("P_ID"), id);
        dm->qGet_Vxod_Date_Ispoln->exec();
        const bool removed = !dm->qGet_Vxod_Date_Ispoln->isEmpty() &&
                             !dm->qGet_Vxod_Date_Ispoln->value(QStringLiteral("DAT_SN_KONTR")).isNull();
        m_cancelRemoval->setEnabled(removed);
        m_executors->setEnabled(!removed);
        m_intermediateControl->setEnabled(!removed);
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

void CardIndex::cancelRemovalFromControl()
{
    const int id = currentDocumentKey();
    DataModule *dm = DataModule::instance();
    if (id <= 0 || !dm)
        return;
    if (Messages::question(QStringLiteral("Отменить снятие с контроля выбранный документ (ID=") + QString::number(id) +
                           QStringLiteral(")")) != Messages::Answer::Yes)
        return;
    try {
        WaitCursor wait;
        try {
            dm->spUN_SN_KONTROL->setParam(QStringLiteral("P_ID"), id);
            dm->spUN_SN_KONTROL->exec();
        } catch (const kv::fb::Error &e) {
            if (e.connectionLost())
                throw;
            throw kv::fb::Error::client(QStringLiteral(
                "Ошибка, выполнения процедуры отмены снятия с контроля документа! Обратитесь к администратору!!!"));
        }
        dm->qFind_Id_Vxod->setParam(QStringLiteral("P_ID_REG"), id);
        dm->qFind_Id_Vxod->exec();
        if (!dm->qFind_Id_Vxod->isEmpty()) {
            try {
                kv::data::UnitOfWork uow(*dm);
                kv::fb::Statement st(dm->db, dm->writeSql(dm->dMove_Vxod).insert);
                st.setParam(QStringLiteral("ID_VXOD"), dm->qFind_Id_Vxod->value(QStringLiteral("ID")));
                st.setParam(QStringLiteral("ID_ST_DOC"), 7);
                st.setParam(QStringLiteral("ID_SP_ISPOLN"), 0);
                st.setParam(QStringLiteral("DAT_PER"), QDate::currentDate());
                uow.exec(st);
                uow.commit();
            } catch (const kv::fb::Error &e) {
                if (e.connectionLost())
                    throw;
                throw kv::fb::Error::client(QStringLiteral("Ошибка, ошибка добавления записи в сведения о движении "
                                                           "документа!!! Обратитесь к администратору!!!"));
            }
            Messages::information(QStringLiteral("Снятие с контроля документа отменено!"),
                                  QStringLiteral("Отмена снятия с контроля"));
        }
        if (dm->dKontrol && dm->dKontrol->isActive())
            dm->dKontrol->reopen();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

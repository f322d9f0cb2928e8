#include "document_choosers.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"
#include "deadlines_list.h"
#include "embedded_detail.h"
#include "fb/fb_error.h"
#include "incoming_list.h"
#include "incoming_state_list.h"
#include "list_context.h"
#include "list_setup.h"
#include "navigator/query_navigator.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QAction>
#include <QApplication>

using kv::data::Dataset;
using kv::data::DataModule;
using kv::platform::Messages;

namespace {

const QString kNavError = QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие.");
const QString kAlreadyOpen = QStringLiteral("Ошибка открытия окна! (уже открыто)");
const QString kIncomingListOpen = QStringLiteral("Картотека входящих документов открыта!");
const QString kEquals = QStringLiteral("равно");

// The navigator of one list as the main window builds it for that list.
struct NavigatorSpec {
    int setNavId;
    QString key;
    QString submenu;
    QString dataSource;
};

// Builds the list's navigator and offers its saved queries; a failure frees the window
// and raises the navigator error.
template <class W>
void buildNavigator(W *w, QPointer<W> &slot, const NavigatorSpec &spec)
{
    DataModule *dm = DataModule::instance();
    const ListContext &context = listContext();
    try {
        if (!dm)
            throw kv::fb::Error::client(kNavError);
        WaitCursor wait;
        w->createNavigator(qApp, w, w->dataset(), dm->dSet_nav, locateSetNav(spec.setNavId), w->m_grid, spec.submenu,
                           dm->dataSource(spec.dataSource), context.parameters(ParameterSet::RowLimit), spec.key,
                           context.valuePickers);
    } catch (const std::exception &) {
        slot.clear();
        delete w;
        throw kv::fb::Error::client(kNavError);
    }
    w->fillSavedSettings();
}

// A list shown modally for the first time gets room for its columns (a stored size
// stays as it is); the navigator covers the list at the size the list has when it is shown.
void giveRoom(ListWindow *w)
{
    w->resize(w->size().expandedTo(QSize(900, 560)));
}

// The condition row of a field of the list's settings; settings without the field cannot
// narrow the list as asked.
int conditionRow(QueryNavigator *nav, const QString &field)
{
    const int row = nav->propQuery().indexOfExpression(field);
    if (row < 0)
        throw kv::fb::Error::client(kNavError);
    return row;
}

} // namespace

std::optional<IncomingControlChoice> chooseIncomingControl(QWidget *owner)
{
    if (incomingListSlot) {
        Messages::warning(kIncomingListOpen);
        return std::nullopt;
    }
    auto *list = new IncomingList(owner, false);
    giveRoom(list);
    incomingListSlot = list;
    buildNavigator<IncomingList>(list, incomingListSlot,
                                 {2, QStringLiteral("1002\\"), QStringLiteral("NavSubmenuItem_SPISOK_VXOD"),
                                  QStringLiteral("DataSource15")});
    std::optional<IncomingControlChoice> chosen;
    try {
        QueryNavigator *nav = list->m_navigator;
        kv::nav::ConditionGrid *grid = nav->conditionGrid();
        // Documents with a control date, not removed from control.
        grid->setCondition(conditionRow(nav, QStringLiteral("DAT_ISPOLN")), QStringLiteral("не пусто"), QString());
        grid->setCondition(conditionRow(nav, QStringLiteral("DAT_SN_KONTR")), QStringLiteral("пусто"), QString());
        list->showNavigator();
        list->m_choose->setEnabled(true);
        QObject::disconnect(list->m_choose, &QAction::triggered, list, &ListWindow::chooseRows);
        QObject::connect(list->m_choose, &QAction::triggered, list, &IncomingList::chooseAnsweredControl);
    } catch (...) {
        incomingListSlot.clear();
        delete list;
        throw;
    }
    QPointer<IncomingList> guard(list);
    const int result = list->exec();
    if (guard && result == QDialog::Accepted)
        chosen = guard->m_controlChoice;
    incomingListSlot.clear();
    delete guard.data();
    return chosen;
}

std::optional<PrimaryDocumentChoice> chooseEarlierIncoming(QWidget *owner, int documentKey)
{
    if (incomingStateListSlot) {
        Messages::warning(kAlreadyOpen);
        return std::nullopt;
    }
    auto *list = new IncomingStateList(owner, false);
    giveRoom(list);
    incomingStateListSlot = list;
    buildNavigator<IncomingStateList>(list, incomingStateListSlot,
                                      {3, QStringLiteral("1003\\"), QStringLiteral("NavSubmenuItem_SPISOK_VXOD2"),
                                       QStringLiteral("dsSpisok_Vxod_Post2")});
    try {
        list->m_choose->setEnabled(true);
        QueryNavigator *nav = list->m_navigator;
        kv::nav::ConditionGrid *grid = nav->conditionGrid();
        // Earlier registrations, one row each: the registration event.
        grid->setCondition(conditionRow(nav, QStringLiteral("ID")), QStringLiteral("меньше"),
                           QString::number(documentKey));
        grid->setCondition(conditionRow(nav, QStringLiteral("ID_ST_DOC")), kEquals, QStringLiteral("8"));
        for (int r = 0; r < grid->rows(); ++r)
            grid->setShown(r, false);
        for (const char *field : {"ID", "NDOC", "DAT_DOC", "SODERG", "NAIM_ADRESAT", "N_ISX", "DAT_ISX"})
            grid->setShown(conditionRow(nav, QLatin1String(field)), true);
        nav->runQuery();
    } catch (...) {
        incomingStateListSlot.clear();
        delete list;
        throw;
    }
    std::optional<PrimaryDocumentChoice> chosen;
    QPointer<IncomingStateList> guard(list);
    const int result = list->exec();
    if (guard && result == QDialog::Accepted) {
        Dataset *rows = guard->dataset();
        if (rows && rows->isActive() && !rows->isEmpty())
            chosen = PrimaryDocumentChoice{rows->fieldValue(QStringLiteral("ID")).toInt(),
                                           rows->fieldValue(QStringLiteral("NDOC")),
                                           rows->fieldValue(QStringLiteral("DAT_DOC"))};
    }
    incomingStateListSlot.clear();
    delete guard.data();
    return chosen;
}

bool showControlDatesOf(QWidget *owner, const QList<QPair<QString, QString>> &equalTo, bool chooseEnabled)
{
    if (deadlinesListSlot) {
        Messages::warning(kAlreadyOpen);
        return false;
    }
    auto *list = new DeadlinesList(owner, false);
    giveRoom(list);
    deadlinesListSlot = list;
    buildNavigator<DeadlinesList>(list, deadlinesListSlot,
                                  {19, QStringLiteral("1019\\"), QStringLiteral("NavSubmenuItem_Spisok_Kontrol_All"),
                                   QStringLiteral("dsSpisok_Kontrol_All")});
    try {
        list->m_choose->setEnabled(chooseEnabled);
        QueryNavigator *nav = list->m_navigator;
        for (const auto &[field, value] : equalTo)
            nav->conditionGrid()->setCondition(conditionRow(nav, field), kEquals, value);
        nav->runQuery();
    } catch (...) {
        deadlinesListSlot.clear();
        delete list;
        throw;
    }
    QPointer<DeadlinesList> guard(list);
    list->exec();
    deadlinesListSlot.clear();
    delete guard.data();
    return true;
}

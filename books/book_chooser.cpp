/*
 * Keeps the context that books opened for choosing receive, and prepares such a hidden book.
 * setChooseContext stores the value pickers object and a query parameters pointer, and
 * prepareChooser reads both each time it builds a navigator, falling back to an empty static set
 * of parameters when none was given.
 */
#include "book_chooser.h"
#include "list_setup.h"

#include "core/data_module.h"
#include "dataset/dataset.h"
#include "navigator/query_navigator.h"
#include "wait_cursor.h"

#include <QPointer>

using kv::data::Dataset;
using kv::data::DataModule;

namespace books {

namespace {
// A QPointer turns null once its object is destroyed, so a pickers list that has been deleted
// reaches the navigator as null.
QPointer<QObject> g_valuePickers;
// This is a plain pointer, so the caller must keep the parameters alive for as long as books may
// be prepared.
const QueryParameters *g_queryParameters = nullptr;
} // namespace

void setChooseContext(QObject *navList, const QueryParameters *paramQuery)
{
    g_valuePickers = navList;
    g_queryParameters = paramQuery;
}

void prepareChooser(ReferenceBook &book, const std::function<void(QueryNavigator &)> &beforeQuery)
{
    const BookDescriptor &d = book.book();
    DataModule *dm = DataModule::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие."));
    static const QueryParameters noParams;
    QueryNavigator *nav = nullptr;
    {
        WaitCursor wait;
        Dataset *setNav = dm->dSet_nav;
        const QString fromQuery = locateSetNav(d.setNavId);
        // Under a wait cursor, the order is: navigator, saved settings, enabling "Выбрать", the
        // caller's hook, then the query, so the hook's conditions apply to the first query.
        nav = book.createNavigator(qApp, &book, dm->*d.dataset, setNav, fromQuery, book.m_grid, d.submenu,
                              dm->dataSource(d.dataSource), g_queryParameters ? *g_queryParameters : noParams, d.navKey,
                              g_valuePickers.data());
        book.fillSavedSettings();
        book.m_choose->setEnabled(true);
        if (beforeQuery)
            beforeQuery(*nav);
        nav->runQuery();
    }
}

} // namespace books

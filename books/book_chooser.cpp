#include "book_chooser.h"
#include "list_setup.h"

#include "core/dm.h"
#include "dataset/dataset.h"
#include "navigator/navigator.h"
#include "wait_cursor.h"

#include <QPointer>

using kv::data::Dataset;
using kv::data::TDM;

namespace books {

namespace {
QPointer<QObject> g_navList;
const TParamQueryList *g_paramQuery = nullptr;
} // namespace

void setChooseContext(QObject *navList, const TParamQueryList *paramQuery)
{
    g_navList = navList;
    g_paramQuery = paramQuery;
}

void prepareChooser(TfParent_Sp &book)
{
    const BookDescriptor &d = book.book();
    TDM *dm = TDM::instance();
    if (!dm)
        throw kv::fb::Error::client(QStringLiteral("Ошибка создания объекта (Навигатор)! Повторите действие."));
    static const TParamQueryList noParams;
    TNavigator *nav = nullptr;
    {
        WaitCursor wait;
        Dataset *setNav = dm->dSet_nav;
        const QString fromQuery = locateSetNav(d.setNavId);
        nav = book.Create_Nav(qApp, &book, dm->*d.dataset, setNav, fromQuery, book.DBGridEh1, d.submenu,
                              dm->dataSource(d.dataSource), g_paramQuery ? *g_paramQuery : noParams, d.navKey,
                              g_navList.data());
        book.fillSavedSettings();
        book.TBXIVibor->setEnabled(true);
        nav->TBXItem1Click();
    }
}

} // namespace books

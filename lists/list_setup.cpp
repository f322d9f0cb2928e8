#include "list_setup.h"

#include "core/dm.h"
#include "list_window.h"

void initListWindow(TfParent_Spisok *w, const QString &objectName, const QString &caption, const QString &section,
                    kv::data::Dataset *kv::data::TDMCatalogue::*dataset)
{
    w->setObjectName(objectName);
    w->setWindowTitle(caption);
    w->setStorageSection(section);
    if (auto *dm = kv::data::TDM::instance())
        w->setDataset(dm->*dataset);
    w->FormCreate();
}

QString locateSetNav(int setNavId)
{
    auto *dm = kv::data::TDM::instance();
    if (!dm || !dm->dSet_nav)
        return {};
    kv::data::Dataset *setNav = dm->dSet_nav;
    try {
        if (!setNav->isActive())
            setNav->open();
        if (setNav->locate(QStringLiteral("ID"), setNavId))
            return setNav->fieldValue(QStringLiteral("NAME")).toString();
    } catch (const std::exception &) {
        // The navigator reports what it misses.
    }
    return {};
}

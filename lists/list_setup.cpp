#include "list_setup.h"

#include "core/data_module.h"
#include "list_window.h"

void initListWindow(ListWindow *w, const QString &objectName, const QString &caption, const QString &section,
                    kv::data::Dataset *kv::data::DataCatalogue::*dataset)
{
    w->setObjectName(objectName);
    w->setWindowTitle(caption);
    w->setStorageSection(section);
    if (auto *dm = kv::data::DataModule::instance())
        w->setDataset(dm->*dataset);
    w->finishCreation();
}

QString locateSetNav(int setNavId)
{
    auto *dm = kv::data::DataModule::instance();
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

#include "dm_catalogue.h"
#include "dm.h"

namespace kv::data {

void TDMCatalogue::createCatalogue(TDM &dm)
{
    dParams = new Dataset(dm, QStringLiteral("dParams"), &dm);
    dParams->setSelectSql(QStringLiteral("SELECT * FROM PARAMS WHERE SHOWING = 1 ORDER BY ID"));
    dParams->setUpdateSql(QStringLiteral("UPDATE PARAMS SET VALUE_PARAM = :VALUE_PARAM WHERE ID = :OLD_ID"));
    dParams->setAllowedChanges(false, true, false);
}

void TDM::OpenDs()
{
    RecordLimit = m_settings.recordLimit;
    dParams->open();
}

void TDM::Close_ds()
{
    if (tr_update_Arm.isActive()) {
        try {
            tr_update_Arm.rollback();
        } catch (const fb::Error &) {
            tr_update_Arm.abandon();
        }
    }
    for (Dataset *ds : findChildren<Dataset *>(Qt::FindDirectChildrenOnly))
        ds->close();
}

} // namespace kv::data

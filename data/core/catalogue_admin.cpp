// Administration: the roles of the database and who holds them, and the holder of
// the GRANT and REVOKE statements the users window builds.
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

void DataCatalogue::createAdmin()
{
    dRoles = make("dRoles", "SELECT * FROM RDB$ROLES");
    dPRIVILEGES = make("dPRIVILEGES", "SELECT * FROM RDB$USER_PRIVILEGES");
    for (Dataset *ds : {dRoles, dPRIVILEGES})
        ds->setFetchAll(false);
    // The users window puts each GRANT or REVOKE here.
    Adm_Rule = query("Adm_Rule", {}, Query::On::Update);
}

} // namespace kv::data

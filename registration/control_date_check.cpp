#include "control_date_check.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/messages.h"

using kv::data::DataModule;
using kv::platform::Messages;

namespace registration {

bool confirmControlDate(const QDate &control, const QDate &registered)
{
    if (!control.isValid() || !registered.isValid() || control >= registered)
        return true;
    return Messages::question(kControlBeforeRegistration, Messages::Answer::No) == Messages::Answer::Yes;
}

QDate registrationDate(int document)
{
    DataModule *dm = DataModule::instance();
    if (!dm || document <= 0)
        return {};
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT DAT_DOC FROM REGISTR WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), document);
        st.execute(dm->readTr());
        const QDate date = st.fetch() ? st.value(0).toDate() : QDate();
        st.close();
        return date;
    });
}

} // namespace registration

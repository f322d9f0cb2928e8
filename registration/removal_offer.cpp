#include "removal_offer.h"

#include "control_store.h"
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/messages.h"
#include "removal_window.h"

#include <QComboBox>
#include <QLineEdit>

using kv::data::DataModule;
using kv::platform::Messages;

namespace registration {

bool offerRemoval(QWidget *parent, const RemovalOffer &o)
{
    DataModule *dm = DataModule::instance();
    if (!dm || o.incomingDocument.isNull())
        return false;
    QVariant awaiting;
    try {
        dm->guarded([&] {
            kv::fb::Statement st(dm->db, QStringLiteral("EXECUTE PROCEDURE WHEN_SN_KONTR(:P_ID_DOC)"));
            st.setParam(QStringLiteral("P_ID_DOC"), o.incomingDocument);
            st.execute(dm->readTr());
            if (st.fetch())
                awaiting = st.value(0);
            st.close();
        });
    } catch (const kv::fb::Error &e) {
        if (e.connectionLost())
            throw;
        throw kv::fb::Error::client(QStringLiteral(
            "Ошибка, выполнения процедуры проверки признака контроля документа! Обратитесь к администратору!!!"));
    }
    if (awaiting.isNull())
        return false;
    const int document = awaiting.toInt();
    std::optional<ControlRow> row;
    const int kind = o.registration ? 0 : (o.controlKind.isNull() ? -1 : o.controlKind.toInt());
    if (kind == 0) {
        if (Messages::question(QStringLiteral("Снять с контроля документ с рег. №=") + o.incomingNumber) !=
            Messages::Answer::Yes)
            return false;
        row = findControlRow(document, o.registration ? -1 : 0);
    } else if (kind == 1) {
        QDate due, removed;
        dm->guarded([&] {
            kv::fb::Statement st(dm->db, QStringLiteral("SELECT DAT_KONTROL, DAT_SN_KONTROL FROM KONTROL WHERE ID = :ID"));
            st.setParam(QStringLiteral("ID"), o.controlKey);
            st.execute(dm->readTr());
            if (st.fetch()) {
                due = st.value(0).toDate();
                removed = st.value(1).toDate();
            }
            st.close();
        });
        if (!due.isValid() || removed.isValid())
            return false;
        row = findControlRow(document, 1, due);
    } else {
        return false;
    }
    if (!row) {
        Messages::error(QStringLiteral("Документ не найден!"));
        return false;
    }
    RemovalWindow w(*row, parent);
    w.m_executor->setEditText(o.author);
    w.m_answer->setText(QString::number(o.outgoingKey));
    w.m_caseNumber->setText(o.outgoingName);
    return w.exec() == QDialog::Accepted && w.removed();
}

} // namespace registration

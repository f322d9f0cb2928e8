#include "deadlines_list.h"

#include "dataset/dataset.h"
#include "embedded_detail.h"
#include "incoming_state_list.h"
#include "list_setup.h"

namespace {

DetailListSpec movementSpec()
{
    DetailListSpec s;
    s.setNavId = 3;
    s.key = QStringLiteral("1003\\");
    s.submenu = QStringLiteral("NavSubmenuItem_SPISOK_VXOD2");
    s.dataSource = QStringLiteral("dsSpisok_Vxod_Post2");
    s.parameters = ParameterSet::RowLimit;
    s.restoreDefault = true;
    s.titles = {{QStringLiteral("ID"), QStringLiteral("Сведения о движении документа|ID документа")},
                {QStringLiteral("ST_DOC"), QStringLiteral("Сведения о движении документа|Состояние документа")},
                {QStringLiteral("DAT_SOBYT"), QStringLiteral("Сведения о движении документа|Дата события")},
                {QStringLiteral("ISPOLN_DOC"), QStringLiteral("Сведения о движении документа|ФИО")}};
    s.shown = {QStringLiteral("ST_DOC"), QStringLiteral("DAT_SOBYT"), QStringLiteral("ISPOLN_DOC")};
    return s;
}

} // namespace

DeadlinesList::DeadlinesList(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    build();
    m_detail = new EmbeddedDetail(
        this, embeddedStateListSlot, [this](QWidget *panel) { return new IncomingStateList(this, panel); },
        movementSpec(), [](kv::data::Dataset &host) -> DetailConditions {
            return QList<QPair<QString, QString>>{{QStringLiteral("ID"), host.fieldValue(QStringLiteral("ID")).toString()}};
        });
}

DeadlinesList::DeadlinesList(QWidget *owner, QWidget *parentPanel) : ListWindow(owner, parentPanel)
{
    build();
    m_choose->setEnabled(false);
}

void DeadlinesList::build()
{
    initListWindow(this, QStringLiteral("fSpisok_Kontrol_All"), QStringLiteral("Сведения о сроках исполнения входящих документов"),
                   isEmbedded() ? QString() : QStringLiteral("Spisok_Kontrol_All"), &kv::data::DataCatalogue::dSpisok_Kontrol_All);
}

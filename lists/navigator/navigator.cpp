#include "navigator/navigator.h"

#include "core/dm.h"
#include "dataset/dataset.h"
#include "wait_cursor.h"

TNavigator::TNavigator(QObject *, QWidget *AParent, kv::data::Dataset *ADS, kv::data::Dataset *, const QString &AFromQuery,
                       TDBGridEh *, const QString &ASection, kv::data::Dataset *, const TParamQueryList &Param_Query,
                       const QString &AQBEItem, QObject *)
    : kv::app::TChildForm(AParent, AParent), m_ds(ADS), m_from(AFromQuery), m_section(ASection), m_qbe(AQBEItem),
      m_setting(QStringLiteral("По умолчанию")), m_params(Param_Query)
{
    setObjectName(QStringLiteral("Navigator"));
    if (!ADS)
        throw kv::fb::Error::client(QStringLiteral("Нет набора данных списка"));
    hide();
}

QString TNavigator::statusText(int panel) const
{
    return panel == 0 ? QStringLiteral("Настройка навигатора:") : m_setting;
}

void TNavigator::TBXStringList1Click(int index)
{
    if (index >= 0 && index < m_saved.size())
        m_setting = m_saved[index];
}

void TNavigator::TBXItem1Click()
{
    if (!m_ds)
        return;
    WaitCursor wait;
    for (const TParam_Query &p : m_params)
        if (m_ds->hasParam(p.Naim))
            m_ds->setParam(p.Naim, p.Value);
    m_ds->reopen();
    hideNavigator();
    emit queryExecuted();
}

void TNavigator::showNavigator()
{
    emit navigatorShown(true);
}

void TNavigator::hideNavigator()
{
    emit navigatorShown(false);
}

#pragma once
#include "form_style.h"
#include "navigator/param_query.h"
#include "dataset/dataset.h"

#include <QPointer>
#include <QStringList>

class TDBGridEh;
namespace kv::data {
class Dataset;
}

// The query navigator of a list window: decides which rows the list's dataset
// holds. This form runs the list's own statement with the list's parameters.
class TNavigator : public kv::app::TChildForm {
    Q_OBJECT
public:
    TNavigator(QObject *AOwner, QWidget *AParent, kv::data::Dataset *ADS, kv::data::Dataset *AdSet_Nav,
               const QString &AFromQuery, TDBGridEh *Agr, const QString &ASection, kv::data::Dataset *ADSource,
               const TParamQueryList &Param_Query, const QString &AQBEItem, QObject *ANav_List);

    kv::data::Dataset *dataset() const { return m_ds; }
    const QString &fromQuery() const { return m_from; }
    const QString &section() const { return m_section; }
    const QString &qbeItem() const { return m_qbe; }
    // The texts of the status bar panels: 0 "Настройка навигатора:", 1 the setting's name.
    QString statusText(int panel) const;
    // Names of the saved settings of this list, in order.
    QStringList savedSettings() const { return m_saved; }
    // Loads the saved setting at that position of the list.
    void TBXStringList1Click(int index);

    // Runs the query: the list's dataset is reopened with the list's parameters.
    void TBXItem1Click();
    // Shows the navigator over its list (the list's toolbar hides meanwhile).
    void showNavigator();
    void hideNavigator();

signals:
    void navigatorShown(bool shown);
    void queryExecuted();

private:
    QPointer<kv::data::Dataset> m_ds;
    QString m_from, m_section, m_qbe, m_setting;
    TParamQueryList m_params;
    QStringList m_saved;
};

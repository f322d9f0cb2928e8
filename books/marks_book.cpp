#include "marks_book.h"

#include "core/money.h"
#include "dataset/dataset.h"
#include "fb/fb_statement.h"
#include "mark_editor.h"
#include "price_input.h"

#include <QLineEdit>

using kv::data::DataModule;

namespace {

// The face value of a kind as units, read exactly (the dataset holds it as a double).
std::optional<qint64> valueOf(const QVariant &id)
{
    DataModule *dm = DataModule::instance();
    if (!dm || id.isNull())
        return std::nullopt;
    return dm->guarded([&]() -> std::optional<qint64> {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT ") + kv::data::moneyUnitsSql(QStringLiteral("SUMM")) +
                                         QStringLiteral(" FROM SP_MARK WHERE ID = :ID"));
        st.setParam(QStringLiteral("ID"), id);
        st.execute(dm->readTr());
        std::optional<qint64> units;
        if (st.fetch() && !st.value(0).isNull())
            units = st.value(0).toLongLong();
        st.close();
        return units;
    });
}

} // namespace

MarksBook::MarksBook(QWidget *owner, bool mdiChild) : ReferenceBook(owner, mdiChild, books::marks, QStringLiteral("Form29"))
{
}

void MarksBook::insertRow() { runEditor(false); }

void MarksBook::editRow() { runEditor(true); }

void MarksBook::runEditor(bool editing)
{
    kv::data::Dataset *ds = dataset();
    if (!ds || (editing && (!ds->isActive() || ds->isEmpty())))
        return;
    if (!markEditorSlot)
        markEditorSlot = new MarkEditor(this);
    const auto release = qScopeGuard([] { delete markEditorSlot.data(); });
    MarkEditor &ed = *markEditorSlot;
    const QVariant id = editing ? ds->fieldValue(QStringLiteral("ID")) : QVariant();
    try {
        if (editing) {
            ed.m_name->setText(ds->fieldValue(QStringLiteral("NAIM")).toString());
            const std::optional<qint64> units = valueOf(id);
            ed.m_value->setText(units ? kv::data::moneyText(*units, kv::widgets::decimalSeparator(), 2) : QString());
        }
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return;
    }
    if (ed.exec() != QDialog::Accepted)
        return;
    try {
        // An empty or unreadable value stops here, before anything is written.
        const QString value = kv::data::moneyParam(
            kv::widgets::moneyValue(ed.m_value->text(), QString::fromUtf8(kValueLabel)));
        const QString name = ed.m_name->text();
        if (editing)
            runWrite(ds->updateSql(), {{QStringLiteral("ID"), id}, {QStringLiteral("NAIM"), name},
                                       {QStringLiteral("SUMM"), value}});
        else
            runWrite(ds->insertSql(), {{QStringLiteral("NAIM"), name}, {QStringLiteral("SUMM"), value},
                                       {QStringLiteral("KOL"), 1}, {QStringLiteral("OTMET"), 0}});
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
    try {
        editing ? rereadCurrent() : reopenAtFirst();
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

#include "journal_states.h"

#include "data_grid.h"

#include <QPainter>

namespace {

const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

struct StateRow {
    const char *field;
    const char *code; // the code as text; "" stands for a null value
    QColor background;
    QColor text;
    const char *caption;
};

// The one table of codes, colours and texts.
const StateRow kStates[] = {
    {"ACQUAINT", "0", kYellow, kBlack, "не ознакомлен"},
    {"ACQUAINT", "1", kLime, kBlack, "ознакомился"},
    {"ACQUAINT", "2", kLime, kBlack, "Резолюция"},
    {"PR_KONTROL", "0", kGrey, kBlack, ""},
    {"PR_KONTROL", "1", kLime, kBlack, "исполнен"},
    {"PR_KONTROL", "2", kYellow, kBlack, "контроль"},
    {"PR_KONTROL", "3", kRed, kWhite, "не исполнен!"},
    {"PR_UTVERGDEN", "", kYellow, kBlack, "не утвержден"},
    {"PR_UTVERGDEN", "0", kYellow, kBlack, "не утвержден"},
    {"PR_UTVERGDEN", "1", kLime, kBlack, "утвержден"},
    {"PR_UTVERGDEN", "-1", kRed, kBlack, "отклонен!"},
};

} // namespace

std::optional<StateCellLook> journalStateLook(const QString &field, const QVariant &code)
{
    const QString text = code.isNull() ? QString() : code.toString().trimmed();
    for (const StateRow &row : kStates)
        if (field.compare(QLatin1String(row.field), Qt::CaseInsensitive) == 0 && text == QLatin1String(row.code))
            return StateCellLook{row.background, row.text, QString::fromUtf8(row.caption)};
    return std::nullopt;
}

void drawJournalStates(DataGrid *grid, const QStringList &fields)
{
    grid->setCellPainter([grid, fields](QPainter *painter, const QRect &rect, int row, int field) {
        kv::data::Dataset *ds = grid->dataset();
        if (!ds || field >= ds->fieldCount())
            return false;
        const QString name = ds->field(field).name;
        if (!fields.contains(name, Qt::CaseInsensitive))
            return false;
        const std::optional<StateCellLook> look = journalStateLook(name, ds->value(row, field));
        if (!look)
            return false;
        painter->save();
        painter->fillRect(rect, look->background);
        painter->setPen(look->text);
        painter->drawText(rect.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop, look->caption);
        painter->restore();
        return true;
    });
}

#include "document_rows_dialog.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using kv::data::DataModule;

namespace registration {

namespace {

QList<QVariantMap> readRows(const RowsPage &page)
{
    DataModule *dm = DataModule::instance();
    if (!dm)
        return {};
    return dm->guarded([&] {
        kv::fb::Statement st(dm->db, page.sql);
        for (const QString &name : st.paramNames())
            st.setParam(name, page.params.value(name.toUpper()));
        st.execute(dm->readTr());
        QList<QVariantMap> rows;
        while (st.fetch()) {
            QVariantMap row;
            for (int i = 0; i < st.columnCount(); ++i)
                row.insert(st.column(i).name.toUpper(), st.value(i));
            rows << row;
        }
        st.close();
        return rows;
    });
}

QString shown(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return v.toString();
}

} // namespace

DocumentRowsDialog::DocumentRowsDialog(const QString &caption, const QList<RowsPage> &pages, bool choosing,
                                       QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DocumentRowsDialog"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);
    for (const RowsPage &page : pages) {
        const QList<QVariantMap> rows = readRows(page);
        auto *grid = new QTableWidget(int(rows.size()), int(page.columns.size()), m_pages);
        QStringList titles;
        for (const auto &c : page.columns)
            titles << c.second;
        grid->setHorizontalHeaderLabels(titles);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < page.columns.size(); ++c)
                grid->setItem(r, c, new QTableWidgetItem(shown(rows[r].value(page.columns[c].first))));
        grid->resizeColumnsToContents();
        grid->horizontalHeader()->setStretchLastSection(true);
        if (!rows.isEmpty())
            grid->setCurrentCell(0, 0);
        m_pages->addTab(grid, page.title);
        m_grids << grid;
        m_rows << rows;
        if (choosing)
            connect(grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    }
    m_pages->tabBar()->setVisible(pages.size() > 1);
    auto *buttons = new QDialogButtonBox(this);
    m_choose = buttons->addButton(QStringLiteral("Выбрать"), QDialogButtonBox::AcceptRole);
    m_choose->setVisible(choosing);
    m_close = buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(860, 420);
}

std::optional<ChosenRow> DocumentRowsDialog::currentRow() const
{
    const int page = m_pages->currentIndex();
    if (page < 0 || page >= m_grids.size())
        return std::nullopt;
    const int row = m_grids[page]->currentRow();
    if (row < 0 || row >= m_rows[page].size())
        return std::nullopt;
    return ChosenRow{page, m_rows[page][row]};
}

std::optional<ChosenRow> chooseDocumentRow(const QString &caption, const QList<RowsPage> &pages, bool choosing,
                                           QWidget *owner)
{
    DocumentRowsDialog dialog(caption, pages, choosing, owner);
    if (dialog.exec() != QDialog::Accepted || !choosing)
        return std::nullopt;
    return dialog.currentRow();
}

} // namespace registration

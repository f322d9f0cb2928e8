#include "standard_resolutions_book.h"

#include "data_grid.h"
#include "dataset/dataset.h"
#include "platform/messages.h"
#include "standard_resolution_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

using kv::data::Dataset;
using kv::data::DataModule;

namespace books {
// Not a book of the navigator: no SET_NAV row, no navigator key.
const BookDescriptor standardResolutions{QStringLiteral("Справочник стандартных резолюций"), 0, QString(), QString(),
                                         QString(), &kv::data::DataCatalogue::dSp_Resol, QStringLiteral("Sp_Resol"),
                                         QStringLiteral("Справочник стандартных резолюций уже открыт!")};
} // namespace books

StandardResolutionsBook::StandardResolutionsBook(QWidget *owner, bool mdiChild)
    : ReferenceBook(owner, mdiChild, books::standardResolutions, QStringLiteral("fSp_Resol"))
{
    // The book's own toolbar: choose, the three commands, the record navigator.
    m_insert->setToolTip(QStringLiteral("Новый"));
    m_edit->setToolTip(QStringLiteral("Редактировать"));
    m_delete->setToolTip(QStringLiteral("Удалить"));
    QAction *afterChoose = m_toolBar->actions().value(1);
    m_toolBar->insertActions(afterChoose, {m_insert, m_edit, m_delete});
    const QList<QWidget *> hiddenWidgets{m_functionsButton, m_navigatorButton, static_cast<QWidget *>(m_filter)};
    for (QAction *a : m_toolBar->actions()) {
        if (hiddenWidgets.contains(m_toolBar->widgetForAction(a)))
            a->setVisible(false);
    }
    for (QAction *a : {m_refresh, m_sums, m_exportExcel, m_exportCalc, m_print, m_help})
        a->setVisible(false);
    m_first->setToolTip(QStringLiteral("Первая запись"));
    m_prior->setToolTip(QStringLiteral("Предыдущая запись"));
    m_next->setToolTip(QStringLiteral("Следующая запись"));
    m_last->setToolTip(QStringLiteral("Последняя запись"));
    m_reread->setToolTip(QStringLiteral("Обновить"));

    m_count = new QLabel(m_statusBar);
    m_statusBar->insertWidget(0, m_count, 1);

    if (Dataset *ds = dataset()) {
        ds->fieldDef(QStringLiteral("NAIM")).displayLabel = QStringLiteral("Содержание стандартной резолюции");
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const int fi = m_grid->fieldOfColumn(col);
            m_grid->setColumnVisible(col, fi >= 0 && ds->field(fi).name.compare(QLatin1String("NAIM"), Qt::CaseInsensitive) == 0);
        }
        connect(ds, &Dataset::reset, this, &StandardResolutionsBook::updateCount);
        connect(ds, &Dataset::rowRemoved, this, &StandardResolutionsBook::updateCount);
    }
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
            e->accept();
            deleteRows();
        }
    });
    connect(m_reread, &QAction::triggered, this, &StandardResolutionsBook::updateCount);
    resize(560, 420);
    updateCount();
}

void StandardResolutionsBook::updateCount()
{
    Dataset *ds = dataset();
    const int rows = ds && ds->isActive() ? ds->recordCount() : 0;
    m_count->setText(QStringLiteral("Количество записей-") + QString::number(rows));
}

void StandardResolutionsBook::insertRow()
{
    runNameEditor(standardResolutionEditorSlot, false, false);
    updateCount();
}

void StandardResolutionsBook::editRow()
{
    runNameEditor(standardResolutionEditorSlot, true, false);
    updateCount();
}

void StandardResolutionsBook::deleteRows()
{
    ReferenceBook::deleteRows();
    updateCount();
}

namespace books {

std::optional<QString> chooseStandardResolution(QWidget *owner)
{
    if (standardResolutionsBookSlot) {
        kv::platform::Messages::warning(standardResolutions.alreadyOpen);
        return std::nullopt;
    }
    standardResolutionsBookSlot = new StandardResolutionsBook(owner, false);
    StandardResolutionsBook *book = standardResolutionsBookSlot.data();
    const auto release = qScopeGuard([book] {
        delete book;
        standardResolutionsBookSlot.clear();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    Dataset *ds = book->dataset();
    if (!ds)
        return std::nullopt;
    if (!ds->isActive())
        ds->open();
    book->updateCount();
    book->m_choose->setEnabled(true);
    if (book->exec() != QDialog::Accepted || !ds->isActive() || ds->isEmpty())
        return std::nullopt;
    return ds->fieldValue(QStringLiteral("NAIM")).toString();
}

} // namespace books

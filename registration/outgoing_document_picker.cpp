#include "outgoing_document_picker.h"

#include "core/data_module.h"
#include "data_grid.h"
#include "dataset/dataset.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

using kv::data::Dataset;
using kv::data::DataModule;

OutgoingDocumentPicker::OutgoingDocumentPicker(QWidget *owner) : WindowBase(owner)
{
    setObjectName(QStringLiteral("Spisok_Isxod_Choose"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setStorageSection(QStringLiteral("Spisok_Isxod_Choose"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    m_choose = bar->addAction(QStringLiteral("Выбрать"));
    m_cancel = bar->addAction(QStringLiteral("Отмена"));
    layout->addWidget(bar);
    m_grid = new DataGrid(this);
    layout->addWidget(m_grid, 1);
    connect(m_choose, &QAction::triggered, this, &OutgoingDocumentPicker::chooseCurrent);
    connect(m_cancel, &QAction::triggered, this, &QDialog::reject);
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this] { chooseCurrent(); });
    connect(m_grid, &DataGrid::keyPressed, this, [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->accept();
            chooseCurrent();
        }
    });
    if (DataModule *dm = DataModule::instance()) {
        m_documents = new Dataset(*dm, QStringLiteral("dsSpisok_Isxod_Choose"), this);
        m_documents->setSelectSql(QStringLiteral(
            "SELECT FIRST (:Cnt_Grid) ID, NDOC, DAT_DOC, ISPOLN2, ADRESAT, SODERG FROM SPISOK_ISXOD_POST ORDER BY ID DESC"));
        m_documents->setParam(QStringLiteral("Cnt_Grid"), dm->RecordLimit);
        const QList<QPair<QString, QString>> titles{{QStringLiteral("ID"), QStringLiteral("ID док-та")},
                                                    {QStringLiteral("NDOC"), QStringLiteral("Рег.номер")},
                                                    {QStringLiteral("DAT_DOC"), QStringLiteral("Дата регис-ции")},
                                                    {QStringLiteral("ISPOLN2"), QStringLiteral("Исполнитель")},
                                                    {QStringLiteral("ADRESAT"), QStringLiteral("Адресат")},
                                                    {QStringLiteral("SODERG"), QStringLiteral("Наименование документа")}};
        for (const auto &[field, title] : titles)
            m_documents->fieldDef(field).displayLabel = title;
        m_documents->fieldDef(QStringLiteral("DAT_DOC")).displayFormat = QStringLiteral("dd.mm.yyyy");
        m_documents->setCaseInsensitiveFilters(true);
        m_documents->open();
        m_grid->setDataset(m_documents);
        m_grid->setFilterRowVisible(true);
    }
    resize(820, 480);
    finishCreation();
}

void OutgoingDocumentPicker::chooseCurrent()
{
    if (!m_documents || !m_documents->isActive() || m_documents->isEmpty() || m_documents->currentRow() < 0)
        return;
    chosenKey = m_documents->fieldValue(QStringLiteral("ID"));
    chosenNumber = m_documents->fieldValue(QStringLiteral("NDOC"));
    chosenAuthor = m_documents->fieldValue(QStringLiteral("ISPOLN2"));
    accept();
}

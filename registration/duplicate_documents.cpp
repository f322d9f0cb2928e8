#include "duplicate_documents.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

using kv::data::DataModule;

namespace registration {

void showDuplicateDocuments(const QList<int> &keys, QWidget *owner)
{
    DataModule *dm = DataModule::instance();
    if (!dm || keys.isEmpty())
        return;
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("DuplicateDocuments"));
    dialog.setWindowTitle(QStringLiteral("Картотека документов - входящие (состояние документов)"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *table = new QTableWidget(&dialog);
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels({QStringLiteral("Рег. №"), QStringLiteral("Дата"), QStringLiteral("Наименование документа"),
                                      QStringLiteral("Исходящий номер"), QStringLiteral("Дата создания"),
                                      QStringLiteral("Адресат")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    dm->guarded([&] {
        kv::fb::Statement st(dm->db, QStringLiteral("SELECT r.NDOC, r.DAT_DOC, r.SODERG, v.N_ISX, v.DAT_ISX, r.ADRESAT "
                                                    "FROM REGISTR r JOIN VXOD v ON v.ID_REG = r.ID WHERE r.ID = :ID"));
        for (int key : keys) {
            st.setParam(QStringLiteral("ID"), key);
            st.execute(dm->readTr());
            if (st.fetch()) {
                const int row = table->rowCount();
                table->insertRow(row);
                for (int c = 0; c < 6; ++c) {
                    const QVariant v = st.value(c);
                    const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                                                        : v.toString();
                    table->setItem(row, c, new QTableWidgetItem(text));
                }
            }
            st.close();
        }
    });
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(760, 320);
    dialog.exec();
}

} // namespace registration

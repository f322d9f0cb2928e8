#include "control_details.h"

#include "core/data_module.h"
#include "fb/fb_statement.h"

#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>

using kv::data::DataModule;

ControlDetails::ControlDetails(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("controlDetails"));
    setWindowTitle(QStringLiteral("Дополнительные сведения документа"));
    auto label = [this] {
        auto *l = new QLabel(this);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    };
    m_senderNumber = label();
    m_senderDate = label();
    m_summary = label();
    m_sender = label();
    m_note = label();
    m_executors = new QListWidget(this);
    m_executors->setObjectName(QStringLiteral("controlExecutors"));
    m_executors->setSelectionMode(QAbstractItemView::NoSelection);
    m_executors->setMaximumHeight(90);
    auto *form = new QFormLayout(this);
    form->setContentsMargins(4, 2, 4, 2);
    form->addRow(QStringLiteral("Исходный № док-та"), m_senderNumber);
    form->addRow(QStringLiteral("Дата создания"), m_senderDate);
    form->addRow(QStringLiteral("Наименование документа:"), m_summary);
    form->addRow(QStringLiteral("Отправитель:"), m_sender);
    form->addRow(QStringLiteral("Примечание:"), m_note);
    form->addRow(QStringLiteral("Исполнители"), m_executors);
}

void ControlDetails::showDocument(const Values &v)
{
    m_senderNumber->setText(v.senderNumber);
    m_senderDate->setText(v.senderDate.isValid() ? v.senderDate.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    m_summary->setText(v.summary);
    m_sender->setText(v.sender);
    m_note->setText(v.note);
    m_executors->clear();
    DataModule *dm = DataModule::instance();
    if (!dm || v.document <= 0)
        return;
    try {
        dm->guarded([&] {
            kv::fb::Statement st(dm->db, QStringLiteral("SELECT S.FIO FROM ISPOLN_DOC I JOIN SP_ISPOLN S ON S.ID = I.ISPOLN "
                                                        "WHERE I.ID_REG = :ID_REG ORDER BY I.ID"));
            st.setParam(QStringLiteral("ID_REG"), v.document);
            st.execute(dm->readTr());
            while (st.fetch())
                m_executors->addItem(st.value(0).toString());
            st.close();
        });
    } catch (const std::exception &e) {
        DataModule::showError(e);
    }
}

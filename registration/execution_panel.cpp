#include "execution_panel.h"

#include "control_links.h"
#include "control_store.h"
#include "core/data_module.h"
#include "fb/fb_statement.h"
#include "platform/messages.h"
#include "wait_cursor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using kv::data::DataModule;
using kv::platform::Messages;

ExecutionPanel::ExecutionPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("executionPanel"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_executed = new QLabel(kExecuted, this);
    m_executed->setStyleSheet(QStringLiteral("color: green; font-weight: bold"));
    m_notExecuted = new QLabel(kNotExecuted, this);
    m_notExecuted->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    m_removedOn = new QLineEdit(this);
    m_removedOn->setReadOnly(true);
    m_answerNumber = new QLineEdit(this);
    m_answerNumber->setReadOnly(true);
    m_showAnswer = new QToolButton(this);
    m_showAnswer->setText(QStringLiteral("..."));
    m_showAnswer->setToolTip(QStringLiteral("Сведения о исходящем документе"));
    auto *answerRow = new QWidget(this);
    auto *al = new QHBoxLayout(answerRow);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(m_answerNumber, 1);
    al->addWidget(m_showAnswer);
    m_removedLabel = new QLabel(QStringLiteral("Дата исполнения док-та"), this);
    m_numberLabel = new QLabel(QStringLiteral("Номер дела исх. док-та"), this);
    form->addRow(m_executed);
    form->addRow(m_notExecuted);
    form->addRow(m_removedLabel, m_removedOn);
    form->addRow(m_numberLabel, answerRow);
    connect(m_showAnswer, &QToolButton::clicked, this, [this] {
        if (!m_answer.isNull() && registration::controlLinks.showOutgoingDocument)
            registration::controlLinks.showOutgoingDocument(m_answer.toInt());
    });
    showState();
}

void ExecutionPanel::showDocument(int registrationKey)
{
    m_removedDate = {};
    m_answer = {};
    m_answerNumber->clear();
    DataModule *dm = DataModule::instance();
    if (registrationKey > 0 && dm) {
        try {
            dm->guarded([&] {
                kv::fb::Statement st(dm->db,
                                     QStringLiteral("SELECT DAT_SN_KONTR, N_NMK, SVAZ_DOC FROM VXOD WHERE ID_REG = :ID"));
                st.setParam(QStringLiteral("ID"), registrationKey);
                st.execute(dm->readTr());
                if (st.fetch()) {
                    m_removedDate = st.value(0).toDate();
                    m_answerNumber->setText(st.value(1).toString());
                    m_answer = st.value(2);
                }
                st.close();
            });
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    }
    showState();
}

void ExecutionPanel::setControlDate(const QDate &date)
{
    m_controlDate = date;
    showState();
}

void ExecutionPanel::showState()
{
    const bool under = m_controlDate.isValid();
    const bool removed = under && m_removedDate.isValid();
    m_executed->setVisible(removed);
    m_notExecuted->setVisible(under && !removed);
    for (QWidget *w : std::initializer_list<QWidget *>{m_removedLabel, m_removedOn, m_numberLabel, m_answerNumber,
                                                       m_showAnswer})
        w->setVisible(removed);
    m_removedOn->setText(removed ? m_removedDate.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    m_showAnswer->setEnabled(!m_answer.isNull());
}

namespace registration {

bool cancelRemovalFromCard(int registrationKey)
{
    if (registrationKey <= 0)
        return false;
    if (Messages::question(QStringLiteral("Отменить снятие с контроля выбранный документ (ID=") +
                           QString::number(registrationKey) + QStringLiteral(")")) != Messages::Answer::Yes)
        return false;
    try {
        WaitCursor wait;
        if (cancelMainRemoval(registrationKey))
            Messages::information(QStringLiteral("Снятие с контроля документа отменено!"),
                                  QStringLiteral("Отмена снятия с контроля"));
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return false;
    }
    return true;
}

} // namespace registration

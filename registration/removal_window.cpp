#include "removal_window.h"

#include "control_links.h"
#include "core/data_module.h"
#include "date_edit.h"
#include "fb/fb_statement.h"
#include "outgoing_document_picker.h"
#include "platform/messages.h"
#include "text_limit.h"
#include "wait_cursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using kv::data::DataModule;
using kv::platform::Messages;

namespace {
QString dateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
} // namespace

QString RemovalWindow::captionSuffix(const registration::ControlRow &row)
{
    return row.kind != 0 ? QStringLiteral(" (промежуточный контроль - ") + dateText(row.deadline) + QStringLiteral(")")
                         : QStringLiteral(" (основной контроль)");
}

RemovalWindow::RemovalWindow(const registration::ControlRow &row, QWidget *owner) : WindowBase(owner), m_row(row)
{
    setObjectName(QStringLiteral("Sn_Kontrol"));
    setWindowTitle(QString::fromUtf8(kCaption) + captionSuffix(row));
    auto *layout = new QVBoxLayout(this);
    m_group = new QGroupBox(QStringLiteral("Отметка об исполнении документа №") + row.number.toString() +
                                QStringLiteral(" от ") + dateText(row.documentDate),
                            this);
    auto *form = new QFormLayout(m_group);
    m_date = new kv::widgets::DateEdit(m_group);
    m_date->setValue(QDate::currentDate());
    m_executor = new QComboBox(m_group);
    m_executor->setEditable(true);
    m_course = new QLineEdit(m_group);
    kv::widgets::limitText(m_course, QStringLiteral("VXOD"), QStringLiteral("XOD_ISPOLN"), QStringLiteral("Ход исполнения"));
    m_answer = new QLineEdit(m_group);
    m_answer->setValidator(new QIntValidator(1, 2147483647, m_answer));
    m_answer->installEventFilter(this);
    m_chooseAnswer = new QToolButton(m_group);
    m_chooseAnswer->setText(QStringLiteral("..."));
    m_chooseAnswer->setToolTip(QStringLiteral("Выбрать исходящий документ (Ctrl+Down)"));
    auto *answerRow = new QWidget(m_group);
    auto *al = new QHBoxLayout(answerRow);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(m_answer, 1);
    al->addWidget(m_chooseAnswer);
    m_caseNumber = new QLineEdit(m_group);
    kv::widgets::limitText(m_caseNumber, QStringLiteral("VXOD"), QStringLiteral("N_NMK"),
                           QStringLiteral("№ док-та в номенклатуре"));
    form->addRow(QStringLiteral("Дата исполнения"), m_date);
    form->addRow(QStringLiteral("Исполнитель"), m_executor);
    form->addRow(QStringLiteral("Ход исполнения"), m_course);
    form->addRow(QStringLiteral("ID исходящего док-та"), answerRow);
    form->addRow(QStringLiteral("№ док-та в номенклатуре"), m_caseNumber);
    layout->addWidget(m_group);
    auto *buttons = new QHBoxLayout;
    m_viewIncoming = new QPushButton(QStringLiteral("просмотр входящего документа"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_viewIncoming);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_chooseAnswer, &QToolButton::clicked, this, &RemovalWindow::chooseAnswer);
    connect(m_ok, &QPushButton::clicked, this, &RemovalWindow::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_viewIncoming, &QPushButton::clicked, this, [this] {
        if (registration::controlLinks.showIncomingMovement)
            registration::controlLinks.showIncomingMovement(m_row.document);
    });

    // The document's executors, responsible first.
    if (DataModule *dm = DataModule::instance()) {
        try {
            dm->guarded([&] {
                kv::fb::Statement st(dm->db, QStringLiteral("SELECT i.FIO FROM ISPOLN_DOC d JOIN SP_ISPOLN i ON i.ID = d.ISPOLN "
                                                            "WHERE d.ID_REG = :ID ORDER BY d.ID"));
                st.setParam(QStringLiteral("ID"), m_row.document);
                st.execute(dm->readTr());
                while (st.fetch())
                    m_executor->addItem(st.value(0).toString());
                st.close();
            });
        } catch (const std::exception &e) {
            DataModule::showError(e);
        }
    }
    m_executor->setCurrentIndex(-1);
    m_executor->setEditText(QString());
    finishCreation();
}

bool RemovalWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_answer && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::ControlModifier)) {
            chooseAnswer();
            return true;
        }
    }
    return WindowBase::eventFilter(watched, event);
}

void RemovalWindow::chooseAnswer()
{
    if (m_picking) {
        Messages::warning(kPickerOpen);
        return;
    }
    m_picking = true;
    OutgoingDocumentPicker picker(this);
    const bool chosen = picker.exec() == QDialog::Accepted && !picker.chosenKey.isNull();
    m_picking = false;
    if (!chosen)
        return;
    m_answer->setText(picker.chosenKey.toString());
    const int i = m_executor->findText(picker.chosenAuthor.toString());
    if (i >= 0)
        m_executor->setCurrentIndex(i);
    m_caseNumber->setText(picker.chosenNumber.toString());
}

bool RemovalWindow::confirm()
{
    if (m_date->isEmpty()) {
        Messages::warning(kEmptyDateText, kEmptyDateCaption);
        return false;
    }
    registration::Removal r;
    r.row = m_row;
    r.date = m_date->value();
    r.course = m_course->text();
    r.answer = m_answer->text();
    r.caseNumber = m_caseNumber->text();
    r.executor = m_executor->currentText();
    try {
        WaitCursor wait;
        registration::removeFromControl(r, [](const QString &text) { Messages::warning(text); });
    } catch (const std::exception &e) {
        DataModule::showError(e);
        return false;
    }
    m_removed = true;
    accept();
    return true;
}

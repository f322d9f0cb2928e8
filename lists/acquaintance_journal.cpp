#include "acquaintance_journal.h"

#include "journal_states.h"
#include "list_setup.h"

#include <QLabel>
#include <QStatusBar>

AcquaintanceJournal::AcquaintanceJournal(QWidget *owner, bool mdiChild) : ListWindow(owner, mdiChild)
{
    initListWindow(this, QStringLiteral("FJurnal_Aqcuaint"), QStringLiteral("Контроль за ознакомлением с документами"), QStringLiteral("Jurnal_Aqcuaint"),
                   &kv::data::DataCatalogue::dJurnal_Aqcuaint);
    if (auto *label = m_statusBar->findChild<QLabel *>())
        label->setText(QStringLiteral("F7 - поиск по полю"));
    drawJournalStates(m_grid, kIncomingStateColumns);
}

#include "card_text_limits.h"

#include "registration_card.h"
#include "text_limit.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using kv::widgets::limitText;

namespace registration {

void limitCardTexts(RegistrationCard &card)
{
    const QString registr = QStringLiteral("REGISTR"), vxod = QStringLiteral("VXOD"), isxod = QStringLiteral("ISXOD");
    const QString summary = QStringLiteral("SODERG"), addressee = QStringLiteral("ADRESAT"),
                  caseNumber = QStringLiteral("N_DELO"), note = QStringLiteral("PRIM");
    // Incoming.
    limitText(card.m_senderNumber, vxod, QStringLiteral("N_ISX"), QStringLiteral("Исходящий номер док-та"));
    limitText(card.m_incomingCaseNumber, registr, caseNumber, QStringLiteral("Номер дела в номенклатуре"));
    limitText(card.m_summary, registr, summary, QStringLiteral("Наименование документа"));
    limitText(card.m_addressee, registr, addressee, QStringLiteral("Адресат"));
    limitText(card.m_resolution, vxod, QStringLiteral("RESOLUCY"), QStringLiteral("Текст резолюции"));
    limitText(card.m_incomingNote, registr, note, QStringLiteral("Дополнительная информация"));
    // Outgoing.
    limitText(card.m_outgoingCaseNumber, registr, caseNumber, QStringLiteral("Номер дела по номенклатуре"));
    limitText(card.m_blankNumber, isxod, QStringLiteral("REG_NOM_BLANK"), QStringLiteral("Регистрационный номер бланка"));
    limitText(card.m_outgoingSummary, registr, summary, QStringLiteral("Наименование документа"));
    limitText(card.m_recipient, registr, addressee, QStringLiteral("Получатель (Адресат)"));
    limitText(card.m_outgoingNote, registr, note, QStringLiteral("Дополнительная информация"));
}

} // namespace registration

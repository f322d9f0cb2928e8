#pragma once
// A control date earlier than the document's registration is most likely mistyped: it is
// stored only when the user confirms it.
#include <QDate>
#include <QString>

namespace registration {

inline const QString kControlBeforeRegistration = QStringLiteral("Срок контроля раньше даты регистрации. Сохранить?");

// True when the control date may be stored: it is empty, not earlier than the registration
// date (or that is unknown), or the user answered Yes to kControlBeforeRegistration.
bool confirmControlDate(const QDate &control, const QDate &registered);

// The registration date of a document (REGISTR.DAT_DOC); null when it has none.
QDate registrationDate(int document);

} // namespace registration

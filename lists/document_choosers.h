#pragma once
// The lists the registration card opens modally to choose or look up a linked document:
// the incoming documents under control (the control an outgoing document answers), the
// incoming documents with their states (the primary document of an incoming one), and
// the control dates of incoming documents. Each list runs with its own navigator for the
// time it is shown, occupies its single-instance slot meanwhile and is freed afterwards.
// A list of the kind that is already open is not opened a second time; a navigator that
// cannot be made raises "Ошибка создания объекта (Навигатор)! Повторите действие.".
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QWidget;

// A control of an incoming document, as chosen for an outgoing answer.
struct IncomingControlChoice {
    int incomingKey = 0; // the incoming document's registration key
    QString number;      // its NDOC
    int kind = 0;        // 0 main control, 1 intermediate control
    QVariant controlKey; // main: the registration key; intermediate: the KONTROL row
    QVariant due;        // the control date
    QVariant removed;    // the date of removal from that control
};

// "Входящие документы - контроль(Ответственные исполнители)" with the documents under
// control and not removed, its navigator shown. "Выбрать" in the list's grid chooses the
// row's main control, in the grid of intermediate control dates under the row that date's
// open control. The choice, or nothing when the list was closed otherwise, when the row
// has no control date or when the grid shows the control removed.
std::optional<IncomingControlChoice> chooseIncomingControl(QWidget *owner);

// An incoming document chosen as the primary document of another.
struct PrimaryDocumentChoice {
    int id = 0;
    QVariant number; // NDOC
    QVariant date;   // DAT_DOC
};

// "Картотека документов - входящие (состояние документов)" with the incoming documents
// registered before the document with key documentKey, in short columns. The row
// current when "Выбрать" was pressed, or nothing.
std::optional<PrimaryDocumentChoice> chooseEarlierIncoming(QWidget *owner, int documentKey);

// "Сведения о сроках исполнения входящих документов" for the "равно" conditions given
// (field, value), shown modally; "Выбрать" enabled as asked. False when the list was
// already open.
bool showControlDatesOf(QWidget *owner, const QList<QPair<QString, QString>> &equalTo, bool chooseEnabled);

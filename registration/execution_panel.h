#pragma once
// The card's "Информация об исполнении" of an incoming document: whether it has been
// executed, the date of execution and the answering outgoing document's number, with a
// button that shows that document in the list of outgoing documents.
#include <QDate>
#include <QVariant>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

class ExecutionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ExecutionPanel(QWidget *parent = nullptr);

    static inline const QString kExecuted = QStringLiteral("Документ исполнен");
    static inline const QString kNotExecuted = QStringLiteral("Документ не исполнен!");

    // Reads the removal of the document's main control (nothing for key 0).
    void showDocument(int registrationKey);
    // The main control date as the card shows it now.
    void setControlDate(const QDate &date);

    QLabel *m_executed, *m_notExecuted, *m_removedLabel, *m_numberLabel;
    QLineEdit *m_removedOn, *m_answerNumber;
    QToolButton *m_showAnswer;

private:
    void showState();
    QDate m_controlDate, m_removedDate;
    QVariant m_answer;
};

namespace registration {
// The card's "Отмена снятия с контроля": asks, cancels the removal from main control and
// writes its movement entry. True when it was cancelled (the card then saves and closes).
bool cancelRemovalFromCard(int registrationKey);
} // namespace registration

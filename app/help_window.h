#pragma once
#include <QDialog>

class QPlainTextEdit;

// The help text of one mode of the program, as the database keeps it.
class TfHelp : public QDialog {
    Q_OBJECT
public:
    explicit TfHelp(QWidget *owner = nullptr);
    QPlainTextEdit *Memo1;
};

namespace kv::app {
// Shows the help text with that key (HELP.ID) modally; warns when there is none.
void Show_Help(int key, QWidget *owner = nullptr);
} // namespace kv::app

#pragma once
#include <QDialog>

class QPlainTextEdit;

// The help text of one mode of the program, as the database keeps it.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *owner = nullptr);
    QPlainTextEdit *m_text;
};

namespace kv::windows {
// Shows the help text with that key (HELP.ID) modally; warns when there is none.
void showHelp(int key, QWidget *owner = nullptr);
} // namespace kv::windows

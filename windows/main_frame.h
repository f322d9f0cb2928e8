#pragma once
// What child windows need of the main window: a place in its window area, its
// close-window command, and its list of open windows kept in step.
#include <QPointer>
#include <QString>

class QWidget;
class QMdiSubWindow;

namespace kv::windows {

class MainFrame {
public:
    virtual ~MainFrame() = default;
    // Shows the window as a child of the main window; returns its frame.
    virtual QMdiSubWindow *addChildWindow(QWidget *w) = 0;
    // The close-window command: the window leaves the list and is closed.
    virtual void closeChildWindow(QWidget *w) = 0;
    // A child became active: the list selects the entry with this caption (none if absent).
    virtual void childActivated(QWidget *w) = 0;

    static MainFrame *instance();
    static void setInstance(MainFrame *frame);
};

// A program-wide single-instance slot: empty while no window of the kind exists.
template <class T>
using Slot = QPointer<T>;

} // namespace kv::windows

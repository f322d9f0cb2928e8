#pragma once
// Window bases: one window class works as a child of the main window, embedded in
// another window's panel, or as a plain window that the caller shows modally.
#include <QDialog>
#include <QPointer>

#include <QMdiSubWindow>

namespace kv::windows {

enum class WindowMode { Plain, MdiChild, Embedded };

// The base with the three modes and the size and position kept in setup.ini.
class WindowBase : public QDialog {
    Q_OBJECT
public:
    // Plain window (shown by the caller, usually modally).
    explicit WindowBase(QWidget *owner = nullptr);
    // A child window of the main window when mdiChild is true.
    WindowBase(QWidget *owner, bool mdiChild);
    // Embedded in parentPanel, filling it.
    WindowBase(QWidget *owner, QWidget *parentPanel);
    ~WindowBase() override;

    bool isEmbedded() const { return m_mode == WindowMode::Embedded; }
    bool isMdiChild() const { return m_mode == WindowMode::MdiChild; }
    WindowMode mode() const { return m_mode; }
    QMdiSubWindow *subWindow() const { return m_sub; }

    // The setup.ini section of this window's size and position.
    void setStorageSection(const QString &section) { m_section = section; }
    const QString &storageSection() const { return m_section; }

    // Ends the creation: a descendant calls it at the end of its constructor, after
    // building its controls and setting its storage section. Places the window in its
    // mode and loads its stored size and position (an embedded window loads none). A child
    // window with none stored fills the main window's window area when its content grows
    // both ways (lists, journals) and otherwise opens at the size its content asks for.
    void finishCreation();
    // Writes the size and position now (also done when the window is destroyed).
    void storeLayout();

    // Escape, "Отмена", "OK": a plain window ends as a dialog does; a child window of the
    // main window closes through the main window's close command (never leaving an empty
    // frame); an embedded window stays where it is.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    QString iniPath() const;

private:
    WindowMode m_mode;
    QPointer<QWidget> m_parentPanel;
    QPointer<QMdiSubWindow> m_sub;
    QString m_section;
    bool m_created = false;
    bool m_stored = false;
};

// The lighter base: a child window of the main window or embedded in a panel,
// with the wait message.
class ChildWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChildWindow(QWidget *owner = nullptr);
    ChildWindow(QWidget *owner, QWidget *parentPanel);

    bool isEmbedded() const { return !m_parentPanel.isNull(); }
    // Places the window: embedded in its panel, or as a child of the main window sized
    // like a WindowBase child with no stored layout.
    void finishCreation();
    bool canChange() const { return true; }

    // A borderless message centred on the screen, sized to its text and painted before
    // it returns; the caller hides and deletes it when the work is done.
    static QWidget *showWaitMessage(const QString &msg, const QColor &txColor, const QColor &bgColor,
                                const QColor &bvColor);
    // As WindowBase::done: a child window closes, an embedded one stays.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_parentPanel;
    QPointer<QMdiSubWindow> m_sub;
};

} // namespace kv::windows

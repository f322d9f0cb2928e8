#include "window_base.h"

#include "core/data_module.h"
#include "core/workstation.h"
#include "main_frame.h"
#include "platform/ini_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace kv::windows {

namespace {

MainFrame *g_frame = nullptr;

void embedInto(QWidget *w, QWidget *panel)
{
    w->setWindowFlags(Qt::Widget);
    w->setParent(panel);
    QLayout *layout = panel->layout();
    if (!layout) {
        layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(w);
    w->show();
}

// A child's close box goes through the main window's close command; the command
// marks the window so that its own close passes.
bool routeClose(QWidget *w, QEvent *event)
{
    if (event->type() != QEvent::Close || w->property("kvClosing").toBool())
        return false;
    if (MainFrame::instance()) {
        event->ignore();
        // The command closes the frame again, which it cannot do from inside this close.
        QPointer<QWidget> guard(w);
        QMetaObject::invokeMethod(
            qApp,
            [guard] {
                if (guard && MainFrame::instance())
                    MainFrame::instance()->closeChildWindow(guard);
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

// The end of a dialog (Escape, a button's accept or reject) on a window that is not a plain
// dialog. QDialog would hide it, leaving a child window's frame empty or a panel blank: a
// child window closes through the main window's close command instead (which ends it as a
// dialog once it is marked closing), an embedded one stays. True when handled here.
bool endWithoutHiding(QDialog *w, bool embedded, QMdiSubWindow *sub, int result)
{
    if (embedded) {
        w->setResult(result);
        return true;
    }
    if (!sub || w->property("kvClosing").toBool() || !MainFrame::instance())
        return false;
    w->setResult(result);
    QPointer<QWidget> guard(w);
    QMetaObject::invokeMethod(
        qApp,
        [guard] {
            if (guard && MainFrame::instance())
                MainFrame::instance()->closeChildWindow(guard);
        },
        Qt::QueuedConnection);
    return true;
}

// Whether the window's content takes all the room it is given both ways (a grid, a tree).
bool growsBothWays(const QWidget *w)
{
    Qt::Orientations directions = w->sizePolicy().expandingDirections();
    if (const QLayout *layout = w->layout())
        directions |= layout->expandingDirections();
    return directions == (Qt::Horizontal | Qt::Vertical);
}

// The size of a child window with no stored layout: the main window's whole window area
// for content that grows both ways (lists and journals), else the size its content asks
// for, within that area.
void sizeToContent(QMdiSubWindow *sub, const QWidget *content)
{
    const QMdiArea *area = sub->mdiArea();
    if (!area)
        return;
    const QSize room = area->viewport()->size();
    if (room.isEmpty())
        return;
    if (growsBothWays(content)) {
        sub->setGeometry(QRect(QPoint(0, 0), room));
        return;
    }
    sub->resize(sub->sizeHint().expandedTo(sub->minimumSizeHint()).boundedTo(room));
}

QString localDataPath()
{
    if (auto *dm = data::DataModule::instance())
        return dm->LocalDataPath;
    return data::WorkstationSettings::load().localDataPath;
}

class WaitMessage : public QWidget {
public:
    WaitMessage(const QColor &bg, const QColor &bv)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint), m_bg(bg), m_bv(bv)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setBrush(m_bg);
        p.setPen(QPen(m_bv, 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }

private:
    QColor m_bg, m_bv;
};

} // namespace

MainFrame *MainFrame::instance() { return g_frame; }
void MainFrame::setInstance(MainFrame *frame) { g_frame = frame; }

// ---------------------------------------------------------------------------

WindowBase::WindowBase(QWidget *owner) : QDialog(owner), m_mode(WindowMode::Plain) {}

WindowBase::WindowBase(QWidget *owner, bool mdiChild)
    : QDialog(owner), m_mode(mdiChild ? WindowMode::MdiChild : WindowMode::Plain)
{
}

WindowBase::WindowBase(QWidget *owner, QWidget *parentPanel)
    : QDialog(owner), m_mode(WindowMode::Embedded), m_parentPanel(parentPanel)
{
}

WindowBase::~WindowBase()
{
    if (!m_stored)
        storeLayout();
}

QString WindowBase::iniPath() const
{
    return data::WorkstationSettings::setupIniPath(localDataPath());
}

void WindowBase::finishCreation()
{
    if (m_created)
        return;
    m_created = true;
    if (m_mode == WindowMode::Embedded && m_parentPanel) {
        embedInto(this, m_parentPanel);
    } else if (m_mode == WindowMode::MdiChild && MainFrame::instance()) {
        setWindowFlags(Qt::Widget);
        m_sub = MainFrame::instance()->addChildWindow(this);
        if (m_sub)
            m_sub->installEventFilter(this);
    }
    // An embedded window neither loads nor stores a size: it would overwrite the
    // layout its child-window form keeps.
    bool restored = false;
    if (m_mode != WindowMode::Embedded && !m_section.isEmpty()) {
        const platform::IniFile ini(iniPath());
        // A size counts as stored when both its values are there.
        if (ini.hasKey(m_section, QStringLiteral("Width")) && ini.hasKey(m_section, QStringLiteral("Height"))) {
            QWidget *w = m_sub ? static_cast<QWidget *>(m_sub.data()) : this;
            const QRect g = w->geometry();
            const int width = ini.readInteger(m_section, QStringLiteral("Width"), g.width());
            const int height = ini.readInteger(m_section, QStringLiteral("Height"), g.height());
            const int left = ini.readInteger(m_section, QStringLiteral("Left"), g.x());
            const int top = ini.readInteger(m_section, QStringLiteral("Top"), g.y());
            w->setGeometry(left, top, std::max(width, 50), std::max(height, 50));
            restored = true;
        }
    }
    if (!restored && m_sub)
        sizeToContent(m_sub, this);
    if (m_mode == WindowMode::MdiChild && m_sub)
        m_sub->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowBase::storeLayout()
{
    if (m_mode == WindowMode::Embedded || m_section.isEmpty() || !m_created)
        return;
    // The sub-window is this window's parent; it is taken as a QWidget, since it may be in
    // its destructor (deleting this window) and no QMdiSubWindow any more.
    const QWidget *w = !m_sub.isNull() && parentWidget() ? parentWidget() : this;
    const QRect g = w->geometry();
    platform::IniFile ini(iniPath());
    ini.writeInteger(m_section, QStringLiteral("Height"), g.height());
    ini.writeInteger(m_section, QStringLiteral("Left"), g.x());
    ini.writeInteger(m_section, QStringLiteral("Top"), g.y());
    ini.writeInteger(m_section, QStringLiteral("Width"), g.width());
}

bool WindowBase::eventFilter(QObject *watched, QEvent *event)
{
    // The type is looked at first: a sub-window being destroyed still sends events (a
    // child removed), and is no QMdiSubWindow any more to compare with.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Close || type == QEvent::WindowActivate) && watched == m_sub) {
        if (event->type() == QEvent::Close) {
            if (routeClose(this, event))
                return true;
            storeLayout();
            m_stored = true;
        } else if (event->type() == QEvent::WindowActivate && MainFrame::instance()) {
            MainFrame::instance()->childActivated(this);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void WindowBase::done(int result)
{
    if (!endWithoutHiding(this, m_mode == WindowMode::Embedded, m_sub, result))
        QDialog::done(result);
}

void WindowBase::closeEvent(QCloseEvent *event)
{
    if (m_mode == WindowMode::MdiChild && !m_sub && routeClose(this, event))
        return;
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------------------

ChildWindow::ChildWindow(QWidget *owner) : QDialog(owner) {}

ChildWindow::ChildWindow(QWidget *owner, QWidget *parentPanel) : QDialog(owner), m_parentPanel(parentPanel) {}

void ChildWindow::finishCreation()
{
    if (m_parentPanel) {
        embedInto(this, m_parentPanel);
    } else if (MainFrame::instance()) {
        setWindowFlags(Qt::Widget);
        m_sub = MainFrame::instance()->addChildWindow(this);
        if (m_sub) {
            m_sub->installEventFilter(this);
            sizeToContent(m_sub, this);
            m_sub->show();
        }
    }
}

void ChildWindow::done(int result)
{
    if (!endWithoutHiding(this, !m_parentPanel.isNull(), m_sub, result))
        QDialog::done(result);
}

bool ChildWindow::eventFilter(QObject *watched, QEvent *event)
{
    // As in WindowBase: the type first, the sub-window may be in its destructor.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Close || type == QEvent::WindowActivate) && watched == m_sub) {
        if (event->type() == QEvent::Close && routeClose(this, event))
            return true;
        if (event->type() == QEvent::WindowActivate && MainFrame::instance())
            MainFrame::instance()->childActivated(this);
    }
    return QDialog::eventFilter(watched, event);
}

QWidget *ChildWindow::showWaitMessage(const QString &msg, const QColor &txColor, const QColor &bgColor,
                                 const QColor &bvColor)
{
    auto *w = new WaitMessage(bgColor, bvColor);
    auto *label = new QLabel(msg, w);
    QFont f = label->font();
    f.setPointSize(14);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, txColor);
    label->setPalette(pal);
    const QRect text = QFontMetrics(f).boundingRect(QRect(0, 0, 600, 2000), Qt::AlignCenter | Qt::TextWordWrap, msg);
    label->setGeometry(10, 5, text.width(), text.height());
    w->resize(text.width() + 20, text.height() + 10);
    if (QScreen *s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
    w->show();
    w->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return w;
}

} // namespace kv::windows

// Window bases: the three modes, the close box routed through the main window,
// the stored size and position, the wait message, and the help window.
#include "about_window.h"
#include "core/data_module.h"
#include "window_base.h"
#include "help_window.h"
#include "main_window.h"
#include "platform/ini_file.h"
#include "platform/scripted_messages.h"
#include "test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>
#include <QVBoxLayout>

using namespace kv::windows;
using kv::platform::Messages;

namespace {
// A main window that counts its close-window commands.
class CountingFrame : public MainWindow {
public:
    int closes = 0;
    void closeChildWindow(QWidget *w) override
    {
        ++closes;
        MainWindow::closeChildWindow(w);
    }
};

class Window : public WindowBase {
public:
    using WindowBase::WindowBase;
    void create()
    {
        setStorageSection("Spisok");
        finishCreation();
    }
};

// What a window holds decides its size when none is stored.
enum class Content { Text, Form, TallForm };

void fill(QWidget *w, Content content)
{
    auto *layout = new QVBoxLayout(w);
    if (content == Content::Text) {
        layout->addWidget(new QLabel("Журнал"));
        layout->addWidget(new QPlainTextEdit);
        return;
    }
    layout->addWidget(new QLabel("Число отображаемых записей"));
    auto *edit = new QLineEdit;
    if (content == Content::TallForm)
        edit->setMinimumHeight(2000);
    layout->addWidget(edit);
}

class FilledWindow : public WindowBase {
public:
    FilledWindow(QWidget *owner, Content content) : WindowBase(owner, true)
    {
        fill(this, content);
        setStorageSection("Nothing_Stored");
        finishCreation();
    }
};

class FilledChild : public ChildWindow {
public:
    FilledChild(QWidget *owner, Content content) : ChildWindow(owner)
    {
        fill(this, content);
        finishCreation();
    }
};
} // namespace

Q_DECLARE_METATYPE(Content)

class TestFormStyle : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;

private slots:
    // The role menu stays closed at start (it was closed last time): the frames are the tests'.
    void initTestCase() { m_env.writeSetup("", m_env.path("none.fdb"), "[MainMenu]\nVisible=0\n"); }

    void childCloseBoxGoesThroughTheMainWindow()
    {
        CountingFrame frame;
        frame.show();
        QPointer<Window> child = new Window(&frame, true);
        child->create();
        QVERIFY(child->subWindow());
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        child->subWindow()->close(); // the close box
        QTRY_VERIFY(child.isNull());
        QCOMPARE(frame.closes, 1);
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 0);

        // A plain window closed the same way leaves the main window alone.
        Window plain(&frame);
        plain.create();
        plain.show();
        plain.close();
        QCOMPARE(frame.closes, 1);
    }

    void sizeAndPositionAreKeptExceptForEmbedded()
    {
        const QString ini = m_env.localData() + "/setup.ini";
        CountingFrame frame;
        frame.resize(900, 700);
        frame.show();
        {
            auto *child = new Window(&frame, true);
            child->create();
            child->subWindow()->setGeometry(20, 30, 400, 300);
            frame.closeChildWindow(child);
        }
        QTRY_COMPARE(kv::platform::IniFile(ini).readInteger("Spisok", "Width"), 400);
        kv::platform::IniFile f(ini);
        QCOMPARE(f.readInteger("Spisok", "Height"), 300);
        QCOMPARE(f.readInteger("Spisok", "Left"), 20);
        QCOMPARE(f.readInteger("Spisok", "Top"), 30);

        auto *again = new Window(&frame, true);
        again->create();
        QCOMPARE(again->subWindow()->geometry(), QRect(20, 30, 400, 300));
        frame.closeChildWindow(again);

        // Embedded: fills its panel, loads nothing, and its end stores nothing.
        QWidget panel;
        panel.resize(222, 111);
        {
            Window embedded(&frame, &panel);
            embedded.create();
            QCOMPARE(embedded.parentWidget(), &panel);
            QVERIFY(embedded.isEmbedded());
            embedded.resize(50, 60);
        }
        QCOMPARE(kv::platform::IniFile(ini).readInteger("Spisok", "Width"), 400);
    }

    // Nothing stored: content that grows both ways fills the main window's window area;
    // other content gets the size it asks for, within that area.
    void sizeWithNothingStored_data()
    {
        QTest::addColumn<bool>("lighterBase");
        QTest::addColumn<Content>("content");
        QTest::newRow("list-like") << false << Content::Text;
        QTest::newRow("form") << false << Content::Form;
        QTest::newRow("form taller than the area") << false << Content::TallForm;
        QTest::newRow("lighter base, list-like") << true << Content::Text;
        QTest::newRow("lighter base, form") << true << Content::Form;
    }
    void sizeWithNothingStored()
    {
        QFETCH(bool, lighterBase);
        QFETCH(Content, content);
        kv::platform::IniFile(m_env.localData() + "/setup.ini").eraseSection("Nothing_Stored");
        CountingFrame frame;
        frame.resize(1024, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QWidget *w = lighterBase ? static_cast<QWidget *>(new FilledChild(&frame, content))
                                 : new FilledWindow(&frame, content);
        QMdiSubWindow *sub = frame.mdiArea()->subWindowList().value(0);
        QVERIFY(sub);
        QCOMPARE(sub->widget(), w);
        const QSize room = frame.mdiArea()->viewport()->size();
        QVERIFY(room.height() > 500);
        switch (content) {
        case Content::Text:
            QCOMPARE(sub->geometry(), QRect(QPoint(0, 0), room));
            break;
        case Content::Form:
            QCOMPARE(sub->size(), sub->sizeHint());
            QVERIFY(sub->height() < room.height() / 2);
            QVERIFY(w->height() >= w->minimumSizeHint().height());
            break;
        case Content::TallForm:
            QCOMPARE(sub->height(), room.height());
            QCOMPARE(sub->width(), sub->sizeHint().width());
            break;
        }
        frame.closeChildWindow(w);
    }

    void waitMessageFitsItsText()
    {
        std::unique_ptr<QWidget> w(ChildWindow::showWaitMessage("выполнение запроса...", Qt::darkBlue, Qt::lightGray, Qt::black));
        QVERIFY(w->isVisible());
        auto *label = w->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), QString("выполнение запроса..."));
        QCOMPARE(w->width(), label->width() + 20);
        QCOMPARE(w->height(), label->height() + 10);
        QCOMPARE(label->pos(), QPoint(10, 5));
    }

    void helpWindow()
    {
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("", db);
        kv::data::DataModule dm;
        dm.connectDb();
        {
            kv::platform::ScriptedMessages msgs;
            msgs.expect(Messages::Kind::Warning, "Справка к данному режиму не найдена!");
            showHelp(999);
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        }
        QString shown;
        QTimer::singleShot(0, [&] {
            auto *help = qobject_cast<HelpWindow *>(QApplication::activeModalWidget());
            if (help) {
                shown = help->m_text->toPlainText();
                help->accept();
            }
        });
        kv::platform::ScriptedMessages msgs;
        showHelp(3);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(!shown.isEmpty());

        // The start-up login: SYSDBA as user and role, no employee.
        AboutWindow about;
        QCOMPARE(about.m_clientVersion->text(), QString("3.4.5"));
        QCOMPARE(about.m_databaseVersion->text(), QString("3.4.5"));
        QCOMPARE(about.m_userName->text(), QString("SYSDBA"));
        QCOMPARE(about.m_role->text(), QString("SYSDBA"));
        QCOMPARE(about.m_userEmployee->text(), QString());
    }
};

QTEST_MAIN(TestFormStyle)
#include "test_window_base.moc"

// The scan preview against SANE's test backend (a private SANE_CONFIG_DIR whose dll.conf
// names "test"): gray and colour pages at 1, 8 and 16 bits and in three passes, read off the
// UI thread; no device; a scan cancelled; two scans keep the second; storing a JPEG copy
// through a private file that does not remain; a cancelled save dialog storing nothing.
#include "copy_store.h"
#include "core/data_module.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "platform/safe_file_name.h"
#include "platform/scripted_messages.h"
#include "scan_window.h"
#include "test_support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

#include <dlfcn.h>

using kv::platform::Messages;
using kv::platform::ScriptedMessages;

class TestScanWindow : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;
    QString m_sane;

    void writeDllConf(const QByteArray &text)
    {
        QFile f(m_sane + "/dll.conf");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    int register_()
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Скан";
        return registration::registerDocument(v).id;
    }
    QList<QPair<int, QString>> copies(int doc)
    {
        QList<QPair<int, QString>> out;
        kv::fb::Statement st(m_dm->db, "SELECT ID, NAME FROM FILE_DOC WHERE ID_REG = :R ORDER BY ID");
        st.setParam("R", doc);
        st.execute(m_dm->readTr());
        while (st.fetch())
            out.append({st.value(0).toInt(), st.value(1).toString()});
        st.close();
        return out;
    }
    // Scans with the window's current settings and waits for the page.
    bool scan(ScanWindow &w)
    {
        QSignalSpy ended(&w, &ScanWindow::scanEnded);
        w.m_scan->trigger();
        return ended.wait(60000) && !w.page().isNull();
    }

private slots:
    void initTestCase()
    {
#if defined(__SANITIZE_ADDRESS__)
        // SANE unloads its test backend at sane_exit, and LeakSanitizer cannot name the
        // library of what the backend keeps once it is gone: kept loaded, it is named,
        // and cmake/lsan.supp can pass over it.
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
#endif
        m_sane = m_env.path("sane");
        QDir().mkpath(m_sane);
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_sane));
        writeDllConf("test\n");
        // The test backend's settings as SANE ships them: two devices, 50 dpi, 80 x 100 mm.
        QFile conf(m_sane + "/test.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
                   "three-pass-order RGB\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
                   "resolution 50.0\ntest-picture \"Solid black\"\ninvert-endianess false\nread-limit false\n"
                   "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\n"
                   "fuzzy-parameters false\nppl-loss 0\nnon-blocking false\nselect-fd false\n"
                   "enable-test-options false\ngeometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
                   "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
        conf.close();
        QDir().mkpath(m_env.path("tmp"));
        qputenv("TMPDIR", QFile::encodeName(m_env.path("tmp")));
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
    }

    void noDevice()
    {
        writeDllConf("");
        ScanWindow w;
        ScriptedMessages msgs;
        msgs.expect(Messages::Kind::Warning, ScanWindow::kNoScanner);
        w.m_scan->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(msgs.shown().size(), 1, 30000);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(w.page().isNull());
        QVERIFY(!w.m_store->isEnabled());
        writeDllConf("test\n");
    }

    // At its default size every command and setting is on screen: no toolbar hides
    // anything behind its overflow button.
    void toolbarsShowEverything()
    {
        ScanWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        for (QToolBar *bar : w.findChildren<QToolBar *>())
            for (QWidget *child : bar->findChildren<QWidget *>())
                if (child->objectName() == QLatin1String("qt_toolbar_ext_button"))
                    QVERIFY2(!child->isVisible(), "a toolbar overflows");
        for (QWidget *control : std::initializer_list<QWidget *>{w.m_device, w.m_mode, w.m_depth, w.m_trueSize}) {
            QVERIFY(control->isVisible());
            QVERIFY(control->width() >= control->minimumSizeHint().width());
        }
    }

    void pages_data()
    {
        QTest::addColumn<bool>("colour");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("threePass");
        QTest::newRow("gray 8") << false << 8 << false;
        QTest::newRow("gray 1") << false << 1 << false;
        QTest::newRow("gray 16") << false << 16 << false;
        QTest::newRow("colour 8") << true << 8 << false;
        QTest::newRow("colour 16") << true << 16 << false;
        QTest::newRow("colour three-pass") << true << 8 << true;
    }
    void pages()
    {
        QFETCH(bool, colour);
        QFETCH(int, depth);
        QFETCH(bool, threePass);
        ScanWindow w;
        QSignalSpy listed(&w, &ScanWindow::devicesListed);
        QVERIFY(listed.wait(30000));
        QVERIFY(w.m_device->count() >= 1);
        QVERIFY(w.m_device->itemData(0).toString().startsWith("test:"));
        QVERIFY(!w.m_store->isEnabled()); // nothing to store without a page
        w.m_mode->setCurrentIndex(colour ? 1 : 0);
        w.m_depth->setCurrentIndex(w.m_depth->findData(depth));
        w.setDeviceOptions({{"test-picture", colour ? "Color pattern" : "Grid"}, {"three-pass", threePass}});
        ScriptedMessages none;
        QVERIFY(scan(w));
        QVERIFY2(none.clean(), qPrintable(none.report()));
        const QImage page = w.page();
        QVERIFY(page.width() > 100 && page.height() > 100);
        QCOMPARE(page.format(), colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
        // The pattern is really there: dark and light pixels, and colours in colour.
        int dark = 0, light = 0, coloured = 0;
        for (int y = 0; y < page.height(); y += 3)
            for (int x = 0; x < page.width(); x += 3) {
                const QRgb p = page.pixel(x, y);
                dark += qGray(p) < 64;
                light += qGray(p) > 192;
                coloured += qAbs(qRed(p) - qGreen(p)) > 64 || qAbs(qGreen(p) - qBlue(p)) > 64;
            }
        QVERIFY(dark > 0);
        QVERIFY(light > 0 || colour);
        QCOMPARE(coloured > 0, colour);
        QVERIFY(w.m_store->isEnabled());

        // True size: the picture at its own size with scroll ranges; fitted: none.
        w.resize(300, 200);
        w.show();
        w.setTrueSize(true);
        QCOMPARE(w.m_picture->pixmap().size(), page.size());
        w.setTrueSize(false);
        QVERIFY(w.m_picture->pixmap().width() <= w.m_scroll->viewport()->width());
    }

    void cancelAScanUnderWay()
    {
        ScanWindow w;
        // A slow device: high resolution and a pause between reads.
        w.setDeviceOptions({{"resolution", 1200}, {"read-delay", true}, {"read-delay-duration", 200000}});
        QSignalSpy ended(&w, &ScanWindow::scanEnded);
        ScriptedMessages none;
        w.m_scan->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(w.scanning(), 30000);
        // The window answers while the device is read.
        QTest::qWait(300);
        QVERIFY(w.scanning());
        QVERIFY(w.m_cancelScan->isEnabled());
        w.m_cancelScan->trigger();
        QVERIFY(ended.wait(30000));
        QVERIFY(w.page().isNull());
        QCOMPARE(w.m_status->text(), "Сканирование прервано");
        QVERIFY2(none.clean(), qPrintable(none.report()));
    }

    void twoScansKeepTheSecondAndStoreLeavesNoFile()
    {
        const int doc = register_();
        ScanWindow w;
        w.setDocument(doc);
        w.setDeviceOptions({{"test-picture", "Solid black"}});
        QVERIFY(scan(w));
        w.setDeviceOptions({{"test-picture", "Solid white"}});
        QVERIFY(scan(w));
        QCOMPARE(qGray(w.page().pixel(10, 10)), 255);

        // Cancelling the save dialog stores nothing and says nothing.
        {
            ScriptedMessages msgs;
            msgs.expectPath(Messages::Kind::SaveFile, QString());
            QVERIFY(!w.storePage());
            QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
            QVERIFY(copies(doc).isEmpty());
            QVERIFY(!w.page().isNull());
        }

        QTemporaryDir userFolder;
        ScriptedMessages msgs;
        msgs.expectPath(Messages::Kind::SaveFile, userFolder.path() + "/Письмо от поставщика");
        msgs.expect(Messages::Kind::Information, ScanWindow::kStored);
        w.m_store->trigger();
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const auto stored = copies(doc);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].second, "Письмо от поставщика.jpg");
        const QByteArray bytes = registration::copyContent(stored[0].first);
        QVERIFY(bytes.startsWith("\xFF\xD8"));
        const QImage decoded = QImage::fromData(bytes, "JPG");
        QCOMPARE(decoded.size(), w.page().size());
        QVERIFY(qGray(decoded.pixel(decoded.width() / 2, decoded.height() / 2)) > 240); // the second page
        // Nothing remains: neither in the folder the dialog showed nor in the private one.
        QVERIFY(QDir(userFolder.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(kv::platform::privateTempDir() + "/scan").entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestScanWindow)
#include "test_scan_window.moc"

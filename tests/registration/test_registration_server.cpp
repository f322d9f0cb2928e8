// Registration through a Firebird server while another connection registers at the
// same moment: each gets its own number, and both documents are stored.
#include "core/data_module.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QtTest>

using kv::fb::Attachment;
using kv::fb::Statement;
using kv::fb::Transaction;

class TestRegistrationServer : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    kvtest::PrivateServer m_server;

private slots:
    void twoWorkstationsRegisterAtOnce()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.lastError()));
        const QString db = kvtest::freshDatabase(m_env.root());
        m_env.writeSetup("127.0.0.1/" + QString::number(m_server.port()), db);
        qputenv("ISC_PASSWORD", m_server.password().toUtf8());
        kv::data::DataModule dm;
        dm.connectDb();
        qunsetenv("ISC_PASSWORD");
        QVERIFY(dm.connected());

        // The other workstation is in the middle of its registration.
        Attachment other;
        other.attach(m_server.params(db));
        Transaction tr(other, Transaction::Kind::Update);
        Statement add(other, "EXECUTE PROCEDURE ADDVXOD(:DAT_DOC, :N_DELO, :HARDOC, :VID_DOC, :VID_POST, :ISPOLN, "
                             ":SODERG, :ADRESAT, :KOL_LST, :KOL_LST_PRIL, :PRIM, :P_PRN, :OTMET, :N_ISX, :DAT_ISX, "
                             ":DAT_POL, :DAT_ISPOLN, :PRIZN_ISP, :DAT_SN_KONTR, :N_NMK, :XOD_ISPOLN, :SVAZ_DOC, "
                             ":RESOLUCY, :DAT_RESOLUCY, :PARENT_ID_REG)");
        for (const QString &p : add.paramNames())
            add.setParam(p, QVariant());
        add.setParam("SODERG", "С другого рабочего места");
        add.execute(tr);
        QVERIFY(add.fetch());
        const int otherNumber = add.value("P_NDOC").toInt();
        add.close();

        registration::DocumentValues values;
        values.kind = 0;
        values.documentDate = QDate::currentDate();
        values.summary = "С этого рабочего места";
        const registration::Registration mine = registration::registerDocument(values);
        tr.commit();

        QVERIFY(mine.id > 0);
        QVERIFY(mine.number != otherNumber);
        Statement count(other, "SELECT COUNT(DISTINCT NDOC), COUNT(*) FROM REGISTR WHERE HARDOC = 0 AND SODERG LIKE 'С %'");
        Transaction rd(other, Transaction::Kind::Read);
        count.execute(rd);
        QVERIFY(count.fetch());
        QCOMPARE(count.value(0).toInt(), 2);
        QCOMPARE(count.value(1).toInt(), 2);
        count.close();
        rd.commit();
        dm.disconnectDb();
    }
};

QTEST_MAIN(TestRegistrationServer)
#include "test_registration_server.moc"

// Text of stored copies: a page rendered with a contract's title is recognised on the worker
// and found by a word of it through the navigator's statement of the copies list; a PDF is
// found by a word of its second page; a file with no text stores no text and the store
// stands; the journal of changes never holds the text; the upgrade script of an existing
// database runs twice to the same result.
#include "copy_store.h"
#include "core/data_module.h"
#include "core/schema.h"
#include "document_store.h"
#include "fb/fb_statement.h"
#include "navigator/condition_grid.h"
#include "navigator/statement_builder.h"
#include "test_support.h"
#include "text_recognition.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QtTest>

using kv::fb::Statement;

class TestCopyText : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<kv::data::DataModule> m_dm;

    int register_()
    {
        registration::DocumentValues v;
        v.kind = 0;
        v.documentDate = QDate(2026, 3, 1);
        v.summary = "Договор";
        return registration::registerDocument(v).id;
    }
    QStringList rows(const QString &sql, const QVariantMap &params = {})
    {
        Statement st(m_dm->db, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            st.setParam(it.key(), it.value());
        st.execute(m_dm->readTr());
        QStringList out;
        while (st.fetch()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.value(i).toString();
            out << cells.join("|");
        }
        st.close();
        m_dm->readTr().commitRetaining();
        return out;
    }
    // Stores a copy as the windows do and waits for its text.
    QString storeAndRecognize(int doc, const QString &name, const QByteArray &bytes)
    {
        const registration::StoredCopy copy = registration::addCopy(doc, name, bytes, {});
        auto *recognizer = registration::CopyTextRecognizer::instance();
        QSignalSpy stored(recognizer, &registration::CopyTextRecognizer::textStored);
        recognizer->recognize(copy.id, copy.name, copy.bytes);
        // The caller is not held up: the job runs on the worker.
        if (recognizer->pending() != 1)
            return "<not queued>";
        for (int i = 0; i < 120 && stored.isEmpty(); ++i)
            stored.wait(1000);
        return stored.isEmpty() ? "<timeout>" : stored.first().at(1).toString();
    }
    // The documents the copies list's navigator finds with COPY_TEXT "содержит" word.
    QStringList findByWord(const QString &word)
    {
        Statement nav(m_dm->db, "SELECT GR, NASTR_GRID FROM SET_NAV WHERE ID = 18");
        nav.execute(m_dm->readTr());
        if (!nav.fetch())
            return {"<no SET_NAV row>"};
        const QByteArray gr = nav.value(0).toByteArray(), grid = nav.value(1).toByteArray();
        nav.close();
        kv::nav::ConditionGrid conditions;
        NavFieldSettings prop;
        if (const auto failed = kv::nav::loadStoredDefault(grid, gr, conditions, prop))
            return {*failed};
        int row = -1;
        for (int i = 0; i < prop.count(); ++i)
            if (prop.rec(i)->expression == "COPY_TEXT")
                row = i;
        if (row < 0)
            return {"<no COPY_TEXT field>"};
        conditions.setCondition(row, "содержит", word);
        const QString sql = kv::nav::buildStatement(conditions, prop, "SPISOK_KORRESP_FILE");
        Statement st(m_dm->db, sql);
        st.setParam("CNT_GRID", 1000);
        st.execute(m_dm->readTr());
        QStringList docs;
        const int col = st.columnIndex("ID_REG");
        while (st.fetch())
            docs << st.value(col).toString();
        st.close();
        return docs;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<kv::data::DataModule>();
        m_dm->connectDb();
        m_dm->openDatasets();
    }

    void scannedPageFoundByAWord()
    {
        QImage page(1700, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            QFont font("DejaVu Sans");
            font.setPixelSize(64);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(page.rect(), Qt::AlignCenter, "Договор поставки № 17");
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(page.save(&buffer, "PNG"));
        const int doc = register_();
        const int other = register_();
        registration::addCopy(other, "other.txt", "поставки", {}); // bytes, not recognised text
        const QString text = storeAndRecognize(doc, "scan.png", png);
        QVERIFY2(text.contains("поставки", Qt::CaseInsensitive), qPrintable(text));
        QCOMPARE(findByWord("поставки"), QStringList{QString::number(doc)});
        QCOMPARE(findByWord("ПОСТАВКИ"), QStringList{QString::number(doc)});
        QVERIFY(findByWord("накладная").isEmpty());

        // The journal records the copy by name and size; the text never reaches it.
        const QStringList journal =
            rows("SELECT OPERATION, CHANGES FROM AUDIT_LOG WHERE TABLE_NAME = 'FILE_DOC' AND ID_REG = :R", {{"R", doc}});
        QCOMPARE(journal.size(), 1);
        QVERIFY(journal[0].startsWith("INSERT|"));
        QVERIFY2(journal[0].contains("NAME: \"scan.png\""), qPrintable(journal[0]));
        QVERIFY2(!journal[0].contains("COPY_TEXT") && !journal[0].contains("поставки"), qPrintable(journal[0]));
    }

    void pdfFoundByAWordOfItsSecondPage()
    {
        QByteArray pdf;
        {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter p(&writer);
            QFont font("DejaVu Sans");
            font.setPointSize(14);
            p.setFont(font);
            p.drawText(QPointF(200, 400), "Сопроводительное письмо");
            writer.newPage();
            p.drawText(QPointF(200, 400), "Счёт на оплату реактивов");
        }
        QVERIFY(pdf.startsWith("%PDF"));
        const int doc = register_();
        const QString text = storeAndRecognize(doc, "счёт.pdf", pdf);
        QVERIFY2(text.contains("реактивов"), qPrintable(text));
        QVERIFY(text.indexOf("Сопроводительное") < text.indexOf("реактивов"));
        QCOMPARE(findByWord("реактивов"), QStringList{QString::number(doc)});
    }

    void noTextNoHarm()
    {
        const int doc = register_();
        static const char binary[] = "\x00\x01\x02 not an image"; // its zero bytes are content
        QCOMPARE(storeAndRecognize(doc, "data.bin", QByteArray(binary, sizeof binary - 1)), QString());
        QCOMPARE(storeAndRecognize(doc, "broken.pdf", QByteArray("%PDF-1.4 broken")), QString());
        QCOMPARE(rows("SELECT COUNT(*) FROM FILE_DOC WHERE ID_REG = :R AND COPY_TEXT IS NULL", {{"R", doc}}),
                 QStringList{"2"});
    }

    void upgradeRunsTwiceToTheSameResult()
    {
        kv::fb::Attachment att;
        att.attach(kvtest::embedded(kvtest::freshDatabase(m_env.root())));
        auto snapshot = [&] {
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Read);
            tr.start();
            QStringList out;
            for (const QString &sql :
                 {QString("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'FILE_DOC' "
                          "ORDER BY RDB$FIELD_POSITION"),
                  QString("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                          "WHERE RDB$RELATION_NAME = 'SPISOK_KORRESP_FILE' ORDER BY RDB$FIELD_POSITION"),
                  QString("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
                          "WHERE RDB$PROCEDURE_NAME = 'SET_FILE_DOC_TEXT' ORDER BY 1"),
                  QString("SELECT TRIM(RDB$USER) || ' ' || TRIM(RDB$PRIVILEGE) FROM RDB$USER_PRIVILEGES "
                          "WHERE RDB$RELATION_NAME = 'SET_FILE_DOC_TEXT' ORDER BY 1"),
                  QString("SELECT COUNT(*) FROM PARAMS WHERE NAME = 'Max_Size_File_Doc'"),
                  QString("SELECT GR FROM SET_NAV WHERE ID = 18")}) {
                Statement st(att, sql);
                st.execute(tr);
                while (st.fetch())
                    out << st.value(0).toString();
                st.close();
                out << "--";
            }
            return out;
        };
        const QStringList created = snapshot();
        QVERIFY(created.contains("COPY_TEXT"));
        QVERIFY(created.contains("RESOL X") || created.join(",").contains("SECRETAR X"));
        const QString script = QDir(kv::data::schemaDir()).filePath("upgrade/3.4.5_copy_text.sql");
        for (int run = 0; run < 2; ++run) {
            kv::data::runScriptFile(att, script);
            QCOMPARE(snapshot(), created);
        }

        // A database of the same version from before the column: the script brings it to
        // what the create scripts make.
        {
            kv::fb::Transaction tr(att, kv::fb::Transaction::Kind::Update);
            tr.start();
            for (const char *sql :
                 {"DROP PROCEDURE SET_FILE_DOC_TEXT",
                  "CREATE OR ALTER VIEW SPISOK_KORRESP_FILE (ID, ID_REG, HARDOC, ICON_FILE, FILE_NAME, CONTENTS_FILE) "
                  "AS SELECT f.ID, f.ID_REG, r.HARDOC, f.ICONFILE, f.NAME, f.\"FILE\" FROM FILE_DOC f "
                  "JOIN REGISTR r ON r.ID = f.ID_REG",
                  "DELETE FROM PARAMS WHERE NAME = 'Max_Size_File_Doc'",
                  "UPDATE SET_NAV SET GR = 'older settings' WHERE ID = 18"}) {
                Statement st(att, sql, Statement::Params::Raw);
                st.execute(tr);
            }
            tr.commit();
            tr.start();
            Statement drop(att, "ALTER TABLE FILE_DOC DROP COPY_TEXT", Statement::Params::Raw);
            drop.execute(tr);
            tr.commit();
        }
        QVERIFY(snapshot() != created);
        for (int run = 0; run < 2; ++run) {
            kv::data::runScriptFile(att, script);
            QCOMPARE(snapshot(), created);
        }
    }
};

QTEST_MAIN(TestCopyText)
#include "test_copy_text.moc"

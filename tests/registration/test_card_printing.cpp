// The printed forms of an incoming document (registration card, resolution, movement),
// built from the data module's datasets, previewed and written to PDF, from the card
// index with no card window open.
#include "card_index.h"
#include "core/data_module.h"
#include "dataset/dataset.h"
#include "document_forms.h"
#include "fb/fb_statement.h"
#include "platform/scripted_messages.h"
#include "report_window.h"
#include "test_support.h"

#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTextDocument>
#include <QtTest>

using kv::data::DataModule;
using kv::platform::Messages;
using kv::platform::ScriptedMessages;
using kv::windows::DocumentForm;

Q_DECLARE_METATYPE(DocumentForm)

namespace {
// Document 901 is incoming (HARDOC 0), with a VXOD row, an executor row for executor 902 and one
// movement in state 4. Document 902 is outgoing (HARDOC 1) and has only an ISXOD row, so it has no
// VXOD row.
const char *const kFixture[] = {
    "INSERT INTO SP_PODRAZDELEN (ID, NAIM) VALUES (901, 'Канцелярия')",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (901, 'Иванов', 'Иван', 'Иванович', 901)",
    "INSERT INTO SP_ISPOLN (ID, FAM, NAME, OTCH, ID_PODRAZDELEN) VALUES (902, 'Петрова', 'Анна', NULL, 901)",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT, KOL_LST, KOL_LST_PRIL) "
    "VALUES (901, 4711, '2026-03-02', 0, 901, 'О поставке труб', 'ПАО Завод', 3, 1)",
    "INSERT INTO REGISTR (ID, NDOC, DAT_DOC, HARDOC, ISPOLN, SODERG, ADRESAT) "
    "VALUES (902, 55, '2026-03-02', 1, 901, 'Ответ на запрос', 'ООО Ромашка')",
    "INSERT INTO VXOD (ID, ID_REG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, RESOLUCY, DAT_RESOLUCY) "
    "VALUES (901, 901, '12/7', '2026-02-27', '2026-03-02', '2026-03-20', 'Прошу рассмотреть и доложить', "
    "'2026-03-03')",
    "INSERT INTO ISXOD (ID, ID_REG, ID_ISPOLN) VALUES (902, 902, 902)",
    "INSERT INTO ISPOLN_DOC (ID, ID_REG, ISPOLN, ID_PODRAZDELEN, DAT_POLUCH) VALUES (901, 901, 902, 901, '2026-03-04')",
    "INSERT INTO MOVE_VXOD (ID, ID_VXOD, ID_ST_DOC, ID_SP_ISPOLN, DAT_PER) VALUES (901, 901, 4, 902, '2026-03-10')",
};

// Extracts a PDF's text with the external pdftotext tool in layout mode, reading its standard
// output. If the tool does not finish within 20 seconds, this returns an empty string, which makes
// every later contains() check fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Preview windows opened since the last call.
QList<ReportWindow *> previews()
{
    // Collects all top-level ReportWindow widgets. It keeps no time stamp, so the count means
    // "opened since the last call" only because closePreviews runs in cleanup and between prints.
    QList<ReportWindow *> all;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *r = qobject_cast<ReportWindow *>(w))
            all << r;
    return all;
}
} // namespace

// Prints the three forms of a known document, reads them back from PDF or from the preview text,
// and checks how template failures are reported.
class TestCardPrinting : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    std::unique_ptr<DataModule> m_dm;

    void exec(const QString &sql)
    {
        kv::data::UnitOfWork uow(*m_dm);
        kv::fb::Statement s(m_dm->db, sql, kv::fb::Statement::Params::Raw);
        uow.exec(s);
        uow.commit();
    }
    // Reopening refetches rows written by exec, so locate can find the document. The card index's
    // current document is read from this cursor.
    void standOn(int id)
    {
        m_dm->dsSpisok_all_post->reopen();
        QVERIFY(m_dm->dsSpisok_all_post->locate("ID", id));
    }
    static void closePreviews()
    {
        // Deletes the windows outright rather than closing them, so previews() is empty straight
        // away.
        for (ReportWindow *w : previews())
            delete w;
    }

private slots:
    void initTestCase()
    {
        m_env.writeSetup("", kvtest::freshDatabase(m_env.root()));
        m_dm = std::make_unique<DataModule>();
        m_dm->connectDb();
        for (const char *sql : kFixture)
            exec(QString::fromUtf8(sql));
        // The organisation name carries embedded double quotes. Every form's PDF must contain it
        // as the heading.
        exec("UPDATE PARAMS SET VALUE_PARAM = 'ООО \"Северная верфь\"' WHERE NAME = 'Name_Org'");
        m_dm->openDatasets();
        m_dm->dsSpisok_all_post->setParam("Cnt_Grid", 500);
        m_dm->dsSpisok_all_post->open();
        // Templates are copied from the source tree into the environment's local data "reports"
        // folder. Template paths stored in PARAMS, such as "/reports/reg_card.html", are resolved
        // under that folder, which is also where templateFailures writes broken.html.
        const QDir shipped(QStringLiteral(KV_SOURCE_ROOT "/reports"));
        QDir().mkpath(m_env.localData() + "/reports");
        for (const QString &f : shipped.entryList({"*.html"}, QDir::Files))
            QVERIFY(QFile::copy(shipped.filePath(f), m_env.localData() + "/reports/" + f));
    }
    // Runs after every test function, so no preview left by one test is counted by the next.
    void cleanup() { closePreviews(); }
    void cleanupTestCase() { m_dm.reset(); }

    // Each form of a known document, written to PDF and read back.
    void formsToPdf_data()
    {
        // Each row pairs a form with strings that must all appear in its PDF text. Dates are
        // expected in day.month.year order.
        QTest::addColumn<DocumentForm>("form");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("registration card")
            << DocumentForm::RegistrationCard
            << QStringList{"РЕГИСТРАЦИОННАЯ КАРТОЧКА", "4711", "02.03.2026", "ПАО Завод", "О поставке труб",
                           "12/7 от 27.02.2026", "Петрова Анна"};
        QTest::newRow("resolution") << DocumentForm::Resolution
                                    << QStringList{"4711", "Прошу рассмотреть и доложить", "20.03.2026"};
        QTest::newRow("movement") << DocumentForm::Movement << QStringList{"4711", "10.03.2026", "Петрова Анна"};
    }
    void formsToPdf()
    {
        QFETCH(DocumentForm, form);
        QFETCH(QStringList, expected);
        standOn(901);
        ScriptedMessages msgs;
        // The command returns the preview window it opened, or null when it fails.
        ReportWindow *w = kv::windows::printDocumentForm(form, 901);
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->printer().pageLayout().pageSize().id(), QPageSize::A4);
        const QDir out(QStringLiteral(KV_ARTEFACT_DIR));
        QDir().mkpath(out.path());
        // One file per form, named by the enum's integer value, so each data row keeps its own
        // artefact.
        const QString pdf = out.filePath(QString("card_form_%1.pdf").arg(int(form)));
        QFile::remove(pdf);
        QVERIFY(w->savePdf(pdf));
        // simplified() collapses the layout's runs of spaces and line breaks, so multi-word values
        // match as single-spaced text.
        const QString text = pdfText(pdf).simplified();
        QVERIFY2(text.contains("ООО \"Северная верфь\""), qPrintable(text)); // the organisation's heading
        for (const QString &e : expected)
            QVERIFY2(text.contains(e), qPrintable(e + " not in: " + text));
        if (form == DocumentForm::RegistrationCard) {
            // Fields in the card's order: number, kind, correspondent, summary, executor.
            const int correspondent = text.indexOf("Корреспондент"), summary = text.indexOf("Краткое содержание"),
                      executor = text.indexOf("Ответственный исполнитель");
            // Requiring correspondent > 0 also catches indexOf returning -1 for a missing label.
            // The chain of comparisons fixes the labels' order.
            QVERIFY(correspondent > 0 && correspondent < summary && summary < executor);
            // The first page as an image for a reviewer.
            QProcess png;
            // Renders page 1 only, at 60 dpi. -singlefile writes registration_card.png with no
            // page suffix, and the next two lines check that file.
            png.start("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", pdf,
                                   out.filePath("registration_card")});
            QVERIFY(png.waitForFinished(20000));
            QVERIFY(QFileInfo(out.filePath("registration_card.png")).size() > 0);
        }
    }

    // The card index prints its current document with no card window open; the card
    // row is read anew, so a change saved in between shows in the second print.
    void fromCardIndexReadsAnew()
    {
        CardIndex index(nullptr, false);
        standOn(901);
        QCOMPARE(index.currentDocumentKey(), 901);
        // The print menu must hold exactly three commands, the first being the incoming
        // registration card.
        const QList<QAction *> commands = index.m_printMenu->actions();
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands.at(0)->text(), QString("Регистрационная карточка входящего документа"));
        commands.at(0)->trigger();
        QCOMPARE(previews().size(), 1);
        QVERIFY(previews().at(0)->document()->toPlainText().contains("О поставке труб"));
        closePreviews();
        // The summary is changed in the database between the two prints. The second preview must
        // show the new text, so the card row is fetched again for each print rather than kept from
        // the first.
        exec("UPDATE REGISTR SET SODERG = 'О поставке арматуры' WHERE ID = 901");
        commands.at(0)->trigger();
        QCOMPARE(previews().size(), 1);
        QVERIFY(previews().at(0)->document()->toPlainText().contains("О поставке арматуры"));
        // Restores the summary so later tests that expect the original text still find it.
        exec("UPDATE REGISTR SET SODERG = 'О поставке труб' WHERE ID = 901");
    }

    // An outgoing document has no incoming card row: the form is built without it.
    void outgoingDocumentHasNoCardRow()
    {
        standOn(902);
        ReportWindow *w = kv::windows::printDocumentForm(DocumentForm::RegistrationCard, 902);
        QVERIFY(w);
        // With no VXOD row, the form is still produced and says the document was not found among
        // incoming ones; dReg_Card is left empty.
        QVERIFY(w->document()->toPlainText().contains("Документ не найден среди входящих документов."));
        QVERIFY(m_dm->dReg_Card->isEmpty());
    }

    // A missing template stops the command after its message: no preview, and not the
    // form loaded before. A broken template ends with the command's error text (the
    // movement form's is the resolution's).
    void templateFailures_data()
    {
        QTest::addColumn<DocumentForm>("form");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("card missing") << DocumentForm::RegistrationCard << "/reports/none.html"
                                      << "Не найден файл шаблона для печати документа!";
        QTest::newRow("card broken") << DocumentForm::RegistrationCard << "/reports/broken.html"
                                     << "Ошибка печати рег. карточки документа!!! Обратитесь к администратору!!!";
        QTest::newRow("resolution broken") << DocumentForm::Resolution << "/reports/broken.html"
                                           << "Ошибка печати резолюции документа!!! Обратитесь к администратору!!!";
        QTest::newRow("movement broken") << DocumentForm::Movement << "/reports/broken.html"
                                         << "Ошибка печати резолюции документа!!! Обратитесь к администратору!!!";
    }
    void templateFailures()
    {
        QFETCH(DocumentForm, form);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The template has an opened section tag that is never closed, which is what makes
        // rendering fail for the "broken" rows.
        QFile broken(m_env.localData() + "/reports/broken.html");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<p>{{#frxDBDataset1}}unclosed</p>");
        broken.close();
        standOn(901);
        // Another form loaded first.
        QVERIFY(kv::windows::printDocumentForm(DocumentForm::Movement, 901));
        closePreviews();
        // Each form has its own PARAMS entry naming its template. Only the tested form's entry is
        // pointed at the bad path.
        const QString param = kv::windows::documentFormCommand(form).templateParam;
        exec(QString("UPDATE PARAMS SET VALUE_PARAM = '%1' WHERE NAME = '%2'").arg(value, param));
        ScriptedMessages msgs;
        // Exactly this error must be shown. The movement row expects the resolution's text, as the
        // test comment above states.
        msgs.expect(Messages::Kind::Error, message);
        QVERIFY(!kv::windows::printDocumentForm(form, 901));
        QVERIFY2(msgs.clean(), qPrintable(msgs.report()));
        // The failed command returns null and leaves no preview window behind.
        QVERIFY(previews().isEmpty());
        const QString shipped = form == DocumentForm::RegistrationCard ? "/reports/reg_card.html"
                                : form == DocumentForm::Resolution     ? "/reports/resolucy.html"
                                                                       : "/reports/move.html";
        // Puts the form's shipped template path back, so later rows and tests print with the real
        // template.
        exec(QString("UPDATE PARAMS SET VALUE_PARAM = '%1' WHERE NAME = '%2'").arg(shipped, param));
    }
};

QTEST_MAIN(TestCardPrinting)
#include "test_card_printing.moc"

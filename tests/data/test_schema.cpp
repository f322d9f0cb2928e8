// The database built from the schema scripts: its catalogue (tables, views,
// procedures with their parameters, generators, roles, the search function),
// the journals and notification counts over a small set of documents, and
// the byte search in attached files.
#include "fb/fb_statement.h"
#include "test_support.h"

#include <QDate>
#include <QtTest>

using namespace kv::fb;

namespace {

QStringList words(const QString &s)
{
    return s.split(' ', Qt::SkipEmptyParts);
}

QStringList upper(QStringList l)
{
    for (QString &s : l)
        s = s.toUpper();
    return l;
}

// Rows of a select, each as column name -> value.
QList<QVariantMap> rows(Attachment &att, Transaction &tr, const QString &sql, const QVariantMap &params = {})
{
    Statement s(att, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        s.setParam(it.key(), it.value());
    s.execute(tr);
    QList<QVariantMap> out;
    while (s.fetch()) {
        QVariantMap row;
        for (int i = 0; i < s.columnCount(); ++i)
            row.insert(s.column(i).name.toUpper(), s.value(i));
        out << row;
    }
    return out;
}

QStringList procInputs(Attachment &att, Transaction &tr, const QString &proc)
{
    QStringList names;
    for (const QVariantMap &r : rows(att, tr,
                                     "SELECT TRIM(RDB$PARAMETER_NAME) N FROM RDB$PROCEDURE_PARAMETERS "
                                     "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 0 "
                                     "ORDER BY RDB$PARAMETER_NUMBER",
                                     {{"P", proc.toUpper()}}))
        names << r.value("N").toString();
    return names;
}

// EXECUTE PROCEDURE with the inputs given by name (the others null); returns the outputs.
QVariantMap call(Attachment &att, Transaction &tr, const QString &proc, const QVariantMap &in = {})
{
    const QStringList names = procInputs(att, tr, proc);
    for (auto it = in.begin(); it != in.end(); ++it)
        if (!names.contains(it.key(), Qt::CaseInsensitive))
            throw Error::client(proc + " has no input " + it.key());
    Statement s(att, "EXECUTE PROCEDURE " + proc + (names.isEmpty() ? QString() : " (:" + names.join(", :") + ")"));
    for (const QString &n : names)
        s.setParam(n, in.value(n));
    s.execute(tr);
    QVariantMap out;
    if (s.columnCount() > 0 && s.fetch())
        for (int i = 0; i < s.columnCount(); ++i)
            out.insert(s.column(i).name.toUpper(), s.value(i));
    return out;
}

// The search pattern the list conditions build for a blob field: every byte of
// the UTF-16LE form of the text written as \xNN.
QString hexPattern(const QString &text)
{
    QString out;
    for (const QChar c : text)
        for (const int b : {c.unicode() & 0xFF, c.unicode() >> 8})
            out += "\\x" + QString("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return out;
}

QByteArray utf16le(const QString &text)
{
    QByteArray b;
    for (const QChar c : text) {
        b += char(c.unicode() & 0xFF);
        b += char(c.unicode() >> 8);
    }
    return b;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
    kvtest::TestEnv m_env;
    QString m_db;
    Attachment m_att;
    // The catalogue, read once.
    QHash<QString, QStringList> m_columns; // relation -> columns
    QSet<QString> m_views;
    QHash<QString, QPair<QStringList, QStringList>> m_params; // procedure -> inputs, outputs
    // The journal fixture: labels -> keys.
    QHash<QString, int> m_key;
    QDate m_today;

    QStringList names(const QString &sql)
    {
        Transaction tr(m_att, Transaction::Kind::Read);
        QStringList out;
        for (const QVariantMap &r : rows(m_att, tr, sql))
            out << r.first().toString().trimmed();
        return out;
    }

    int key(const QString &label) const
    {
        if (label == "0")
            return 0;
        if (!m_key.contains(label))
            qFatal("no fixture row %s", qPrintable(label));
        return m_key.value(label);
    }

    QString labelOf(int id) const
    {
        for (auto it = m_key.begin(); it != m_key.end(); ++it)
            if (it.value() == id && it.key().size() == 2 && it.key() != "E1" && it.key() != "E2")
                return it.key();
        return QString::number(id);
    }

    void buildJournalFixture();

private slots:
    void initTestCase()
    {
        m_db = kvtest::freshDatabase(m_env.root());
        m_att.attach(kvtest::embedded(m_db));
        Transaction tr(m_att, Transaction::Kind::Read);
        for (const QVariantMap &r : rows(m_att, tr,
                                         "SELECT TRIM(f.RDB$RELATION_NAME) R, TRIM(f.RDB$FIELD_NAME) F, "
                                         "IIF(r.RDB$VIEW_BLR IS NULL, 0, 1) V "
                                         "FROM RDB$RELATION_FIELDS f JOIN RDB$RELATIONS r "
                                         "ON r.RDB$RELATION_NAME = f.RDB$RELATION_NAME "
                                         "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY f.RDB$FIELD_POSITION")) {
            m_columns[r.value("R").toString()] << r.value("F").toString();
            if (r.value("V").toInt())
                m_views.insert(r.value("R").toString());
        }
        for (const QVariantMap &r : rows(m_att, tr,
                                         "SELECT TRIM(RDB$PROCEDURE_NAME) P, TRIM(RDB$PARAMETER_NAME) N, "
                                         "RDB$PARAMETER_TYPE T FROM RDB$PROCEDURE_PARAMETERS "
                                         "WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                         "ORDER BY RDB$PROCEDURE_NAME, RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER")) {
            auto &p = m_params[r.value("P").toString()];
            (r.value("T").toInt() == 0 ? p.first : p.second) << r.value("N").toString();
        }
        // Procedures without parameters have no rows above.
        for (const QVariantMap &r : rows(m_att, tr,
                                         "SELECT TRIM(RDB$PROCEDURE_NAME) P FROM RDB$PROCEDURES "
                                         "WHERE RDB$PACKAGE_NAME IS NULL AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"))
            m_params[r.value("P").toString()];
        tr.commit();
        buildJournalFixture();
    }

    // ---------------------------------------------------------------- catalogue

    void relations_data()
    {
        QTest::addColumn<bool>("view");
        QTest::addColumn<QString>("columns");
        const auto table = [](const char *name, const char *cols) {
            QTest::newRow(name) << false << QString(cols);
        };
        const auto view = [](const char *name, const char *cols) {
            QTest::newRow(name) << true << QString(cols);
        };
        table("REGISTR", "ID NDOC DAT_DOC HARDOC VID_DOC VID_POST ISPOLN SODERG ADRESAT KOL_LST KOL_LST_PRIL "
                         "PRIM P_PRN OTMET N_DELO");
        table("VXOD", "ID ID_REG N_ISX DAT_ISX DAT_POL DAT_ISPOLN PRIZN_ISP DAT_SN_KONTR N_NMK XOD_ISPOLN "
                      "SVAZ_DOC RESOLUCY DAT_RESOLUCY DAT_ACQUAINT PARENT_ID_REG");
        table("ISXOD", "ID ID_REG NDOC_DOP REG_NOM_BLANK CENA_KONV CENA_MRK CENA_KART_UVED ID_VXOD ID_ISPOLN "
                       "ID_PODRAZDELEN DAT_UTVERGDEN PR_UTVERGDEN VID_KONTROL_VXOD ID_SN_KONTROL");
        table("ISXOD_DOP_ADRESS", "ID ID_REG ADRESAT");
        table("ISPOLN_DOC", "ID ID_REG ISPOLN ID_PODRAZDELEN DAT_POLUCH DAT_ACQUAINT");
        table("ACQUAINT_DOC", "ID ID_REG ISPOLN ID_PODRAZDELEN DAT_POLUCH DAT_ACQUAINT");
        table("KONTROL", "ID ID_REG DAT_KONTROL DAT_SN_KONTROL N_NMK XOD_ISPOLN SVAZ_DOC");
        table("MOVE_VXOD", "ID ID_VXOD ID_ST_DOC ID_SP_ISPOLN DAT_PER");
        table("MARK", "ID ID_REG ID_MARK SUMM KOL");
        table("FILE_DOC", "ID ID_REG ICONFILE NAME FILE COPY_TEXT");
        table("RESOLUCY_HISTORY", "ID ID_VXOD ID_ISPOLN NAIM DAT_RESOLUCY");
        table("VID_DOC", "ID NAIM");
        table("VID_POST", "ID NAIM");
        table("SP_DOLGNOST", "ID NAIM");
        table("SP_PODRAZDELEN", "ID NAIM");
        table("SP_RESOL", "ID NAIM");
        table("SP_ST_DOC", "ID NAIM");
        table("SP_MARK", "ID NAIM SUMM KOL OTMET");
        table("SP_ADRESAT", "ID ADR ADR_SMALL ADRESS");
        table("SP_NOMENKLATURE", "ID ID_SP_PODRAZDELEN NOM D1 D2");
        table("SP_DELO", "ID ID_SP_NOMENKLATURE NOM NAIM D1 D2");
        table("SP_ISPOLN", "ID FAM NAME OTCH D_ROGDEN ID_DOLGNOST ID_PODRAZDELEN ID_SP_ADRESAT D_NAZNACH D_SNAT "
                           "D_NACH D_UVOLNEN USER_NAME");
        table("ISPOLN_PODR_HISTORY", "ID ID_ISPOLN ID_PODRAZDELEN ID_DOLGNOST D_NACH D_OKONCH");
        table("STRUCTURA", "ID ID_PARENT ID_ITEM STATE IMAGE ID_SP_STRUCTURA");
        table("NOMENKLATURE", "ID ID_PARENT ID_ITEM STATE IMAGE");
        table("PARAMS", "ID NAME DESCRIPTION VALUE_PARAM EDITED SHOWING");
        table("SET_NAV", "ID NAME NASTR_GRID QUERY GR");
        table("MENU", "ID ID_PARENT IMAGE_INDEX NAIM ROLE");
        table("HELP", "ID TEXT");
        table("PRN_POLUCH", "ID ID_ISPOLN PN_PRN");
        table("ARXIVBD", "ID GOD PATH");
        table("DEFINEBD", "ID NAMEBD NAIM NAMETAG PATH INDX PACK EMPTY");

        view("SPISOK_ALL_POST", "ID NDOC DAT_DOC N_DELO HARDOC ID_ISPOLN ISPOLN ID_VID_POST VID_POST ID_VID_DOC "
                                "VID_DOC SODERG NAIM_ADRESAT ADRESAT KOL_LST KOL_LST_PRIL PRIM");
        view("SPISOK_VXOD_POST", "ID NDOC DAT_DOC KOL_LST KOL_LST_PRIL ID_ISPOLN ISPOLN DAT_POL ID_VID_DOC VID_DOC "
                                 "ID_VID_POST VID_POST N_ISX DAT_ISX SODERG NAIM_ADRESAT ADRESAT PRIM ID_ISPOLN_DOC "
                                 "ISPOLN_DOC ID_PODRAZDELEN PODRAZDELEN DAT_ISPOLN DAT_SN_KONTR XOD_ISPOLN N_NMK "
                                 "SVAZ_DOC");
        view("SPISOK_VXOD_POST2", "ID ID_MOVE NDOC DAT_DOC ID_VID_DOC VID_DOC ID_VID_POST VID_POST N_ISX DAT_ISX "
                                  "ID_ISPOLN1 ISPOLN DAT_POL DAT_ISPOLN DAT_SOBYT ID_ISPOLN2 ISPOLN_DOC ID_ST_DOC "
                                  "ST_DOC N_NMK XOD_ISPOLN SVAZ_DOC SODERG NAIM_ADRESAT ADRESAT KOL_LST "
                                  "KOL_LST_PRIL PRIM");
        view("SPISOK_VXOD_POST3", "ID NDOC DAT_DOC KOL_LST KOL_LST_PRIL ISPOLN DAT_POL VID_DOC VID_POST N_ISX "
                                  "DAT_ISX SODERG ADRESAT PRIM DAT_ISPOLN DAT_SN_KONTR XOD_ISPOLN N_NMK SVAZ_DOC");
        view("SPISOK_ISXOD_POST", "ID NDOC NDOC_DOP DAT_DOC ID_ISPOLN1 ISPOLN1 ID_ISPOLN2 ISPOLN2 ID_VID_POST "
                                  "VID_POST ID_VID_DOC VID_DOC SODERG NAIM_ADRESAT ADRESAT VID_ADRESAT KOL_LST "
                                  "KOL_LST_PRIL REG_NOM_BLANK PRIM CENA_KONV CENA_MRK CENA_KART_UVED ID_MARK "
                                  "NAIM_MARK SUMM_MARK COUNT_MARK");
        view("SPISOK_KONTR_ISPOLN", "ID NDOC DAT_DOC SODERG ADRESAT PRIM ID_VXOD N_ISX DAT_ISX ID_ISPOLN FAM "
                                    "DAT_POL DAT_ISPOLN PRIZN_ISP VID_KONTROL");
        view("SPISOK_KONTROL_ALL", "VID_KONTROL PRIZN_ISP ID NDOC DAT_DOC ID_VID_DOC VID_DOC ID_VID_POST VID_POST "
                                   "ID_ISPOLN FAM DAT_ISPOLN DAT_SN_KONTROL SODERG NAIM_ADRESAT ADRESAT ID_SN_KONTR");
        view("SPISOK_KORRESP_FILE", "ID ID_REG HARDOC ICON_FILE FILE_NAME CONTENTS_FILE COPY_TEXT");
        view("SPISOK_RESOLUCY_HISTORY", "ID ID_VXOD FAM DAT_RESOLUCY NAIM");
        view("SPISOK_STRUCTURA", "ID ID_PARENT IMAGE_INDEX NAIM NAIM_DOLGNOST ID_SP_STRUCTURA");
        view("SPISOK_NOMENKLATURE", "ID ID_PARENT IMAGE_INDEX NAIM_COMMENT NAIM");
        view("VIEW_SP_ISPOLN", "ID FAM NAME OTCH FIO D_ROGDEN D_NACH D_UVOLNEN ID_DOLGNOST NAIM_DOLGNOST "
                               "ID_PODRAZDELEN NAIM_PODRAZDELEN ID_COMPANY NAIM_COMPANY D_NAZNACH D_SNAT USER_NAME");
        view("PRINT_VXOD", "ID NDOC DAT_DOC ADRESAT SODERG N_ISX DAT_ISX DAT_POL DAT_ISPOLN DAT_SN_KONTR FAM P_PRN");
        view("PRINT_ISXOD", "ID NDOC DAT_DOC ADRESAT SODERG FAM ISPOLN REG_NOM_BLANK CENA_KONV CENA_KART_UVED "
                            "CENA_MRK P_PRN");
    }
    void relations()
    {
        QFETCH(bool, view);
        QFETCH(QString, columns);
        const QString name = QTest::currentDataTag();
        QVERIFY2(m_columns.contains(name), qPrintable(name + " does not exist"));
        QCOMPARE(m_views.contains(name), view);
        QStringList missing;
        for (const QString &c : words(columns))
            if (!m_columns.value(name).contains(c))
                missing << c;
        QVERIFY2(missing.isEmpty(), qPrintable(name + " lacks " + missing.join(", ")));
    }

    void procedures_data()
    {
        QTest::addColumn<QString>("inputs");
        QTest::addColumn<QString>("outputs");
        const auto proc = [](const char *name, const char *in, const char *out = "") {
            QTest::newRow(name) << QString(in) << QString(out);
        };
        // Rows of documents and books.
        for (const char *p : {"ISPOLN_DOC", "ACQUAINT_DOC"}) {
            const QByteArray n(p);
            proc(("ADD_" + n).constData(), "ID_REG ISPOLN ID_PODRAZDELEN DAT_POLUCH");
            proc(("EDIT_" + n).constData(), "ID ISPOLN ID_PODRAZDELEN DAT_POLUCH");
            proc(("DELETE_" + n).constData(), "ID");
        }
        proc("ADD_KONTROL", "ID_REG DAT_KONTROL DAT_SN_KONTR");
        proc("DELETE_KONTROL", "ID");
        proc("ADD_MOVE_VXOD", "ID_VXOD ID_ST_DOC ID_SP_ISPOLN DAT_PER");
        proc("DELETE_MOVE_VXOD", "ID");
        proc("ADD_MARK", "ID_REG ID_MARK SUMM KOL");
        proc("ADD_FILE_DOC", "ID_REG ICONFILE NAME FILE");
        proc("DELETE_FILE_DOC", "ID");
        proc("SET_FILE_DOC_TEXT", "ID COPY_TEXT");
        proc("ADD_ISXOD_DOP_ADRESS", "ID_REG ADRESAT");
        proc("EDIT_ISXOD_DOP_ADRESS", "ID ID_REG ADRESAT");
        proc("DELETE_ISXOD_DOP_ADRESS", "ID");
        proc("ADD_RESOLUCY_HISTORY", "ID_VXOD ID_ISPOLN NAIM DAT_RESOLUCY");
        proc("EDIT_RESOLUCY_HISTORY", "ID ID_ISPOLN NAIM DAT_RESOLUCY");
        proc("DELETE_RESOLUCY_HISTORY", "ID");
        const char *ispoln = "FAM NAME OTCH D_ROGDEN ID_DOLGNOST ID_PODRAZDELEN ID_SP_ADRESAT D_NAZNACH D_SNAT "
                             "D_NACH D_UVOLNEN";
        proc("ADD_SP_ISPOLN", ispoln);
        proc("EDIT_SP_ISPOLN", (QByteArray("ID ") + ispoln).constData());
        proc("ADD_ISPOLN_PODR_HISTORY", "ID_ISPOLN ID_PODRAZDELEN ID_DOLGNOST D_NACH D_OKONCH");
        proc("EDIT_ISPOLN_PODR_HISTORY", "ID ID_PODRAZDELEN ID_DOLGNOST D_NACH D_OKONCH");
        proc("DELETE_ISPOLN_PODR_HISTORY", "ID");
        proc("ADD_SP_ADRESAT", "ADR ADRESS");
        proc("EDIT_SP_ADRESAT", "ID ADR ADRESS");
        proc("ADD_SP_MARK", "NAIM SUMM KOL OTMET");
        proc("EDIT_SP_MARK", "ID NAIM SUMM");
        proc("add_sp_nomenklature", "ID_SP_PODRAZDELEN NOM D1 D2");
        proc("edit_sp_nomenklature", "ID ID_SP_PODRAZDELEN NOM D1 D2");
        proc("delete_sp_nomenklature", "ID");
        proc("add_sp_delo", "ID_SP_NOMENKLATURE NOM NAIM D1 D2");
        proc("edit_sp_delo", "ID ID_SP_NOMENKLATURE NOM NAIM D1 D2");
        proc("delete_sp_delo", "ID");
        for (const char *p : {"VID_DOC", "VID_POST", "PODRAZDELEN", "SP_RESOL", "sp_dolgnost"}) {
            const QByteArray n(p);
            proc(("ADD_" + n).constData(), "NAIM");
            proc(("EDIT_" + n).constData(), "ID NAIM");
        }
        for (const char *p : {"PODRAZDELEN", "SP_RESOL", "sp_dolgnost"})
            proc(("DELETE_" + QByteArray(p)).constData(), "ID");
        proc("ADD_STRUCTURA", "ID_PARENT ID_ITEM STATE IMAGE ID_SP_STRUCTURA");
        proc("DELETE_STRUCTURA", "ID");
        proc("EDIT_STRUCTURA", "ID ID_PARENT ID_ITEM IMAGE");
        proc("ADD_NOMENKLATURE", "ID_PARENT ID_ITEM STATE IMAGE");
        proc("DELETE_NOMENKLATURE", "ID");
        proc("EDIT_NOMENKLATURE", "ID ID_PARENT ID_ITEM IMAGE");

        // Documents.
        const char *registr = "DAT_DOC N_DELO HARDOC VID_DOC VID_POST ISPOLN SODERG ADRESAT KOL_LST KOL_LST_PRIL PRIM";
        const QByteArray vxod = "N_ISX DAT_ISX DAT_POL DAT_ISPOLN";
        const QByteArray isxod = "REG_NOM_BLANK NDOC_DOP NID_VXOD CENA_KONV CENA_MRK CENA_KART_UVED AUTOR "
                                 "ID_PODRAZDELEN VID_KONTROL_VXOD ID_SN_KONTROL";
        proc("ADDVXOD",
             (registr + QByteArray(" P_PRN OTMET ") + vxod +
              " PRIZN_ISP DAT_SN_KONTR N_NMK XOD_ISPOLN SVAZ_DOC RESOLUCY DAT_RESOLUCY PARENT_ID_REG")
                 .constData(),
             "P_NDOC P_ID_REG");
        proc("ADDISXOD", (registr + QByteArray(" P_PRN OTMET ") + isxod).constData(), "P_NDOC P_ID_REG");
        proc("ADD_ISXOD_FOR_UTVERGDEN",
             "DAT_DOC HARDOC VID_DOC VID_POST AUTOR NDOC_DOP ID_VXOD VID_KONTROL_VXOD ID_SN_KONTROL", "P_ID_REG");
        const QByteArray editRegistr = QByteArray("ID_REG ") + QByteArray(registr).replace(" HARDOC", "");
        proc("EDIT_VXOD", (editRegistr + " " + vxod + " RESOLUCY DAT_RESOLUCY PARENT_ID_REG").constData());
        proc("EDIT_ISXOD", (editRegistr + " " + isxod).constData());
        proc("REG_ISXOD_DOC", "P_ID_REG P_PR_UTV", "P_NDOC");
        proc("SET_UTVERGDEN_ISXOD", "P_ID_REG P_PR_UTV");
        proc("GET_UTVERGDEN_ISXOD", "P_ID_REG P_ID_ISPOLN", "PR_UTVERGDEN");
        proc("SET_ACQUAINT_DOC", "P_ID_REG P_ID_ISPOLN");
        proc("GET_ACQUAINT_DOC", "P_ID_REG P_ID_ISPOLN", "ACQUAINT");
        proc("SN_KONTROL", "ID XOD_ISPOLN SVAZ_DOC DAT_SN_KONTR N_NMK");
        proc("SN_DOP_KONTROL", "ID DAT_ISPOLN XOD_ISPOLN SVAZ_DOC DAT_SN_KONTROL N_NMK");
        proc("UN_SN_KONTROL", "P_ID");
        proc("UN_SN_DOP_KONTROL", "P_ID P_DAT_KONTROL");
        proc("WHEN_SN_KONTR", "P_ID_DOC", "P_ID_REG");
        proc("EDIT_REG_P_PRN", "P_ID");

        // Counters and users.
        proc("CURENT_NDOC_VXOD", "", "P_NDOC");
        proc("CURENT_NDOC_ISXOD", "", "P_NDOC");
        proc("CURENT_REGNOM_VXOD", "", "PMAX_NOM");
        proc("CURENT_REGNOM_ISXOD", "", "PMAX_NOM");
        proc("EDIT_CURENT_NDOC_VXOD", "P_CUR_REG_NOM");
        proc("EDIT_CURENT_NDOC_ISXOD", "P_CUR_REG_NOM");
        proc("GET_USER_ISPOLN", "P_USER_NAME", "P_ID P_FAM");
        proc("SET_USER_ISPOLN", "P_ID P_USER_NAME");

        // Journals and notification counts.
        proc("GET_JURNAL_VXOD", "ISPOLN",
             "ACQUAINT PR_KONTROL ID NDOC DAT_DOC ID_VID_DOC VID_DOC ID_VID_POST VID_POST N_ISX DAT_ISX ID_ISPOLN "
             "AUTOR_RESOL DAT_ISPOLN DAT_SN_KONTR SODERG NAIM_ADRESAT ADRESAT PRIM");
        proc("GET_JURNAL_ISXOD", "ISPOLN",
             "PR_UTVERGDEN ID NDOC DAT_DOC ID_VID_DOC VID_DOC ID_VID_POST VID_POST ID_ISPOLN1 OTVETSTV ID_ISPOLN2 "
             "ISPOLN_DOC NAIM_ADRESAT ADRESAT SODERG");
        proc("GET_JURNAL_AQCUAINT", "P_AQCUAINT_TIME",
             "ACQUAINT PR_KONTROL ID NDOC DAT_DOC ID_VID_DOC VID_DOC ID_VID_POST VID_POST N_ISX DAT_ISX ID_ISPOLN "
             "FAM DAT_AQCUAINT DAT_ISPOLN DAT_SN_KONTR SODERG NAIM_ADRESAT ADRESAT PRIM");
        proc("GET_NEW_DOC_USER", "P_USER_NAME", "P_COUNT_NEW_DOC");
        proc("GET_INFO_DOC_KONTROL", "P_USER_NAME", "P_COUNT_DOC_KONTROL");
        proc("GET_DOC_FOR_UTVERGDEN_RESOL", "P_USER_NAME", "p_count_doc_for_utvergden");
    }
    void procedures()
    {
        QFETCH(QString, inputs);
        QFETCH(QString, outputs);
        const QString name = QString(QTest::currentDataTag()).toUpper();
        QVERIFY2(m_params.contains(name), qPrintable(name + " does not exist"));
        QCOMPARE(m_params.value(name).first.join(' '), upper(words(inputs)).join(' '));
        QCOMPARE(m_params.value(name).second.join(' '), upper(words(outputs)).join(' '));
    }

    void objects_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("names");
        QTest::newRow("generators")
            << "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS"
            << "GEN_REGISTR_ID GEN_VXOD_ID GEN_ISXOD_ID GEN_ISXOD_DOP_ADRESS_ID GEN_ISPOLN_DOC_ID GEN_ACQUAINT_DOC_ID "
               "GEN_KONTROL_ID GEN_MOVE_VXOD_ID GEN_MARK_ID GEN_FILE_DOC_ID GEN_VID_DOC_ID GEN_VID_POST_ID "
               "GEN_SP_DOLGNOST_ID GEN_SP_PODRAZDELEN_ID GEN_SP_RESOL_ID GEN_SP_MARK_ID GEN_SP_NOMENKLATURE_ID "
               "GEN_SP_DELO_ID GEN_SP_ISPOLN_ID GEN_ISPOLN_PODR_HISTORY_ID GEN_PARAMS_ID GEN_SET_NAV_ID GEN_MENU_ID "
               "GEN_PRN_POLUCH_ID GEN_ARXIVBD_ID GEN_DEFINEBD_ID GEN_ISXOD_ID GEN_NDOC_VXOD GEN_NDOC_ISXOD";
        QTest::newRow("roles") << "SELECT RDB$ROLE_NAME FROM RDB$ROLES" << "ADMIN RESOL SECRETAR USER";
        QTest::newRow("functions") << "SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NULL"
                                   << "POSALL";
        QTest::newRow("search function arguments")
            << "SELECT RDB$ARGUMENT_NAME FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$FUNCTION_NAME = 'POSALL' "
               "AND RDB$ARGUMENT_NAME IS NOT NULL ORDER BY RDB$ARGUMENT_POSITION"
            << "P_BLOB P_PATTERN P_START";
    }
    void objects()
    {
        QFETCH(QString, query);
        QFETCH(QString, names);
        const QStringList present = this->names(query);
        QStringList missing;
        for (const QString &n : words(names))
            if (!present.contains(n))
                missing << n;
        QVERIFY2(missing.isEmpty(), qPrintable("missing: " + missing.join(", ")));
    }

    // ---------------------------------------------------------------- journals and counts

    void journalVxod_data()
    {
        QTest::addColumn<QString>("employee");
        // Documents newest first as label:ACQUAINT:PR_KONTROL.
        QTest::addColumn<QString>("expected");
        // E1 is responsible for D1, D2, D5, executor of D3 and must acquaint himself with D4.
        QTest::newRow("E1") << "E1" << "D5:1:1 D4:0:3 D3:1:2 D2:2:2 D1:0:3";
        // E2 is responsible for D3, D4, D6 and executor of D1.
        QTest::newRow("E2") << "E2" << "D6:0:3 D4:0:3 D3:1:2 D1:0:3";
        QTest::newRow("no employee") << "0" << "";
    }
    void journalVxod()
    {
        QFETCH(QString, employee);
        QFETCH(QString, expected);
        Transaction tr(m_att, Transaction::Kind::Read);
        QStringList got;
        for (const QVariantMap &r : rows(m_att, tr, "SELECT * FROM GET_JURNAL_VXOD(:E)", {{"E", key(employee)}}))
            got << QString("%1:%2:%3").arg(labelOf(r.value("ID").toInt()), r.value("ACQUAINT").toString(),
                                           r.value("PR_KONTROL").toString());
        QCOMPARE(got.join(' '), expected);
    }

    void journalIsxod_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("expected"); // label:PR_UTVERGDEN, newest first
        // O1: author E2, to be approved by E1, sent; O2: registered at once by E1;
        // O3: author E1, not yet sent.
        QTest::newRow("E1") << "E1" << "O3: O2:1 O1:0";
        QTest::newRow("E2") << "E2" << "O1:0";
        QTest::newRow("no employee") << "0" << "";
    }
    void journalIsxod()
    {
        QFETCH(QString, employee);
        QFETCH(QString, expected);
        Transaction tr(m_att, Transaction::Kind::Read);
        QStringList got;
        for (const QVariantMap &r : rows(m_att, tr, "SELECT * FROM GET_JURNAL_ISXOD(:E)", {{"E", key(employee)}}))
            got << labelOf(r.value("ID").toInt()) + ":" + r.value("PR_UTVERGDEN").toString();
        QCOMPARE(got.join(' '), expected);
    }

    void journalAcquaint_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("expected"); // document:employee:ACQUAINT, newest documents first
        // Acquaintance rows: D1/E2 handed over today, not acquainted; D3/E2 handed over
        // two days ago, acquainted today; D4/E1 handed over ten days ago, not acquainted.
        QTest::newRow("3 days") << "3" << "D4:E1:0";
        QTest::newRow("1 day") << "1" << "D4:E1:0 D3:E2:1";
        QTest::newRow("0 days") << "0" << "D4:E1:0 D3:E2:1";
        QTest::newRow("not a number") << "abc" << "D4:E1:0 D3:E2:1";
        QTest::newRow("10 days") << "10" << "";
    }
    void journalAcquaint()
    {
        QFETCH(QString, limit);
        QFETCH(QString, expected);
        Transaction tr(m_att, Transaction::Kind::Read);
        QStringList got;
        for (const QVariantMap &r : rows(m_att, tr, "SELECT * FROM GET_JURNAL_AQCUAINT(:T)", {{"T", limit}})) {
            const int emp = r.value("ID_ISPOLN").toInt();
            got << QString("%1:%2:%3").arg(labelOf(r.value("ID").toInt()),
                                           emp == key("E1") ? "E1" : emp == key("E2") ? "E2" : QString::number(emp),
                                           r.value("ACQUAINT").toString());
        }
        QCOMPARE(got.join(' '), expected);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("expected");
        // Not yet acquainted: E1 with D1 (responsible, no resolution) and D4 (acquaintance);
        // E2 with D1 (executor), D4 and D6 (responsible).
        QTest::newRow("new E1") << "GET_NEW_DOC_USER" << "E1" << 2;
        QTest::newRow("new E2") << "GET_NEW_DOC_USER" << "E2" << 3;
        // Open control dates today or earlier: E1 D1 (past), D2 (today); D3 is due later,
        // D5 is removed and D4 concerns E1 only for acquaintance. E2: D1 as executor, D4
        // (additional control), D6.
        QTest::newRow("control E1") << "GET_INFO_DOC_KONTROL" << "E1" << 2;
        QTest::newRow("control E2") << "GET_INFO_DOC_KONTROL" << "E2" << 3;
        // Awaiting approval: O1 by E1; O3 is not sent, O2 is numbered.
        QTest::newRow("approval E1") << "GET_DOC_FOR_UTVERGDEN_RESOL" << "E1" << 1;
        QTest::newRow("approval E2") << "GET_DOC_FOR_UTVERGDEN_RESOL" << "E2" << 0;
        for (const char *p : {"GET_NEW_DOC_USER", "GET_INFO_DOC_KONTROL", "GET_DOC_FOR_UTVERGDEN_RESOL"}) {
            QTest::addRow("%s no employee", p) << p << "0" << 0;
            QTest::addRow("%s not a number", p) << p << "abc" << 0;
        }
    }
    void counts()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, employee);
        QFETCH(int, expected);
        const QString arg = m_key.contains(employee) ? QString::number(key(employee)) : employee;
        Transaction tr(m_att, Transaction::Kind::Read);
        const QList<QVariantMap> r = rows(m_att, tr, "SELECT * FROM " + procedure + "(:U)", {{"U", arg}});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.first().first().toInt(), expected);
    }

    // A balloon's count and the journal its click opens must agree: the new documents
    // are the incoming journal's rows not yet acquainted, the documents for approval
    // the outgoing journal's unnumbered rows sent to the employee for approval. Here
    // with one more outgoing document, O4 by E2, sent without an approver.
    void countsMatchJournals_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("journal");
        for (const char *e : {"E1", "E2"}) {
            QTest::addRow("new %s", e) << e << "SELECT P_COUNT_NEW_DOC FROM GET_NEW_DOC_USER(:U)"
                                       << "SELECT COUNT(*) FROM GET_JURNAL_VXOD(:E) WHERE ACQUAINT = 0";
            QTest::addRow("approval %s", e)
                << e << "SELECT P_COUNT_DOC_FOR_UTVERGDEN FROM GET_DOC_FOR_UTVERGDEN_RESOL(:U)"
                << "SELECT COUNT(*) FROM GET_JURNAL_ISXOD(:E) WHERE PR_UTVERGDEN = 0 AND NDOC IS NULL "
                   "AND (ID_ISPOLN1 = :E OR (ID_ISPOLN1 IS NULL AND ID_ISPOLN2 <> :E))";
        }
    }
    void countsMatchJournals()
    {
        QFETCH(QString, employee);
        QFETCH(QString, count);
        QFETCH(QString, journal);
        const int e = key(employee);
        Transaction tr(m_att, Transaction::Kind::Update);
        const int o4 = call(m_att, tr, "ADD_ISXOD_FOR_UTVERGDEN", {{"AUTOR", key("E2")}, {"HARDOC", 1}})
                           .value("P_ID_REG")
                           .toInt();
        call(m_att, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", o4}, {"P_PR_UTV", 0}});
        const int counted = rows(m_att, tr, count, {{"U", QString::number(e)}}).first().first().toInt();
        const int listed = rows(m_att, tr, journal, {{"E", e}}).first().first().toInt();
        tr.rollback();
        QCOMPARE(counted, listed);
    }

    // ---------------------------------------------------------------- search in attached files

    void posall_data()
    {
        QTest::addColumn<QString>("text");   // what the user looks for
        QTest::addColumn<qint64>("placed");  // where its UTF-16LE bytes are put in the file, -1 nowhere
        QTest::addColumn<int>("start");
        QTest::addColumn<qint64>("expected");
        const qint64 size = 2 * 1024 * 1024;
        QTest::newRow("near the end") << "Договор №7" << size - 40 << 0 << size - 40;
        QTest::newRow("last bytes") << "Ab" << size - 4 << 0 << size - 4;
        QTest::newRow("across 64 KiB") << "Счёт-фактура" << qint64(65536 - 7) << 0 << qint64(65536 - 7);
        QTest::newRow("across a segment") << "Акт" << qint64(16384 - 1) << 0 << qint64(16384 - 1);
        QTest::newRow("first byte") << "Ab" << qint64(0) << 0 << qint64(0);
        QTest::newRow("start at the match") << "Ab" << qint64(1000) << 1000 << qint64(1000);
        QTest::newRow("start after the match") << "Ab" << qint64(1000) << 1001 << qint64(-1);
        QTest::newRow("absent") << "Приказ" << qint64(-1) << 0 << qint64(-1);
    }
    void posall()
    {
        QFETCH(QString, text);
        QFETCH(qint64, placed);
        QFETCH(int, start);
        QFETCH(qint64, expected);
        // Filler bytes 0x80..0xFF: no zero byte, so no UTF-16 text of these letters occurs by chance.
        QByteArray file(2 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < file.size(); ++i)
            file[i] = char(0x80 | ((i * 131 + i / 97) & 0x7F));
        if (placed >= 0)
            file.replace(placed, utf16le(text).size(), utf16le(text));
        QCOMPARE(file.size(), 2 * 1024 * 1024);

        Transaction tr(m_att, Transaction::Kind::Update);
        Statement ins(m_att, "INSERT INTO FILE_DOC (ID_REG, NAME, \"FILE\") VALUES (:R, 'x.bin', :F) RETURNING ID");
        ins.setParam("R", key("D7"));
        ins.setParam("F", file);
        ins.execute(tr);
        QVERIFY(ins.fetch());
        const int id = ins.value(0).toInt();
        const QList<QVariantMap> r = rows(m_att, tr,
                                          "SELECT POSALL(\"FILE\", :P, :S) POS FROM FILE_DOC WHERE ID = :ID",
                                          {{"P", hexPattern(text)}, {"S", start}, {"ID", id}});
        QCOMPARE(r.first().value("POS").toLongLong(), expected);
        tr.rollback();
    }

    // The condition the lists generate for "contains" on a blob field, over the table
    // and over the view of all attached files.
    void posallInCondition()
    {
        QCOMPARE(hexPattern("Ab"), QString("\\x41\\x00\\x62\\x00"));
        const QString wanted = "Протокол";
        QByteArray with(300000, '\x90'), without(300000, '\x90'), other(300000, '\x90');
        with.replace(200000, utf16le(wanted).size(), utf16le(wanted));
        // The same letters in another encoding are not the UTF-16 text.
        without.replace(200000, wanted.toUtf8().size(), wanted.toUtf8());
        other.replace(100, utf16le("Акт").size(), utf16le("Акт"));
        Transaction tr(m_att, Transaction::Kind::Update);
        QList<int> ids;
        for (const QByteArray &f : {with, without, other}) {
            Statement ins(m_att, "INSERT INTO FILE_DOC (ID_REG, NAME, \"FILE\") VALUES (:R, 'f', :F) RETURNING ID");
            ins.setParam("R", key("D7"));
            ins.setParam("F", f);
            ins.execute(tr);
            QVERIFY(ins.fetch());
            ids << ins.value(0).toInt();
        }
        const QString cond = "posall(%1,'" + hexPattern(wanted) + "',0)>-1";
        for (const QString &sql : {"SELECT ID FROM FILE_DOC WHERE " + cond.arg("\"FILE\"") + " ORDER BY ID",
                                   "SELECT ID FROM SPISOK_KORRESP_FILE WHERE " + cond.arg("CONTENTS_FILE") +
                                       " ORDER BY ID"}) {
            QList<int> found;
            for (const QVariantMap &r : rows(m_att, tr, sql))
                found << r.value("ID").toInt();
            QCOMPARE(found, QList<int>{ids[0]});
        }
        // A list of patterns joined by "or", as "из перечня" builds it.
        QList<int> found;
        for (const QVariantMap &r :
             rows(m_att, tr,
                  "SELECT ID FROM FILE_DOC WHERE (posall(\"FILE\",'" + hexPattern(wanted) +
                      "',0)>-1 or posall(\"FILE\",'" + hexPattern("Акт") + "',0)>-1) ORDER BY ID"))
            found << r.value("ID").toInt();
        QCOMPARE(found, (QList<int>{ids[0], ids[2]}));
        tr.rollback();
    }
};

void TestSchema::buildJournalFixture()
{
    Transaction tr(m_att, Transaction::Kind::Update);
    m_today = rows(m_att, tr, "SELECT CURRENT_DATE D FROM RDB$DATABASE").first().value("D").toDate();
    const QDate t = m_today;
    for (const auto &[label, fam] : {std::pair{"E1", "Иванов"}, std::pair{"E2", "Петров"}}) {
        call(m_att, tr, "ADD_SP_ISPOLN", {{"FAM", fam}, {"NAME", "Тест"}});
        m_key[label] = rows(m_att, tr, "SELECT MAX(ID) ID FROM SP_ISPOLN").first().value("ID").toInt();
    }
    const int e1 = m_key["E1"], e2 = m_key["E2"];
    const auto incoming = [&](const char *label, const QVariant &responsible, const QVariant &control,
                              const QVariant &resolution = {}) {
        m_key[label] = call(m_att, tr, "ADDVXOD",
                            {{"ISPOLN", responsible},
                             {"DAT_ISPOLN", control},
                             {"RESOLUCY", resolution},
                             {"SODERG", QString("Документ ") + label}})
                           .value("P_ID_REG")
                           .toInt();
        return m_key[label];
    };
    const auto row = [&](const char *proc, int doc, int emp, const QDate &given) {
        call(m_att, tr, proc, {{"ID_REG", doc}, {"ISPOLN", emp}, {"DAT_POLUCH", given}});
    };
    const auto acquaint = [&](int doc, int emp) {
        call(m_att, tr, "SET_ACQUAINT_DOC", {{"P_ID_REG", doc}, {"P_ID_ISPOLN", emp}});
    };

    const int d1 = incoming("D1", e1, t.addDays(-3));
    row("ADD_ISPOLN_DOC", d1, e2, t);
    row("ADD_ACQUAINT_DOC", d1, e2, t);
    incoming("D2", e1, t, "Исполнить в срок");
    const int d3 = incoming("D3", e2, t.addDays(5));
    row("ADD_ISPOLN_DOC", d3, e1, t);
    acquaint(d3, e1);
    row("ADD_ACQUAINT_DOC", d3, e2, t.addDays(-2));
    acquaint(d3, e2);
    call(m_att, tr, "ADD_KONTROL", {{"ID_REG", d3}, {"DAT_KONTROL", t.addDays(-1)}});
    call(m_att, tr, "SN_DOP_KONTROL", {{"ID", d3}, {"DAT_ISPOLN", t.addDays(-1)}});
    const int d4 = incoming("D4", e2, {});
    call(m_att, tr, "ADD_KONTROL", {{"ID_REG", d4}, {"DAT_KONTROL", t.addDays(-2)}});
    row("ADD_ACQUAINT_DOC", d4, e1, t.addDays(-10));
    const int d5 = incoming("D5", e1, t.addDays(-4));
    call(m_att, tr, "SN_KONTROL", {{"ID", d5}, {"XOD_ISPOLN", "Исполнено"}});
    acquaint(d5, e1);
    incoming("D6", e2, t.addDays(-1));
    incoming("D7", {}, {});

    // O1: prepared by E2, to be approved by E1, sent for approval.
    const int o1 = m_key["O1"] =
        call(m_att, tr, "ADD_ISXOD_FOR_UTVERGDEN", {{"AUTOR", e2}, {"HARDOC", 1}}).value("P_ID_REG").toInt();
    call(m_att, tr, "EDIT_ISXOD", {{"ID_REG", o1}, {"ISPOLN", e1}, {"AUTOR", e2}, {"SODERG", "Ответ"}});
    call(m_att, tr, "SET_UTVERGDEN_ISXOD", {{"P_ID_REG", o1}, {"P_PR_UTV", 0}});
    // O2: registered at once, signed and written by E1.
    m_key["O2"] = call(m_att, tr, "ADDISXOD", {{"ISPOLN", e1}, {"AUTOR", e1}, {"HARDOC", 1}}).value("P_ID_REG").toInt();
    // O3: prepared by E1, not sent.
    m_key["O3"] =
        call(m_att, tr, "ADD_ISXOD_FOR_UTVERGDEN", {{"AUTOR", e1}, {"HARDOC", 1}}).value("P_ID_REG").toInt();
    tr.commit();
}

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"

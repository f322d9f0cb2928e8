// The current document: the card index list and what hangs on its current row.
// Details follow their master by its ID (parameter ID, or MAS_ID for the stamps).
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

using GenWhen = Dataset::GeneratorWhen;

namespace {
const QStringList kVxodColumns{"ID", "ID_REG", "N_ISX", "DAT_ISX", "DAT_POL", "DAT_ISPOLN", "PRIZN_ISP",
                               "DAT_SN_KONTR", "N_NMK", "XOD_ISPOLN", "SVAZ_DOC", "RESOLUCY", "DAT_RESOLUCY",
                               "DAT_ACQUAINT"};
const QStringList kIsxodColumns{"ID", "ID_REG", "NDOC_DOP", "REG_NOM_BLANK", "CENA_KONV", "CENA_MRK", "CENA_KART_UVED",
                                "ID_VXOD", "ID_ISPOLN", "ID_PODRAZDELEN", "DAT_UTVERGDEN", "PR_UTVERGDEN",
                                "VID_KONTROL_VXOD", "ID_SN_KONTROL"};
// What the card edits in the rows. The states (approval, removal from control,
// acquaintance) change only through their procedures: a row written from a stale copy
// must not undo another workstation's approval or removal. The roles may update only
// these columns (05_roles_grants.sql).
const QStringList kVxodEdited{"N_ISX", "DAT_ISX", "DAT_POL", "DAT_ISPOLN", "XOD_ISPOLN", "RESOLUCY", "DAT_RESOLUCY",
                              "PARENT_ID_REG"};
const QStringList kIsxodEdited{"NDOC_DOP", "REG_NOM_BLANK", "CENA_KONV", "CENA_MRK", "CENA_KART_UVED", "ID_VXOD",
                               "ID_ISPOLN", "ID_PODRAZDELEN", "VID_KONTROL_VXOD", "ID_SN_KONTROL"};

QString list(const QStringList &columns, const QString &prefix = {})
{
    QStringList r;
    for (const QString &c : columns)
        r.append(prefix + c);
    return r.join(", ");
}

// INSERT of the columns and UPDATE of the columns but the key, by the row's values.
QString insertOf(const QString &table, const QStringList &columns)
{
    return "INSERT INTO " + table + " (" + list(columns) + ") VALUES (" + list(columns, ":") + ")";
}

QString updateOf(const QString &table, const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        if (c != QLatin1String("ID"))
            sets.append(c + " = :" + c);
    return "UPDATE " + table + " SET " + sets.join(", ") + " WHERE ID = :OLD_ID";
}
} // namespace

void DataCatalogue::createDocuments()
{
    // Newest first: after a registration the card finds the new document among the
    // first Cnt_Grid rows.
    dsSpisok_all_post = make("dsSpisok_all_post", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_ALL_POST ORDER BY ID DESC");
    declare(dsSpisok_all_post, {"ID", "NDOC", "DAT_DOC", "N_DELO", "HARDOC", "ID_ISPOLN", "ISPOLN", "ID_VID_POST",
                                "VID_POST", "ID_VID_DOC", "VID_DOC", "SODERG", "NAIM_ADRESAT", "ADRESAT", "KOL_LST",
                                "KOL_LST_PRIL", "PRIM"},
            {{"ISPOLN", "Ответственный"}});

    dsRegistr = make("dsRegistr", "SELECT * FROM REGISTR WHERE ID = :ID");
    writes(dsRegistr, {}, {}, "DELETE FROM REGISTR WHERE ID = :OLD_ID");
    dsRegistr->setGenerator("GEN_REGISTR_ID");
    dsRegistr->setMaster(dsSpisok_all_post);
    declare(dsRegistr, {"ID", "NDOC", "DAT_DOC", "HARDOC", "VID_DOC", "VID_POST", "ISPOLN", "SODERG", "ADRESAT",
                        "KOL_LST", "KOL_LST_PRIL", "PRIM", "P_PRN", "OTMET", "N_DELO"},
            {{"VID_DOC", "Код вида документа"}, {"VID_POST", "Код вида корреспонденции"}, {"ISPOLN", "Код ответственного"}});

    // The incoming row carries the case number of its REGISTR row, which the
    // registration-card report reads from this source; writes touch VXOD only.
    dsVxod = make("dsVxod", "SELECT " + list(kVxodColumns, "v.") +
                                ", r.N_DELO, v.PARENT_ID_REG FROM VXOD v LEFT JOIN REGISTR r ON r.ID = v.ID_REG "
                                "WHERE v.ID_REG = :ID ORDER BY v.ID + 0");
    const QStringList vxodFields = kVxodColumns + QStringList{"PARENT_ID_REG"};
    writes(dsVxod, insertOf("VXOD", QStringList{"ID", "ID_REG"} + kVxodEdited), updateOf("VXOD", kVxodEdited),
           "DELETE FROM VXOD WHERE ID = :OLD_ID");
    dsVxod->setGenerator("GEN_VXOD_ID");
    dsVxod->setMaster(dsSpisok_all_post, "ID", "ID", "ID_REG");
    declare(dsVxod, vxodFields + QStringList{"N_DELO"});

    dsIsxod = make("dsIsxod", "SELECT " + list(kIsxodColumns) + " FROM ISXOD WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dsIsxod, insertOf("ISXOD", QStringList{"ID", "ID_REG"} + kIsxodEdited), updateOf("ISXOD", kIsxodEdited),
           "DELETE FROM ISXOD WHERE ID = :OLD_ID");
    dsIsxod->setGenerator("GEN_ISXOD_ID");
    dsIsxod->setMaster(dsSpisok_all_post, "ID", "ID", "ID_REG");
    declare(dsIsxod, kIsxodColumns, {{"ID_ISPOLN", "Код автора"}});

    const QStringList executorColumns{"ID", "ID_REG", "ISPOLN", "ID_PODRAZDELEN", "DAT_POLUCH", "DAT_ACQUAINT"};
    dsIspoln_Doc = make("dsIspoln_Doc", "SELECT * FROM ISPOLN_DOC WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dsIspoln_Doc, "EXECUTE PROCEDURE ADD_ISPOLN_DOC(:ID_REG, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)",
           "EXECUTE PROCEDURE EDIT_ISPOLN_DOC(:ID, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)",
           "EXECUTE PROCEDURE DELETE_ISPOLN_DOC(:ID)");
    dsIspoln_Doc->setGenerator("GEN_ISPOLN_DOC_ID");
    dsIspoln_Doc->setMaster(dsRegistr, "ID", "ID", "ID_REG");
    declare(dsIspoln_Doc, executorColumns, {{"ISPOLN", "Код исполнителя"}});
    lookup(dsIspoln_Doc, "Fam", dsSp_Ispoln, "ISPOLN", "FIO", "Исполнитель");
    lookup(dsIspoln_Doc, "Podrazdelen", dSp_Podrazdelen, "ID_PODRAZDELEN", "NAIM", "Подразделение", 80);

    dAcquaint_Doc = make("dAcquaint_Doc", "SELECT * FROM ACQUAINT_DOC WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dAcquaint_Doc, "EXECUTE PROCEDURE ADD_ACQUAINT_DOC(:ID_REG, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)",
           "EXECUTE PROCEDURE EDIT_ACQUAINT_DOC(:ID, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)",
           "EXECUTE PROCEDURE DELETE_ACQUAINT_DOC(:ID)");
    dAcquaint_Doc->setGenerator("GEN_ACQUAINT_DOC_ID");
    dAcquaint_Doc->setMaster(dsRegistr, "ID", "ID", "ID_REG");
    declare(dAcquaint_Doc, executorColumns, {{"ISPOLN", "Код сотрудника"}, {"DAT_POLUCH", "Дата передачи"}});
    lookup(dAcquaint_Doc, "Fam", dsSp_Ispoln, "ISPOLN", "FIO", "Сотрудник");
    lookup(dAcquaint_Doc, "Podrazdelen", dSp_Podrazdelen, "ID_PODRAZDELEN", "NAIM", "Подразделение", 80);

    dIsxod_dop_Adress = make("dIsxod_dop_Adress", "SELECT * FROM ISXOD_DOP_ADRESS WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dIsxod_dop_Adress, "EXECUTE PROCEDURE ADD_ISXOD_DOP_ADRESS(:ID_REG, :ADRESAT)",
           "EXECUTE PROCEDURE EDIT_ISXOD_DOP_ADRESS(:ID, :ID_REG, :ADRESAT)",
           "EXECUTE PROCEDURE DELETE_ISXOD_DOP_ADRESS(:ID)");
    dIsxod_dop_Adress->setGenerator("GEN_ISXOD_DOP_ADRESS_ID");
    dIsxod_dop_Adress->setFetchAll(false);
    dIsxod_dop_Adress->setMaster(dsRegistr, "ID", "ID", "ID_REG");
    declare(dIsxod_dop_Adress, {"ID", "ID_REG", "ADRESAT"}, {{"ADRESAT", "Дополнительный адресат"}});

    // ADD_KONTROL's removal date is never given by the client: no field feeds it.
    dKontrol = make("dKontrol", "SELECT * FROM KONTROL WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dKontrol, "EXECUTE PROCEDURE ADD_KONTROL(:ID_REG, :DAT_KONTROL, :DAT_SN_KONTR)", {},
           "EXECUTE PROCEDURE DELETE_KONTROL(:ID)");
    dKontrol->setGenerator("GEN_KONTROL_ID");
    dKontrol->setAllowedChanges(true, false, true);
    dKontrol->setMaster(dsRegistr, "ID", "ID", "ID_REG");
    declare(dKontrol, {"ID", "ID_REG", "DAT_KONTROL", "DAT_SN_KONTROL", "N_NMK", "XOD_ISPOLN", "SVAZ_DOC"});

    dFile_Doc = make("dFile_Doc", "SELECT * FROM FILE_DOC WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dFile_Doc, "EXECUTE PROCEDURE ADD_FILE_DOC(:ID_REG, :ICONFILE, :NAME, :FILE)", {},
           "EXECUTE PROCEDURE DELETE_FILE_DOC(:ID)");
    dFile_Doc->setGenerator("GEN_FILE_DOC_ID");
    dFile_Doc->setMaster(dsRegistr, "ID", "ID", "ID_REG");
    declare(dFile_Doc, {"ID", "ID_REG", "ICONFILE", "NAME", "FILE", "COPY_TEXT"},
            {{"NAME", "Имя файла"}, {"COPY_TEXT", "Текст копии"}});

    // Stamps: the master's key arrives as MAS_ID; a changed quantity rewrites the row
    // under the document the list now shows.
    dsMark = make("dsMark", "SELECT * FROM MARK WHERE ID_REG = :MAS_ID ORDER BY ID + 0");
    writes(dsMark, "EXECUTE PROCEDURE ADD_MARK(:ID_REG, :ID_MARK, :SUMM, :KOL)",
           "UPDATE MARK SET ID_REG = :MAS_ID, ID_MARK = :ID_MARK, SUMM = :SUMM, KOL = :KOL WHERE ID = :OLD_ID",
           "DELETE FROM MARK WHERE ID = :OLD_ID");
    dsMark->setGenerator("GEN_MARK_ID", GenWhen::BeforePost);
    dsMark->setMaster(dsRegistr, "ID", "MAS_ID", "ID_REG");
    declare(dsMark, {"ID", "ID_REG", "ID_MARK", "SUMM", "KOL"});
    lookup(dsMark, "Naim_Mark", dsSp_Mark, "ID_MARK", "NAIM", "Наименование марки");

    // Details of the incoming row: their key is VXOD.ID, not the document's.
    dMove_Vxod = make("dMove_Vxod", "SELECT * FROM MOVE_VXOD WHERE ID_VXOD = :ID ORDER BY ID + 0");
    writes(dMove_Vxod, "EXECUTE PROCEDURE ADD_MOVE_VXOD(:ID_VXOD, :ID_ST_DOC, :ID_SP_ISPOLN, :DAT_PER)", {},
           "EXECUTE PROCEDURE DELETE_MOVE_VXOD(:ID)");
    dMove_Vxod->setGenerator("GEN_MOVE_VXOD_ID");
    dMove_Vxod->setAllowedChanges(true, false, true);
    dMove_Vxod->setMaster(dsVxod, "ID", "ID", "ID_VXOD");
    declare(dMove_Vxod, {"ID", "ID_VXOD", "ID_ST_DOC", "ID_SP_ISPOLN", "DAT_PER"}, {{"DAT_PER", "Дата события"}});
    lookup(dMove_Vxod, "NAIM", dsSp_St_Doc, "ID_ST_DOC", "NAIM", "Состояние документа", 40);
    lookup(dMove_Vxod, "FAM", dsSp_Ispoln, "ID_SP_ISPOLN", "FIO", "Сотрудник");

    // The author goes in as ID_ISPOLN, which the history view shows only by name.
    dResolucy_History = make("dResolucy_History",
                             "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_RESOLUCY_HISTORY WHERE ID_VXOD = :ID ORDER BY ID + 0");
    writes(dResolucy_History,
           "EXECUTE PROCEDURE ADD_RESOLUCY_HISTORY(:ID_VXOD, :ID_ISPOLN, :NAIM, :DAT_RESOLUCY)",
           "EXECUTE PROCEDURE EDIT_RESOLUCY_HISTORY(:ID, :ID_ISPOLN, :NAIM, :DAT_RESOLUCY)",
           "EXECUTE PROCEDURE DELETE_RESOLUCY_HISTORY(:ID)");
    dResolucy_History->setFetchAll(false);
    dResolucy_History->setCaseInsensitiveFilters(true);
    dResolucy_History->setMaster(dsVxod, "ID", "ID", "ID_VXOD");
    declare(dResolucy_History, {"ID", "ID_VXOD", "FAM", "DAT_RESOLUCY", "NAIM"},
            {{"FAM", "Автор резолюции"}, {"NAIM", "Текст резолюции"}});

    // For the reports only: who removed the document from control, "name(department)".
    dGet_Ispoln_Doc = make("dGet_Ispoln_Doc",
                           "SELECT FIRST 1 i.FIO || '(' || COALESCE(i.NAIM_PODRAZDELEN, '') || ')' AS CONCATENATION "
                           "FROM MOVE_VXOD m JOIN VIEW_SP_ISPOLN i ON i.ID = m.ID_SP_ISPOLN "
                           "WHERE m.ID_VXOD = :ID AND m.ID_ST_DOC = 4 ORDER BY m.ID DESC");
    dGet_Ispoln_Doc->setAllowedChanges(false, false, false);
    dGet_Ispoln_Doc->setMaster(dsVxod);
    declare(dGet_Ispoln_Doc, {"CONCATENATION"}, {{"CONCATENATION", "Снял с контроля"}});

    // Only the incoming and outgoing rows commit after each post; the other details
    // leave their change in updateTransaction for the window's unit of work to commit.
    for (Dataset *ds : {dsRegistr, dsIspoln_Doc, dAcquaint_Doc, dIsxod_dop_Adress, dKontrol, dFile_Doc, dsMark,
                        dMove_Vxod, dResolucy_History})
        ds->setAutoCommit(false);
    dsSpisok_all_post->setCaseInsensitiveFilters(true);
    dsSpisok_all_post->setFetchAll(false);
}

} // namespace kv::data

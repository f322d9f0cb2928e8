// Lists and journals: read-only, newest first, limited to Cnt_Grid rows, except the
// control list, which holds every open control and is opened when first needed. Their navigators replace these
// statements by their own; what is here is what a list shows before that.
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

void DataCatalogue::createLists()
{
    dsSpisok_Vxod_Post = make("dsSpisok_Vxod_Post", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_VXOD_POST ORDER BY ID DESC");
    declare(dsSpisok_Vxod_Post,
            {"ID", "NDOC", "DAT_DOC", "KOL_LST", "KOL_LST_PRIL", "ID_ISPOLN", "ISPOLN", "DAT_POL", "ID_VID_DOC",
             "VID_DOC", "ID_VID_POST", "VID_POST", "N_ISX", "DAT_ISX", "SODERG", "NAIM_ADRESAT", "ADRESAT", "PRIM",
             "ID_ISPOLN_DOC", "ISPOLN_DOC", "ID_PODRAZDELEN", "PODRAZDELEN", "DAT_ISPOLN", "DAT_SN_KONTR",
             "XOD_ISPOLN", "N_NMK", "SVAZ_DOC"},
            {{"ISPOLN", "Автор резолюции"}, {"ISPOLN_DOC", "Ответственный исполнитель"}});

    dsSpisok_Isxod_Post =
        make("dsSpisok_Isxod_Post", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_ISXOD_POST ORDER BY ID DESC");
    declare(dsSpisok_Isxod_Post,
            {"ID", "NDOC", "NDOC_DOP", "DAT_DOC", "ID_ISPOLN1", "ISPOLN1", "ID_ISPOLN2", "ISPOLN2", "ID_VID_POST",
             "VID_POST", "ID_VID_DOC", "VID_DOC", "SODERG", "NAIM_ADRESAT", "ADRESAT", "VID_ADRESAT", "KOL_LST",
             "KOL_LST_PRIL", "REG_NOM_BLANK", "PRIM", "CENA_KONV", "CENA_MRK", "CENA_KART_UVED", "ID_MARK",
             "NAIM_MARK", "SUMM_MARK", "COUNT_MARK"});

    dSpisok_Vxod_Post2 =
        make("dSpisok_Vxod_Post2", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_VXOD_POST2 ORDER BY ID DESC, ID_MOVE");
    declare(dSpisok_Vxod_Post2,
            {"ID", "ID_MOVE", "NDOC", "DAT_DOC", "ID_VID_DOC", "VID_DOC", "ID_VID_POST", "VID_POST", "N_ISX",
             "DAT_ISX", "ID_ISPOLN1", "ISPOLN", "DAT_POL", "DAT_ISPOLN", "DAT_SOBYT", "ID_ISPOLN2", "ISPOLN_DOC",
             "ID_ST_DOC", "ST_DOC", "N_NMK", "XOD_ISPOLN", "SVAZ_DOC", "SODERG", "NAIM_ADRESAT", "ADRESAT",
             "KOL_LST", "KOL_LST_PRIL", "PRIM"},
            {{"ISPOLN", "Автор резолюции"}, {"ID_ISPOLN1", "Код автора резолюции"}, {"ISPOLN_DOC", "Сотрудник"}});

    dSpisok_Vxod_Post3 = make("dSpisok_Vxod_Post3", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_VXOD_POST3 ORDER BY ID DESC");
    declare(dSpisok_Vxod_Post3,
            {"ID", "NDOC", "DAT_DOC", "KOL_LST", "KOL_LST_PRIL", "ISPOLN", "DAT_POL", "VID_DOC", "VID_POST", "N_ISX",
             "DAT_ISX", "SODERG", "ADRESAT", "PRIM", "DAT_ISPOLN", "DAT_SN_KONTR", "XOD_ISPOLN", "N_NMK", "SVAZ_DOC"},
            {{"ISPOLN", "Автор резолюции"}});

    dSpisok_Kontrol_All =
        make("dSpisok_Kontrol_All", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_KONTROL_ALL ORDER BY ID DESC, DAT_ISPOLN");
    declare(dSpisok_Kontrol_All,
            {"VID_KONTROL", "PRIZN_ISP", "ID", "NDOC", "DAT_DOC", "ID_VID_DOC", "VID_DOC", "ID_VID_POST", "VID_POST",
             "ID_ISPOLN", "FAM", "DAT_ISPOLN", "DAT_SN_KONTROL", "SODERG", "NAIM_ADRESAT", "ADRESAT", "ID_SN_KONTR"},
            {{"FAM", "Ответственный"}, {"DAT_SN_KONTROL", "Дата снятия с контроля"}});

    dSpisok_Korresp_File =
        make("dSpisok_Korresp_File", "SELECT FIRST (:Cnt_Grid) * FROM SPISOK_KORRESP_FILE ORDER BY ID DESC");
    declare(dSpisok_Korresp_File, {"ID", "ID_REG", "HARDOC", "ICON_FILE", "FILE_NAME", "CONTENTS_FILE", "COPY_TEXT"},
            {{"COPY_TEXT", "Текст копии"}});

    // The journal of changes, read by the administrator only.
    dAudit_Log = make("dAudit_Log", "SELECT FIRST (:Cnt_Grid) * FROM AUDIT_LOG ORDER BY ID DESC");
    declare(dAudit_Log,
            {"ID", "DT", "USER_NAME", "ROLE_NAME", "WORKSTATION", "TABLE_NAME", "ROW_ID", "ID_REG", "OPERATION",
             "CHANGES"},
            {{"ID", "Код записи"}, {"DT", "Время изменения"}, {"USER_NAME", "Пользователь"}, {"ROLE_NAME", "Роль"},
             {"WORKSTATION", "Рабочее место"}, {"TABLE_NAME", "Таблица"}, {"ROW_ID", "Код строки"},
             {"ID_REG", "ID документа"}, {"OPERATION", "Действие"}, {"CHANGES", "Изменения"}});

    // Journals: selectable procedures of one parameter, rows already newest first.
    dJurnal_Vxod = make("dJurnal_Vxod", "SELECT FIRST (:Cnt_Grid) * FROM GET_JURNAL_VXOD(:ISPOLN)");
    declare(dJurnal_Vxod,
            {"ACQUAINT", "PR_KONTROL", "ID", "NDOC", "DAT_DOC", "ID_VID_DOC", "VID_DOC", "ID_VID_POST", "VID_POST",
             "N_ISX", "DAT_ISX", "ID_ISPOLN", "AUTOR_RESOL", "DAT_ISPOLN", "DAT_SN_KONTR", "SODERG", "NAIM_ADRESAT",
             "ADRESAT", "PRIM"});

    dJurnal_Isxod = make("dJurnal_Isxod", "SELECT FIRST (:Cnt_Grid) * FROM GET_JURNAL_ISXOD(:ISPOLN)");
    declare(dJurnal_Isxod,
            {"PR_UTVERGDEN", "ID", "NDOC", "DAT_DOC", "ID_VID_DOC", "VID_DOC", "ID_VID_POST", "VID_POST", "ID_ISPOLN1",
             "OTVETSTV", "ID_ISPOLN2", "ISPOLN_DOC", "NAIM_ADRESAT", "ADRESAT", "SODERG"},
            {{"ISPOLN_DOC", "Автор документа"}});

    dJurnal_Aqcuaint =
        make("dJurnal_Aqcuaint", "SELECT FIRST (:Cnt_Grid) * FROM GET_JURNAL_AQCUAINT(:P_AQCUAINT_TIME)");
    declare(dJurnal_Aqcuaint,
            {"ACQUAINT", "PR_KONTROL", "ID", "NDOC", "DAT_DOC", "ID_VID_DOC", "VID_DOC", "ID_VID_POST", "VID_POST",
             "N_ISX", "DAT_ISX", "ID_ISPOLN", "FAM", "DAT_AQCUAINT", "DAT_ISPOLN", "DAT_SN_KONTR", "SODERG",
             "NAIM_ADRESAT", "ADRESAT", "PRIM"},
            {{"FAM", "Сотрудник"}});

    // Documents under control: one row per open control date, every row, with the
    // deadline state against the control window's reference date.
    dsSPISOK_KONTR_ISPOLN =
        make("dsSPISOK_KONTR_ISPOLN", "SELECT A.ID, A.NDOC, A.DAT_DOC, A.SODERG, A.ADRESAT, A.PRIM, A.ID_VXOD, A.N_ISX, "
                                      "A.DAT_ISX, A.ID_ISPOLN, A.FAM, A.DAT_POL, A.DAT_ISPOLN, A.PRIZN_ISP, "
                                      "A.VID_KONTROL FROM SPISOK_KONTR_ISPOLN A ORDER BY A.DAT_ISPOLN, A.ID");
    declare(dsSPISOK_KONTR_ISPOLN,
            {"ID", "NDOC", "DAT_DOC", "SODERG", "ADRESAT", "PRIM", "ID_VXOD", "N_ISX", "DAT_ISX", "ID_ISPOLN", "FAM",
             "DAT_POL", "DAT_ISPOLN", "PRIZN_ISP", "VID_KONTROL"},
            {{"FAM", "Ответственный"}});
    // The deadline compared with the reference date; a null reference date lies
    // before every deadline, so until the window sets one every row is "later".
    auto deadline = [this](const Dataset &ds, int row) -> int {
        const QDate d = ds.storedValue(row, ds.fieldIndex(QStringLiteral("DAT_ISPOLN"))).toDate();
        if (!d.isValid())
            return 2; // no deadline: nothing to say
        if (!CurrDateKontr.isValid() || d > CurrDateKontr)
            return 1;
        return d == CurrDateKontr ? 0 : -1;
    };
    dsSPISOK_KONTR_ISPOLN
        ->addCalcField("Srok", FieldType::ftString, 12,
                       [deadline](const Dataset &ds, int row) -> QVariant {
                           switch (deadline(ds, row)) {
                           case -1: return QStringLiteral("Просрочен");
                           case 0: return QStringLiteral("Сегодня");
                           case 1: return QStringLiteral("Не наступил");
                           default: return QString();
                           }
                       })
        .displayLabel = QStringLiteral("Срок");
    dsSPISOK_KONTR_ISPOLN
        ->addCalcField("srok_sokr", FieldType::ftString, 2,
                       [deadline](const Dataset &ds, int row) -> QVariant {
                           switch (deadline(ds, row)) {
                           case -1: return QStringLiteral("П");
                           case 0: return QStringLiteral("С");
                           case 1: return QStringLiteral("Н");
                           default: return QString();
                           }
                       })
        .displayLabel = QStringLiteral("Срок");
    dsSPISOK_KONTR_ISPOLN
        ->addCalcField("naim_kontrol", FieldType::ftString, 2,
                       [](const Dataset &ds, int row) -> QVariant {
                           const QVariant v = ds.storedValue(row, ds.fieldIndex(QStringLiteral("VID_KONTROL")));
                           if (v.isNull() || !v.isValid())
                               return QString();
                           switch (v.toInt()) {
                           case 0: return QStringLiteral("О");
                           case 1: return QStringLiteral("Д");
                           default: return QString();
                           }
                       })
        .displayLabel = QStringLiteral("Вид контроля");

    // Executors of the control row's document; the lists that add and remove them
    // use the executor procedures.
    dsIspoln_Doc_kontr = make("dsIspoln_Doc_kontr", "SELECT * FROM ISPOLN_DOC WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dsIspoln_Doc_kontr, "EXECUTE PROCEDURE ADD_ISPOLN_DOC(:ID_REG, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)", {},
           "EXECUTE PROCEDURE DELETE_ISPOLN_DOC(:ID)");
    dsIspoln_Doc_kontr->setAllowedChanges(true, false, true);
    dsIspoln_Doc_kontr->setAutoCommit(false);
    dsIspoln_Doc_kontr->setMaster(dsSPISOK_KONTR_ISPOLN, "ID", "ID", "ID_REG");
    declare(dsIspoln_Doc_kontr, {"ID", "ID_REG", "ISPOLN", "ID_PODRAZDELEN", "DAT_POLUCH", "DAT_ACQUAINT"},
            {{"ISPOLN", "Код исполнителя"}});
    lookup(dsIspoln_Doc_kontr, "Fam", dsSp_Ispoln, "ISPOLN", "FIO", "Исполнитель");

    for (Dataset *ds : {dsSpisok_Vxod_Post, dsSpisok_Isxod_Post, dSpisok_Vxod_Post2, dSpisok_Vxod_Post3,
                        dSpisok_Kontrol_All, dSpisok_Korresp_File, dJurnal_Vxod, dJurnal_Isxod, dJurnal_Aqcuaint,
                        dsSPISOK_KONTR_ISPOLN, dsIspoln_Doc_kontr})
        ds->setCaseInsensitiveFilters(true);
    // Lists show their first rows at once and read on as they are scrolled.
    for (Dataset *ds : {dsSpisok_Vxod_Post, dsSpisok_Isxod_Post, dSpisok_Vxod_Post2, dSpisok_Vxod_Post3,
                        dSpisok_Kontrol_All, dSpisok_Korresp_File, dJurnal_Vxod, dJurnal_Isxod, dJurnal_Aqcuaint,
                        dsSPISOK_KONTR_ISPOLN, dAudit_Log})
        ds->setFetchAll(false);
}

} // namespace kv::data

// Printing: the registration card of one document and the registers of incoming
// and outgoing documents with their executors and further addressees. The register
// window rebuilds the register statements for its dates; these read every row.
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

void DataCatalogue::createPrinting()
{
    const QStringList cardColumns{"ID", "NDOC", "DAT_DOC", "KOL_LST", "KOL_LST_PRIL", "ID_ISPOLN", "ISPOLN",
                                  "DAT_POL", "ID_VID_DOC", "VID_DOC", "ID_VID_POST", "VID_POST", "N_ISX", "DAT_ISX",
                                  "SODERG", "NAIM_ADRESAT", "ADRESAT", "PRIM", "ID_ISPOLN_DOC", "ISPOLN_DOC",
                                  "ID_PODRAZDELEN", "PODRAZDELEN", "DAT_ISPOLN", "DAT_SN_KONTR", "XOD_ISPOLN", "N_NMK",
                                  "SVAZ_DOC"};
    dReg_Card = make("dReg_Card", "SELECT FIRST 1 " + cardColumns.join(", ") + " FROM SPISOK_VXOD_POST WHERE ID = :P_ID");
    dReg_Card->setAllowedChanges(false, false, false);
    declare(dReg_Card, cardColumns, {{"ISPOLN", "Автор резолюции"}, {"ISPOLN_DOC", "Ответственный исполнитель"}});
    // Keys the templates have no use for.
    for (const char *hidden : {"ID_ISPOLN", "ID_VID_DOC", "ID_VID_POST", "NAIM_ADRESAT", "ID_ISPOLN_DOC", "ID_PODRAZDELEN"})
        dReg_Card->fieldDef(QLatin1String(hidden)).visible = false;

    dsPrint_Vxod = make("dsPrint_Vxod", "SELECT ID, NDOC, DAT_DOC, ADRESAT, SODERG, N_ISX, DAT_ISX, DAT_POL, DAT_ISPOLN, "
                                        "DAT_SN_KONTR, FAM, P_PRN FROM PRINT_VXOD ORDER BY ID");
    declare(dsPrint_Vxod,
            {"ID", "NDOC", "DAT_DOC", "ADRESAT", "SODERG", "N_ISX", "DAT_ISX", "DAT_POL", "DAT_ISPOLN", "DAT_SN_KONTR",
             "FAM", "P_PRN"},
            {{"NDOC", "Рег. номер"},
             {"DAT_DOC", "Дата рег-ции"},
             {"ADRESAT", "Откуда поступил документ"},
             {"SODERG", "Краткое содержание документа"},
             {"N_ISX", "Исх. номер"},
             {"DAT_ISX", "Дата создания"},
             {"DAT_POL", "Дата получения"},
             {"DAT_ISPOLN", "Дата контроля"},
             {"DAT_SN_KONTR", "Дата снятия с контроля"},
             {"FAM", "Фам. ответственного"},
             {"P_PRN", "Признак печати"}});

    dsPrint_Isxod = make("dsPrint_Isxod", "SELECT ID, NDOC, DAT_DOC, ADRESAT, SODERG, FAM, ISPOLN, REG_NOM_BLANK, "
                                          "CENA_KONV, CENA_KART_UVED, CENA_MRK, P_PRN FROM PRINT_ISXOD ORDER BY ID");
    declare(dsPrint_Isxod,
            {"ID", "NDOC", "DAT_DOC", "ADRESAT", "SODERG", "FAM", "ISPOLN", "REG_NOM_BLANK", "CENA_KONV",
             "CENA_KART_UVED", "CENA_MRK", "P_PRN"},
            {{"NDOC", "Рег. номер"},
             {"DAT_DOC", "Дата рег-ции"},
             {"ADRESAT", "Куда отправлен документ"},
             {"SODERG", "Краткое содержание документа"},
             {"FAM", "Автор резолюции"},
             {"ISPOLN", "Исполнитель"},
             {"CENA_KONV", "Цена конверта"},
             {"CENA_KART_UVED", "Цена карточки увед."},
             {"CENA_MRK", "Цена марок"},
             {"P_PRN", "Признак печати"}});

    dsIspoln_Doc_print = make("dsIspoln_Doc_print", "SELECT * FROM ISPOLN_DOC WHERE ID_REG = :ID ORDER BY ID + 0");
    writes(dsIspoln_Doc_print, "EXECUTE PROCEDURE ADD_ISPOLN_DOC(:ID_REG, :ISPOLN, :ID_PODRAZDELEN, :DAT_POLUCH)", {},
           "EXECUTE PROCEDURE DELETE_ISPOLN_DOC(:ID)");
    dsIspoln_Doc_print->setAllowedChanges(true, false, true);
    dsIspoln_Doc_print->setAutoCommit(false);
    dsIspoln_Doc_print->setFetchAll(false);
    dsIspoln_Doc_print->setMaster(dsPrint_Vxod, "ID", "ID", "ID_REG");
    declare(dsIspoln_Doc_print, {"ID", "ID_REG", "ISPOLN", "ID_PODRAZDELEN", "DAT_POLUCH", "DAT_ACQUAINT"},
            {{"ISPOLN", "Код исполнителя"}});
    lookup(dsIspoln_Doc_print, "Fam", dsSp_Ispoln, "ISPOLN", "FIO", "Исполнитель");

    dIsxod_dop_Adress_Print =
        make("dIsxod_dop_Adress_Print", "SELECT * FROM ISXOD_DOP_ADRESS WHERE ID_REG = :ID ORDER BY ID + 0");
    dIsxod_dop_Adress_Print->setFetchAll(false);
    dIsxod_dop_Adress_Print->setMaster(dsPrint_Isxod);
    declare(dIsxod_dop_Adress_Print, {"ID", "ID_REG", "ADRESAT"}, {{"ADRESAT", "Дополнительный адресат"}});
}

} // namespace kv::data

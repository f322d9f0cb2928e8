// Single-row queries and stored-procedure wrappers. Reads and the procedures that
// only read run on readTransaction; the ones that change data on updateTransaction.
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

void DataCatalogue::createQueries()
{
    using On = Query::On;

    qFind_Id_Vxod = query("qFind_Id_Vxod", "SELECT ID FROM VXOD WHERE ID_REG = :P_ID_REG");
    qFind_NDOC_DAT_DOC = query("qFind_NDOC_DAT_DOC", "SELECT NDOC, DAT_DOC FROM REGISTR WHERE ID = :P_ID");
    // Earlier registrations of the same sender's number and date, oldest first.
    qFind_N_ISX_DAT_ISX = query("qFind_N_ISX_DAT_ISX",
                                "SELECT ID_REG FROM VXOD WHERE N_ISX = :P_N_ISX AND DAT_ISX = :P_DAT_ISX ORDER BY ID_REG");
    qFind_Nom_Nomenklature = query("qFind_Nom_Nomenklature", "SELECT NAIM FROM SPISOK_NOMENKLATURE WHERE ID = :P_ID");
    qFind_Nom_Structure = query("qFind_Nom_Structure", "SELECT NAIM FROM SPISOK_STRUCTURA WHERE ID = :P_ID");
    qFind_id_item_structure = query("qFind_id_item_structure", "SELECT ID_ITEM FROM STRUCTURA WHERE ID = :P_ID");
    // The responsible executor is the document's executor row with the lowest key.
    qOtvetstv_Ispoln = query("qOtvetstv_Ispoln",
                             "SELECT i.FIO, i.NAIM_PODRAZDELEN FROM ISPOLN_DOC d "
                             "JOIN VIEW_SP_ISPOLN i ON i.ID = d.ISPOLN "
                             "WHERE d.ID = (SELECT MIN(d2.ID) FROM ISPOLN_DOC d2 WHERE d2.ID_REG = :ID)");
    // Who removed the incoming record (VXOD.ID) from control, and his department: its newest
    // movement of state 4.
    qIspoln_Sn_Kontr = query("qIspoln_Sn_Kontr",
                             "SELECT FIRST 1 i.FIO, i.NAIM_PODRAZDELEN FROM MOVE_VXOD m "
                             "LEFT JOIN VIEW_SP_ISPOLN i ON i.ID = m.ID_SP_ISPOLN "
                             "WHERE m.ID_VXOD = :ID AND m.ID_ST_DOC = 4 ORDER BY m.ID DESC");
    qGet_Id_Kontrol = query("qGet_Id_Kontrol",
                            "SELECT FIRST 1 ID FROM KONTROL WHERE ID_REG = :P_ID AND DAT_KONTROL = :P_DAT_KONTROL "
                            "AND DAT_SN_KONTROL IS NULL ORDER BY ID");
    qGet_Kontrol_Date_Ispoln =
        query("qGet_Kontrol_Date_Ispoln", "SELECT DAT_KONTROL, DAT_SN_KONTROL FROM KONTROL WHERE ID = :P_ID");
    qGet_Vxod_Date_Ispoln = query("qGet_Vxod_Date_Ispoln", "SELECT DAT_ISPOLN, DAT_SN_KONTR FROM VXOD WHERE ID_REG = :P_ID");
    qGet_Id_Sn_Kontrol_Vid_Kontrol = query("qGet_Id_Sn_Kontrol_Vid_Kontrol",
                                           "SELECT VID_KONTROL_VXOD, ID_SN_KONTROL FROM ISXOD WHERE ID_REG = :P_ID");

    // The notification counts; P_USER_NAME is the employee's key as text.
    qGet_Info_New_Doc = query("qGet_Info_New_Doc", "SELECT P_COUNT_NEW_DOC FROM GET_NEW_DOC_USER(:P_USER_NAME)");
    qGET_DOC_FOR_UTVERGDEN_RESOL = query("qGET_DOC_FOR_UTVERGDEN_RESOL",
                                         "SELECT P_COUNT_DOC_FOR_UTVERGDEN FROM GET_DOC_FOR_UTVERGDEN_RESOL(:P_USER_NAME)");
    qGet_Info_Doc_Kontrol =
        query("qGet_Info_Doc_Kontrol", "SELECT P_COUNT_DOC_KONTROL FROM GET_INFO_DOC_KONTROL(:P_USER_NAME)");

    // Counters: generators, read on the read transaction.
    spCURENT_REGNOM_ISXOD = query("spCURENT_REGNOM_ISXOD", "EXECUTE PROCEDURE CURENT_REGNOM_ISXOD");
    spCURENT_NDOC_VXOD = query("spCURENT_NDOC_VXOD", "EXECUTE PROCEDURE CURENT_NDOC_VXOD");
    spCURENT_NDOC_ISXOD = query("spCURENT_NDOC_ISXOD", "EXECUTE PROCEDURE CURENT_NDOC_ISXOD");
    spWHEN_SN_KONTR = query("spWHEN_SN_KONTR", "EXECUTE PROCEDURE WHEN_SN_KONTR(:P_ID_DOC)");
    spGET_USER_ISPOLN = query("spGET_USER_ISPOLN", "EXECUTE PROCEDURE GET_USER_ISPOLN(:P_USER_NAME)");
    spGet_Acquaint_Doc = query("spGet_Acquaint_Doc", "EXECUTE PROCEDURE GET_ACQUAINT_DOC(:P_ID_REG, :P_ID_ISPOLN)");
    spGet_Utvergden_Isxod =
        query("spGet_Utvergden_Isxod", "EXECUTE PROCEDURE GET_UTVERGDEN_ISXOD(:P_ID_REG, :P_ID_ISPOLN)");

    spCURENT_REGNOM_VXOD = query("spCURENT_REGNOM_VXOD", "EXECUTE PROCEDURE CURENT_REGNOM_VXOD", On::Update);
    // Setting a counter is a change: a unit of work of its own, its errors reach the caller.
    spEDIT_CURENT_NDOC_VXOD =
        query("spEDIT_CURENT_NDOC_VXOD", "EXECUTE PROCEDURE EDIT_CURENT_NDOC_VXOD(:P_CUR_REG_NOM)", On::Update);
    spEDIT_CURENT_NDOC_ISXOD =
        query("spEDIT_CURENT_NDOC_ISXOD", "EXECUTE PROCEDURE EDIT_CURENT_NDOC_ISXOD(:P_CUR_REG_NOM)", On::Update);
    spEDIT_REG_P_PRN = query("spEDIT_REG_P_PRN", "EXECUTE PROCEDURE EDIT_REG_P_PRN(:P_ID)", On::Update);
    spUN_SN_KONTROL = query("spUN_SN_KONTROL", "EXECUTE PROCEDURE UN_SN_KONTROL(:P_ID)", On::Update);
    spUN_SN_DOP_KONTROL =
        query("spUN_SN_DOP_KONTROL", "EXECUTE PROCEDURE UN_SN_DOP_KONTROL(:P_ID, :P_DAT_KONTROL)", On::Update);
    spSet_User_Ispoln = query("spSet_User_Ispoln", "EXECUTE PROCEDURE SET_USER_ISPOLN(:P_ID, :P_USER_NAME)", On::Update);
    spSet_Acquaint_Doc =
        query("spSet_Acquaint_Doc", "EXECUTE PROCEDURE SET_ACQUAINT_DOC(:P_ID_REG, :P_ID_ISPOLN)", On::Update);
    spSet_Utvergden_Isxod =
        query("spSet_Utvergden_Isxod", "EXECUTE PROCEDURE SET_UTVERGDEN_ISXOD(:P_ID_REG, :P_PR_UTV)", On::Update);
    spReg_isxod_doc = query("spReg_isxod_doc", "EXECUTE PROCEDURE REG_ISXOD_DOC(:P_ID_REG, :P_PR_UTV)", On::Update);
}

} // namespace kv::data

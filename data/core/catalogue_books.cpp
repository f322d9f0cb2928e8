// Reference books: document and correspondence kinds, positions, employees with
// their history and register starts, addressees, departments, the nomenclature,
// the organisation structure, standard resolutions, stamps and movement states.
// Books are read in name order: windows walk them to fill drop-down lists.
// Every change of a book goes through its procedures, which check the caller and keep
// rows that are in use; no role writes a book's table itself.
#include "data_catalogue.h"
#include "data_module.h"

namespace kv::data {

using GenWhen = Dataset::GeneratorWhen;

void DataCatalogue::createBooks()
{
    dSp_Podrazdelen = make("dSp_Podrazdelen", "SELECT * FROM SP_PODRAZDELEN ORDER BY NAIM");
    writes(dSp_Podrazdelen, "EXECUTE PROCEDURE ADD_PODRAZDELEN(:NAIM)",
           "EXECUTE PROCEDURE EDIT_PODRAZDELEN(:ID, :NAIM)", "EXECUTE PROCEDURE DELETE_PODRAZDELEN(:ID)",
           "SELECT * FROM SP_PODRAZDELEN WHERE ID = :ID");
    dSp_Podrazdelen->setGenerator("GEN_SP_PODRAZDELEN_ID");
    declare(dSp_Podrazdelen, {"ID", "NAIM"}, {{"NAIM", "Наименование подразделения"}});

    dSp_Dolgnost = make("dSp_Dolgnost", "SELECT ID, NAIM FROM SP_DOLGNOST ORDER BY NAIM");
    writes(dSp_Dolgnost, "EXECUTE PROCEDURE add_sp_dolgnost(:NAIM)", "EXECUTE PROCEDURE Edit_sp_dolgnost(:ID, :NAIM)",
           "EXECUTE PROCEDURE Delete_sp_dolgnost(:ID)", "SELECT ID, NAIM FROM SP_DOLGNOST WHERE ID = :ID");
    dSp_Dolgnost->setGenerator("GEN_SP_DOLGNOST_ID");
    dSp_Dolgnost->setFetchAll(false);
    declare(dSp_Dolgnost, {"ID", "NAIM"}, {{"NAIM", "Наименование должности"}});

    dsVid_Doc = make("dsVid_Doc", "SELECT ID, NAIM FROM VID_DOC ORDER BY NAIM");
    writes(dsVid_Doc, "EXECUTE PROCEDURE ADD_VID_DOC(:NAIM)", "EXECUTE PROCEDURE EDIT_VID_DOC(:ID, :NAIM)",
           "EXECUTE PROCEDURE DELETE_VID_DOC(:OLD_ID)", "SELECT ID, NAIM FROM VID_DOC WHERE ID = :ID");
    dsVid_Doc->setGenerator("GEN_VID_DOC_ID");
    declare(dsVid_Doc, {"ID", "NAIM"}, {{"NAIM", "Вид документа"}});

    dsVid_post = make("dsVid_post", "SELECT ID, NAIM FROM VID_POST ORDER BY NAIM");
    writes(dsVid_post, "EXECUTE PROCEDURE ADD_VID_POST(:NAIM)", "EXECUTE PROCEDURE EDIT_VID_POST(:ID, :NAIM)",
           "EXECUTE PROCEDURE DELETE_VID_POST(:OLD_ID)", "SELECT ID, NAIM FROM VID_POST WHERE ID = :ID");
    dsVid_post->setGenerator("GEN_VID_POST_ID");
    dsVid_post->setFetchAll(false);
    declare(dsVid_post, {"ID", "NAIM"}, {{"NAIM", "Вид корреспонденции"}});

    // Employees: the columns the book shows and the user link, which the users window reads.
    const QString ispolnColumns = "ID, FAM, NAME, OTCH, FIO, D_ROGDEN, D_NACH, D_UVOLNEN, ID_DOLGNOST, NAIM_DOLGNOST, "
                                  "ID_PODRAZDELEN, NAIM_PODRAZDELEN, ID_COMPANY, NAIM_COMPANY, D_NAZNACH, D_SNAT, USER_NAME";
    dsSp_Ispoln = make("dsSp_Ispoln", "SELECT " + ispolnColumns + " FROM VIEW_SP_ISPOLN ORDER BY FAM");
    // The organisation goes in as ID_SP_ADRESAT, the name the procedures give it; the
    // book shows it as ID_COMPANY, so the editor sets that parameter itself.
    writes(dsSp_Ispoln,
           "EXECUTE PROCEDURE ADD_SP_ISPOLN(:FAM, :NAME, :OTCH, :D_ROGDEN, :ID_DOLGNOST, :ID_PODRAZDELEN, "
           ":ID_SP_ADRESAT, :D_NAZNACH, :D_SNAT, :D_NACH, :D_UVOLNEN)",
           "EXECUTE PROCEDURE EDIT_SP_ISPOLN(:ID, :FAM, :NAME, :OTCH, :D_ROGDEN, :ID_DOLGNOST, :ID_PODRAZDELEN, "
           ":ID_SP_ADRESAT, :D_NAZNACH, :D_SNAT, :D_NACH, :D_UVOLNEN)",
           "EXECUTE PROCEDURE DELETE_SP_ISPOLN(:OLD_ID)",
           "SELECT " + ispolnColumns + " FROM VIEW_SP_ISPOLN WHERE ID = :ID ORDER BY FAM");
    dsSp_Ispoln->setGenerator("GEN_SP_ISPOLN_ID", GenWhen::BeforePost);
    declare(dsSp_Ispoln, ispolnColumns.split(", "));

    dIspoln_Podr_History = make("dIspoln_Podr_History",
                                "SELECT ID, ID_ISPOLN, ID_PODRAZDELEN, ID_DOLGNOST, D_NACH, D_OKONCH "
                                "FROM ISPOLN_PODR_HISTORY WHERE ID_ISPOLN = :ID ORDER BY ID + 0");
    // History rows are written by the employee procedures; these calls exist for completeness.
    writes(dIspoln_Podr_History,
           "EXECUTE PROCEDURE ADD_ISPOLN_PODR_HISTORY(:ID_ISPOLN, :ID_PODRAZDELEN, :ID_DOLGNOST, :D_NACH, :D_OKONCH)",
           "EXECUTE PROCEDURE EDIT_ISPOLN_PODR_HISTORY(:ID, :ID_PODRAZDELEN, :ID_DOLGNOST, :D_NACH, :D_OKONCH)",
           "EXECUTE PROCEDURE DELETE_ISPOLN_PODR_HISTORY(:ID)");
    dIspoln_Podr_History->setGenerator("GEN_ISPOLN_PODR_HISTORY_ID");
    dIspoln_Podr_History->setFetchAll(false);
    dIspoln_Podr_History->setMaster(dsSp_Ispoln, "ID", "ID", "ID_ISPOLN");
    declare(dIspoln_Podr_History, {"ID", "ID_ISPOLN", "ID_PODRAZDELEN", "ID_DOLGNOST", "D_NACH", "D_OKONCH"});
    lookup(dIspoln_Podr_History, "Podrazdelen", dSp_Podrazdelen, "ID_PODRAZDELEN", "NAIM", "Подразделение");
    lookup(dIspoln_Podr_History, "Dolgnost", dSp_Dolgnost, "ID_DOLGNOST", "NAIM", "Должность");

    dsPrn_Poluch = make("dsPrn_Poluch", "SELECT ID, ID_ISPOLN, PN_PRN FROM PRN_POLUCH WHERE ID_ISPOLN = :ID ORDER BY ID + 0");
    writes(dsPrn_Poluch, "INSERT INTO PRN_POLUCH (ID, ID_ISPOLN, PN_PRN) VALUES (:ID, :ID_ISPOLN, :PN_PRN)",
           "UPDATE PRN_POLUCH SET ID_ISPOLN = :ID_ISPOLN, PN_PRN = :PN_PRN WHERE ID = :OLD_ID",
           "DELETE FROM PRN_POLUCH WHERE ID = :OLD_ID");
    dsPrn_Poluch->setGenerator("GEN_PRN_POLUCH_ID");
    dsPrn_Poluch->setMaster(dsSp_Ispoln, "ID", "ID", "ID_ISPOLN");
    declare(dsPrn_Poluch, {"ID", "ID_ISPOLN", "PN_PRN"});

    dsSp_Adresat = make("dsSp_Adresat", "SELECT ID, ADR, ADR_SMALL, ADRESS FROM SP_ADRESAT ORDER BY ADR");
    writes(dsSp_Adresat, "EXECUTE PROCEDURE ADD_SP_ADRESAT(:ADR, :ADRESS)",
           "EXECUTE PROCEDURE EDIT_SP_ADRESAT(:ID, :ADR, :ADRESS)", "EXECUTE PROCEDURE DELETE_SP_ADRESAT(:OLD_ID)",
           "SELECT ID, ADR, ADR_SMALL, ADRESS FROM SP_ADRESAT WHERE ID = :ID");
    // The book draws new row numbers from the generator of outgoing records; the key
    // of a new addressee is the one ADD_SP_ADRESAT gives.
    dsSp_Adresat->setGenerator("GEN_ISXOD_ID");
    declare(dsSp_Adresat, {"ID", "ADR", "ADR_SMALL", "ADRESS"});

    dSp_Nomenklature = make("dSp_Nomenklature",
                            "SELECT n.ID, n.ID_SP_PODRAZDELEN, "
                            "(SELECT FIRST 1 p.NAIM FROM SP_PODRAZDELEN p WHERE p.ID = n.ID_SP_PODRAZDELEN) AS NAIM, "
                            "n.NOM, n.D1, n.D2 FROM SP_NOMENKLATURE n ORDER BY n.NOM");
    writes(dSp_Nomenklature, "EXECUTE PROCEDURE add_sp_nomenklature(:ID_SP_PODRAZDELEN, :NOM, :D1, :D2)",
           "EXECUTE PROCEDURE edit_sp_nomenklature(:ID, :ID_SP_PODRAZDELEN, :NOM, :D1, :D2)",
           "EXECUTE PROCEDURE delete_sp_nomenklature(:ID)",
           "SELECT n.ID, n.ID_SP_PODRAZDELEN, "
           "(SELECT FIRST 1 p.NAIM FROM SP_PODRAZDELEN p WHERE p.ID = n.ID_SP_PODRAZDELEN) AS NAIM, "
           "n.NOM, n.D1, n.D2 FROM SP_NOMENKLATURE n WHERE n.ID = :ID");
    dSp_Nomenklature->setGenerator("GEN_SP_NOMENKLATURE_ID");
    dSp_Nomenklature->setFetchAll(false);
    declare(dSp_Nomenklature, {"ID", "ID_SP_PODRAZDELEN", "NAIM", "NOM", "D1", "D2"},
            {{"NAIM", "Наименование подразделения"}, {"NOM", "Номер подразделения"}});

    dSp_Delo = make("dSp_Delo",
                    "SELECT d.ID, d.ID_SP_NOMENKLATURE, "
                    "(SELECT FIRST 1 n.NOM FROM SP_NOMENKLATURE n WHERE n.ID = d.ID_SP_NOMENKLATURE) AS NAIM_NOMENKLATURE, "
                    "d.NOM, d.NAIM, d.D1, d.D2 FROM SP_DELO d ORDER BY d.NOM");
    writes(dSp_Delo, "EXECUTE PROCEDURE add_sp_delo(:ID_SP_NOMENKLATURE, :NOM, :NAIM, :D1, :D2)",
           "EXECUTE PROCEDURE edit_sp_delo(:ID, :ID_SP_NOMENKLATURE, :NOM, :NAIM, :D1, :D2)",
           "EXECUTE PROCEDURE delete_sp_delo(:ID)",
           "SELECT d.ID, d.ID_SP_NOMENKLATURE, "
           "(SELECT FIRST 1 n.NOM FROM SP_NOMENKLATURE n WHERE n.ID = d.ID_SP_NOMENKLATURE) AS NAIM_NOMENKLATURE, "
           "d.NOM, d.NAIM, d.D1, d.D2 FROM SP_DELO d WHERE d.ID = :ID");
    dSp_Delo->setGenerator("GEN_SP_DELO_ID");
    dSp_Delo->setFetchAll(false);
    declare(dSp_Delo, {"ID", "ID_SP_NOMENKLATURE", "NAIM_NOMENKLATURE", "NOM", "NAIM", "D1", "D2"},
            {{"NOM", "Номер дела"}, {"NAIM", "Наименование дела"}});

    // The two trees: the node columns the procedures need besides the view's (ID_ITEM,
    // STATE, IMAGE) are set by the tree windows as parameters of the dataset.
    dSpisok_Nomenklature = make("dSpisok_Nomenklature", "SELECT * FROM SPISOK_NOMENKLATURE ORDER BY ID");
    writes(dSpisok_Nomenklature, "EXECUTE PROCEDURE ADD_NOMENKLATURE(:ID_PARENT, :ID_ITEM, :STATE, :IMAGE)",
           "EXECUTE PROCEDURE EDIT_NOMENKLATURE(:ID, :ID_PARENT, :ID_ITEM, :IMAGE)",
           "EXECUTE PROCEDURE DELETE_NOMENKLATURE(:ID)");
    dSpisok_Nomenklature->setFetchAll(false);
    declare(dSpisok_Nomenklature, {"ID", "ID_PARENT", "IMAGE_INDEX", "NAIM_COMMENT", "NAIM"},
            {{"NAIM", "Номер"}});

    dSpisok_Structura = make("dSpisok_Structura", "SELECT * FROM SPISOK_STRUCTURA ORDER BY ID");
    writes(dSpisok_Structura,
           "EXECUTE PROCEDURE ADD_STRUCTURA(:ID_PARENT, :ID_ITEM, :STATE, :IMAGE, :ID_SP_STRUCTURA)",
           "EXECUTE PROCEDURE EDIT_STRUCTURA(:ID, :ID_PARENT, :ID_ITEM, :IMAGE)",
           "EXECUTE PROCEDURE DELETE_STRUCTURA(:ID)");
    declare(dSpisok_Structura, {"ID", "ID_PARENT", "IMAGE_INDEX", "NAIM", "NAIM_DOLGNOST", "ID_SP_STRUCTURA"});

    dSp_Resol = make("dSp_Resol", "SELECT ID, NAIM FROM SP_RESOL ORDER BY NAIM");
    writes(dSp_Resol, "EXECUTE PROCEDURE ADD_SP_RESOL(:NAIM)", "EXECUTE PROCEDURE EDIT_SP_RESOL(:ID, :NAIM)",
           "EXECUTE PROCEDURE DELETE_SP_RESOL(:ID)");
    dSp_Resol->setGenerator("GEN_SP_RESOL_ID");
    declare(dSp_Resol, {"ID", "NAIM"}, {{"NAIM", "Текст резолюции"}});

    dsSp_Mark = make("dsSp_Mark", "SELECT ID, NAIM, SUMM, KOL, OTMET FROM SP_MARK ORDER BY NAIM");
    writes(dsSp_Mark, "EXECUTE PROCEDURE ADD_SP_MARK(:NAIM, :SUMM, :KOL, :OTMET)",
           "EXECUTE PROCEDURE EDIT_SP_MARK(:ID, :NAIM, :SUMM)", "EXECUTE PROCEDURE DELETE_SP_MARK(:OLD_ID)",
           "SELECT ID, NAIM, SUMM, KOL, OTMET FROM SP_MARK WHERE ID = :ID");
    dsSp_Mark->setGenerator("GEN_SP_MARK_ID");
    declare(dsSp_Mark, {"ID", "NAIM", "SUMM", "KOL", "OTMET"}, {{"NAIM", "Наименование марки"}});

    // Movement states: data of the installation, fixed keys, no generator.
    dsSp_St_Doc = make("dsSp_St_Doc", "SELECT ID, NAIM FROM SP_ST_DOC ORDER BY ID");
    writes(dsSp_St_Doc, "INSERT INTO SP_ST_DOC (ID, NAIM) VALUES (:ID, :NAIM)",
           "UPDATE SP_ST_DOC SET NAIM = :NAIM WHERE ID = :OLD_ID", "DELETE FROM SP_ST_DOC WHERE ID = :OLD_ID");
    declare(dsSp_St_Doc, {"ID", "NAIM"}, {{"NAIM", "Состояние документа"}});

    for (Dataset *ds : {dsVid_Doc, dsVid_post, dsSp_Ispoln, dsSp_Adresat, dsSp_Mark, dSp_Podrazdelen, dSp_Dolgnost,
                        dSp_Nomenklature, dSp_Delo, dSp_Resol})
        ds->setCaseInsensitiveFilters(true);
    // Windows commit the changes of the books themselves (start, write, commit).
    for (Dataset *ds : {dsVid_Doc, dsVid_post, dSp_Dolgnost, dsSp_Ispoln, dIspoln_Podr_History, dsPrn_Poluch,
                        dsSp_Adresat, dSp_Podrazdelen, dSp_Nomenklature, dSp_Delo, dSpisok_Nomenklature,
                        dSpisok_Structura, dSp_Resol, dsSp_Mark, dsSp_St_Doc})
        ds->setAutoCommit(false);
}

} // namespace kv::data

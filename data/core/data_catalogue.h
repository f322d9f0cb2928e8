#pragma once
// The shared datasets, queries and procedure wrappers of the data module, by the
// names the windows use. The statements live in the catalogue_*.cpp files, one per
// group, so all SQL of the shared datasets is found in one place.
//
// Writes go through updateTransaction. Only dsVxod, dsIsxod and dParams commit after each
// post; every other dataset leaves its change in the running transaction, and the
// window that started the unit of work commits it (or rolls it back).
#include "dataset/dataset.h"
#include "query.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kv::data {

class DataModule;

class DataCatalogue {
public:
    // ---- The current document: the card index list drives the rest by its ID.
    Dataset *dsSpisok_all_post = nullptr; // first Cnt_Grid rows of SPISOK_ALL_POST
    Dataset *dsRegistr = nullptr;         // its REGISTR row
    Dataset *dsVxod = nullptr;            // its VXOD row (with the case number of REGISTR)
    Dataset *dsIsxod = nullptr;           // its ISXOD row
    Dataset *dsIspoln_Doc = nullptr;      // executors (detail of dsRegistr)
    Dataset *dAcquaint_Doc = nullptr;     // who must acquaint himself
    Dataset *dIsxod_dop_Adress = nullptr; // further addressees of an outgoing document
    Dataset *dKontrol = nullptr;          // intermediate control dates
    Dataset *dFile_Doc = nullptr;         // electronic copies
    Dataset *dsMark = nullptr;            // stamps (parameter MAS_ID)
    Dataset *dMove_Vxod = nullptr;        // movement (detail of dsVxod)
    Dataset *dResolucy_History = nullptr; // resolutions (detail of dsVxod)
    Dataset *dGet_Ispoln_Doc = nullptr;   // who removed it from control, for reports

    // ---- Reference books
    Dataset *dsVid_Doc = nullptr;
    Dataset *dsVid_post = nullptr;
    Dataset *dSp_Dolgnost = nullptr;
    Dataset *dsSp_Ispoln = nullptr;
    Dataset *dIspoln_Podr_History = nullptr; // detail of dsSp_Ispoln
    Dataset *dsPrn_Poluch = nullptr;         // detail of dsSp_Ispoln
    Dataset *dsSp_Adresat = nullptr;
    Dataset *dSp_Podrazdelen = nullptr;
    Dataset *dSp_Nomenklature = nullptr;
    Dataset *dSp_Delo = nullptr;
    Dataset *dSpisok_Nomenklature = nullptr;
    Dataset *dSpisok_Structura = nullptr;
    Dataset *dSp_Resol = nullptr;
    Dataset *dsSp_Mark = nullptr;
    Dataset *dsSp_St_Doc = nullptr;

    // ---- Lists and journals (read-only; all but the control list take Cnt_Grid)
    Dataset *dsSpisok_Vxod_Post = nullptr;
    Dataset *dsSpisok_Isxod_Post = nullptr;
    Dataset *dSpisok_Vxod_Post2 = nullptr;
    Dataset *dSpisok_Vxod_Post3 = nullptr;
    Dataset *dSpisok_Kontrol_All = nullptr;
    Dataset *dSpisok_Korresp_File = nullptr;
    Dataset *dAudit_Log = nullptr;       // the journal of changes (administrator only)
    Dataset *dJurnal_Vxod = nullptr;     // parameter ISPOLN
    Dataset *dJurnal_Isxod = nullptr;    // parameter ISPOLN
    Dataset *dJurnal_Aqcuaint = nullptr; // parameter P_AQCUAINT_TIME
    Dataset *dsSPISOK_KONTR_ISPOLN = nullptr;
    Dataset *dsIspoln_Doc_kontr = nullptr; // detail of dsSPISOK_KONTR_ISPOLN

    // ---- Printing
    Dataset *dReg_Card = nullptr; // parameter P_ID
    Dataset *dsPrint_Vxod = nullptr;
    Dataset *dsPrint_Isxod = nullptr;
    Dataset *dsIspoln_Doc_print = nullptr;      // detail of dsPrint_Vxod
    Dataset *dIsxod_dop_Adress_Print = nullptr; // detail of dsPrint_Isxod

    // ---- Program tables
    Dataset *dParams = nullptr;
    Dataset *dSet_nav = nullptr;
    Dataset *dMenu = nullptr; // parameter V_ROLE
    Dataset *dHelp = nullptr;
    Dataset *ds_ArxivBD = nullptr;
    Dataset *dsDefineBD = nullptr;

    // ---- Administration
    Dataset *dRoles = nullptr;
    Dataset *dPRIVILEGES = nullptr;
    std::unique_ptr<Query> Adm_Rule; // update transaction, text set at run time

    // ---- Single-row queries (read transaction)
    std::unique_ptr<Query> qFind_Id_Vxod, qFind_NDOC_DAT_DOC, qFind_N_ISX_DAT_ISX, qFind_Nom_Nomenklature,
        qFind_Nom_Structure, qFind_id_item_structure, qOtvetstv_Ispoln, qIspoln_Sn_Kontr, qGet_Id_Kontrol,
        qGet_Kontrol_Date_Ispoln, qGet_Vxod_Date_Ispoln, qGet_Id_Sn_Kontrol_Vid_Kontrol;
    std::unique_ptr<Query> qGet_Info_New_Doc, qGET_DOC_FOR_UTVERGDEN_RESOL, qGet_Info_Doc_Kontrol;

    // ---- Procedure wrappers on the read transaction
    std::unique_ptr<Query> spCURENT_REGNOM_ISXOD, spCURENT_NDOC_VXOD, spCURENT_NDOC_ISXOD, spWHEN_SN_KONTR, spGET_USER_ISPOLN, spGet_Acquaint_Doc, spGet_Utvergden_Isxod;
    // ---- and on the update transaction
    std::unique_ptr<Query> spCURENT_REGNOM_VXOD, spEDIT_CURENT_NDOC_VXOD, spEDIT_CURENT_NDOC_ISXOD, spEDIT_REG_P_PRN, spUN_SN_KONTROL, spUN_SN_DOP_KONTROL,
        spSet_User_Ispoln, spSet_Acquaint_Doc, spSet_Utvergden_Isxod, spReg_isxod_doc;

    // The control window's reference date for Srok and srok_sokr of dsSPISOK_KONTR_ISPOLN.
    // Null until the window sets it; a null date lies before every control date.
    QDate CurrDateKontr;

    // ---- Operations
    // The counter of registration numbers: 0 incoming, 1 outgoing; any other kind -1.
    // A failing read says nothing and gives what the output held (0 when nothing).
    int Curent_Ndoc(int kind);
    // The notification counts of the logged-in employee (userEmployeeId); the user
    // name argument is not used.
    int Get_Info_New_Doc(const QString &userName = {});
    int Get_Doc_For_Utvergden_Resol(const QString &userName = {});
    int Get_Info_Doc_Kontrol(const QString &userName = {});
    // Asks whether a row being edited is to be written; Yes posts it, No cancels it.
    void commitCachedUpdates(Dataset *ds);

    // The dataset behind a data-source name ("DataSource1", "dsFile_Doc" ...); nullptr for a
    // name bound to none (dsSpisok_Otvetstv) or unknown.
    Dataset *dataSource(const QString &name) const;
    // The dataset a report template addresses by that user name ("frxDBDataset1" ...).
    Dataset *reportDataSource(const QString &userName) const;
    static QStringList reportDataSourceNames();

    // Every dataset, query and wrapper of the catalogue, in the order they were made.
    const std::vector<Dataset *> &datasets() const { return m_datasets; }
    std::vector<Query *> queries() const;

    // The write statements the catalogue gave a dataset. The dataset keeps its own
    // copies, which a window may replace for a while (a free statement).
    struct WriteSql {
        QString insert, modify, remove, refresh;
    };
    WriteSql writeSql(const Dataset *ds) const { return m_writes.value(ds); }

protected:
    // Creates every dataset with its statements, links and fields.
    void createCatalogue(DataModule &dm);
    // Closes every dataset, masters before their details, and forgets the prepared
    // statements of datasets and queries (the connection may be about to change).
    void closeCatalogue();

private:
    void createDocuments();
    void createBooks();
    void createLists();
    void createPrinting();
    void createProgram();
    void createAdmin();
    void createQueries();

    Dataset *make(const QString &name, const QString &select);
    std::unique_ptr<Query> query(const QString &name, const QString &sql, Query::On on = Query::On::Read);
    void writes(Dataset *ds, const QString &insert, const QString &modify, const QString &remove,
                const QString &refresh = {});
    // Labels by column name, the date and money formats by the column naming of the schema
    // (DAT_*, D_*, D1, D2 are dates; CENA_*, SUMM* are money). These are the dataset's
    // declared fields; fields of other statements keep the dataset defaults.
    static void declare(Dataset *ds, const QStringList &columns, const QHash<QString, QString> &labels = {});
    static void lookup(Dataset *ds, const QString &name, Dataset *from, const QString &key,
                       const QString &result, const QString &label, int size = 0);

    DataModule *m_dm = nullptr;
    std::vector<Dataset *> m_datasets;
    QHash<const Dataset *, WriteSql> m_writes;
    std::vector<Query *> m_queries;
};

} // namespace kv::data

// The catalogue's framework: how datasets and queries are made and declared, the
// data-source and report names, and the operations of the data module on them.
#include "data_catalogue.h"
#include "data_module.h"
#include "platform/ini_file.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <utility>

namespace kv::data {

namespace {

// Display labels of the columns, by name; a dataset may give its own instead.
const QHash<QString, QString> &commonLabels()
{
    static const QHash<QString, QString> labels{
        {"ID", "Код"},
        {"ID_REG", "ID документа"},
        {"NDOC", "Рег. номер"},
        {"DAT_DOC", "Дата рег-ции"},
        {"N_DELO", "Номер дела"},
        {"HARDOC", "Класс документа"},
        {"VID_DOC", "Вид документа"},
        {"VID_POST", "Вид корреспонденции"},
        {"ID_VID_DOC", "Код вида документа"},
        {"ID_VID_POST", "Код вида корреспонденции"},
        {"ID_ISPOLN", "Код сотрудника"},
        {"SODERG", "Краткое содержание документа"},
        {"NAIM_ADRESAT", "Адресат"},
        {"ADRESAT", "Адресат"},
        {"KOL_LST", "Кол-во листов"},
        {"KOL_LST_PRIL", "Кол-во листов приложений"},
        {"PRIM", "Примечание"},
        {"P_PRN", "Признак печати"},
        {"OTMET", "Отметка"},
        {"N_ISX", "Исх. номер"},
        {"DAT_ISX", "Дата создания"},
        {"DAT_POL", "Дата получения"},
        {"DAT_ISPOLN", "Дата контроля"},
        {"PRIZN_ISP", "Признак исполнения"},
        {"DAT_SN_KONTR", "Дата снятия с контроля"},
        {"N_NMK", "Номер дела в номенклатуре"},
        {"XOD_ISPOLN", "Ход исполнения"},
        {"SVAZ_DOC", "ID исходящего номера"},
        {"RESOLUCY", "Текст резолюции"},
        {"DAT_RESOLUCY", "Дата резолюции"},
        {"DAT_ACQUAINT", "Дата ознакомления"},
        {"PARENT_ID_REG", "ID первичного документа"},
        {"NDOC_DOP", "Рег. номер входящего"},
        {"REG_NOM_BLANK", "Рег. номер бланка"},
        {"CENA_KONV", "Цена конверта"},
        {"CENA_MRK", "Цена марок"},
        {"CENA_KART_UVED", "Цена карточки увед."},
        {"ID_VXOD", "ID входящего"},
        {"ID_PODRAZDELEN", "Код подразделения"},
        {"DAT_UTVERGDEN", "Дата утверждения"},
        {"PR_UTVERGDEN", "Признак утверждения"},
        {"VID_KONTROL_VXOD", "Вид контроля входящего"},
        {"ID_SN_KONTROL", "Снимаемый контроль"},
        {"ISPOLN", "Исполнитель"},
        {"DAT_POLUCH", "Дата получения"},
        {"DAT_KONTROL", "Дата контроля документа"},
        {"DAT_SN_KONTROL", "Дата исполнения доп. контроля"},
        {"ID_ST_DOC", "Код состояния"},
        {"ID_SP_ISPOLN", "Код сотрудника"},
        {"DAT_PER", "Дата"},
        {"ID_MARK", "Код марки"},
        {"SUMM", "Цена за 1шт."},
        {"KOL", "Количество шт."},
        {"NAIM", "Наименование"},
        {"FAM", "Фамилия"},
        {"NAME", "Имя"},
        {"OTCH", "Отчество"},
        {"FIO", "Ф.И.О."},
        {"D_ROGDEN", "Дата рождения"},
        {"ID_DOLGNOST", "Код должности"},
        {"NAIM_DOLGNOST", "Должность"},
        {"NAIM_PODRAZDELEN", "Подразделение"},
        {"ID_COMPANY", "Код организации"},
        {"NAIM_COMPANY", "Организация"},
        {"ID_SP_ADRESAT", "Код организации"},
        {"D_NAZNACH", "Дата назначения"},
        {"D_SNAT", "Дата снятия с должности"},
        {"D_NACH", "Дата начала"},
        {"D_UVOLNEN", "Дата увольнения"},
        {"D_OKONCH", "Дата окончания"},
        {"USER_NAME", "Пользователь БД"},
        {"ADR", "Наименование адресата"},
        {"ADR_SMALL", "Краткое наименование"},
        {"ADRESS", "Адрес"},
        {"ID_SP_PODRAZDELEN", "Код подразделения"},
        {"ID_SP_NOMENKLATURE", "Код номера по номенклатуре"},
        {"NAIM_NOMENKLATURE", "Номер по номенклатуре"},
        {"NOM", "Номер"},
        {"D1", "Дата начала действия"},
        {"D2", "Дата окончания действия"},
        {"ID_PARENT", "Код родителя"},
        {"IMAGE_INDEX", "Картинка"},
        {"NAIM_COMMENT", "Наименование"},
        {"ID_SP_STRUCTURA", "Вид узла"},
        {"ID_ISPOLN_DOC", "Код исполнителя"},
        {"ISPOLN_DOC", "Исполнитель"},
        {"PODRAZDELEN", "Подразделение"},
        {"ID_MOVE", "Код события"},
        {"DAT_SOBYT", "Дата события"},
        {"ST_DOC", "Состояние документа"},
        {"ID_ISPOLN1", "Код утверждающего"},
        {"ISPOLN1", "Утверждающий"},
        {"ID_ISPOLN2", "Код исполнителя"},
        {"ISPOLN2", "Исполнитель"},
        {"VID_ADRESAT", "Адресаты"},
        {"NAIM_MARK", "Марка"},
        {"SUMM_MARK", "Сумма марок"},
        {"COUNT_MARK", "Кол-во марок"},
        {"VID_KONTROL", "Вид контроля"},
        {"ID_SN_KONTR", "Снимаемый контроль"},
        {"ICON_FILE", "Значок"},
        {"ICONFILE", "Значок"},
        {"FILE_NAME", "Имя файла"},
        {"CONTENTS_FILE", "Файл"},
        {"FILE", "Файл"},
        {"ACQUAINT", "Ознакомлен"},
        {"PR_KONTROL", "Контроль"},
        {"AUTOR_RESOL", "Автор резолюции"},
        {"OTVETSTV", "Утверждающий"},
        {"DAT_AQCUAINT", "Дата ознакомления"},
        {"PN_PRN", "Первый номер следующего реестра"},
        {"DESCRIPTION", "Описание"},
        {"VALUE_PARAM", "Значение"},
        {"EDITED", "Редактируемый"},
        {"SHOWING", "Показывать"},
    };
    return labels;
}

bool isDateColumn(const QString &c)
{
    return c.startsWith(QLatin1String("DAT_")) || c.startsWith(QLatin1String("D_")) || c == QLatin1String("D1") ||
           c == QLatin1String("D2");
}

bool isMoneyColumn(const QString &c)
{
    return c.startsWith(QLatin1String("CENA_")) || c == QLatin1String("SUMM") || c == QLatin1String("SUMM_MARK");
}

// Data sources named otherwise than by the rule below.
const std::array<std::pair<const char *, const char *>, 21> kNamedSources{{
    {"DataSource1", "dsVxod"},
    {"DataSource2", "dsIsxod"},
    {"DataSource3", "dsIspoln_Doc"},
    {"DataSource4", "dsIspoln_Doc_kontr"},
    {"DataSource5", "dsSp_Ispoln"},
    {"DataSource6", "dsRegistr"},
    {"DataSource7", "dsSPISOK_KONTR_ISPOLN"},
    {"DataSource8", "dsVid_post"},
    {"DataSource9", "dsVid_Doc"},
    {"DataSource10", "dsSp_Adresat"},
    {"DataSource13", "dsSp_Mark"},
    {"DataSource14", "dsMark"},
    {"DataSource15", "dsSpisok_Vxod_Post"},
    {"DataSource16", "dsSpisok_Isxod_Post"},
    {"DataSource17", "dsSpisok_all_post"},
    {"DataSource18", "dsPrint_Vxod"},
    {"DataSource19", "dsPrint_Isxod"},
    {"DataSource20", "dMove_Vxod"},
    {"dsKontrol", "dKontrol"},
    {"dsMunu", "dMenu"},
    {"dSp_St_Doc", "dsSp_St_Doc"},
}};

const std::array<std::pair<const char *, const char *>, 13> kReportSources{{
    {"frxDBDataset1", "dReg_Card"},
    {"frxDBDataset2", "dsVxod"},
    {"frxDBDataset3", "dsIspoln_Doc"},
    {"frxDBDataset4", "dAcquaint_Doc"},
    {"frxDBDataset6", "dsSPISOK_KONTR_ISPOLN"},
    {"frxDBDataset7", "dMove_Vxod"},
    {"frxDBDataset8", "dsPrint_Vxod"},
    {"frxDBDataset9", "dsIspoln_Doc_print"},
    {"frxDBDataset10", "dsPrint_Isxod"},
    {"frxDBDataset11", "dIsxod_dop_Adress"},
    {"frxdsIspoln_Doc_Kontr", "dsIspoln_Doc_kontr"},
    {"frxDsKontrol", "dKontrol"},
    {"frxdGet_Ispoln_Doc", "dGet_Ispoln_Doc"},
}};

} // namespace

// ---------------------------------------------------------------------------
// making the catalogue

void DataCatalogue::createCatalogue(DataModule &dm)
{
    m_dm = &dm;
    // Books first: the lookup fields of the documents refer to them.
    createBooks();
    createDocuments();
    createLists();
    createPrinting();
    createProgram();
    createAdmin();
    createQueries();
}

Dataset *DataCatalogue::make(const QString &name, const QString &select)
{
    auto *ds = new Dataset(*m_dm, name, m_dm);
    ds->setSelectSql(select);
    m_datasets.push_back(ds);
    return ds;
}

std::unique_ptr<Query> DataCatalogue::query(const QString &name, const QString &sql, Query::On on)
{
    auto q = std::make_unique<Query>(*m_dm, name, sql, on);
    m_queries.push_back(q.get());
    return q;
}

std::vector<Query *> DataCatalogue::queries() const
{
    return m_queries;
}

void DataCatalogue::writes(Dataset *ds, const QString &insert, const QString &modify, const QString &remove,
                          const QString &refresh)
{
    ds->setInsertSql(insert);
    ds->setUpdateSql(modify);
    ds->setDeleteSql(remove);
    ds->setRefreshSql(refresh);
    m_writes.insert(ds, WriteSql{insert, modify, remove, refresh});
}

void DataCatalogue::declare(Dataset *ds, const QStringList &columns, const QHash<QString, QString> &labels)
{
    for (const QString &c : columns) {
        Field &f = ds->fieldDef(c);
        f.displayLabel = labels.value(c, commonLabels().value(c));
        if (isDateColumn(c)) {
            f.displayFormat = QStringLiteral("dd.mm.yyyy");
        } else if (isMoneyColumn(c)) {
            f.displayFormat = QStringLiteral("#,##0.00");
            f.editFormat = QStringLiteral("0.00");
        }
    }
}

void DataCatalogue::lookup(Dataset *ds, const QString &name, Dataset *from, const QString &key, const QString &result,
                          const QString &label, int size)
{
    ds->addLookupField(name, from, key, QStringLiteral("ID"), result, size).displayLabel = label;
}

// ---------------------------------------------------------------------------
// names

Dataset *DataCatalogue::dataSource(const QString &name) const
{
    auto byName = [this](const QString &n) -> Dataset * {
        for (Dataset *ds : m_datasets)
            if (ds->objectName() == n)
                return ds;
        return nullptr;
    };
    for (const auto &[source, dataset] : kNamedSources)
        if (name == QLatin1String(source))
            return byName(QLatin1String(dataset));
    // Every other dataset named with a leading d (not ds) has the data source of its
    // name with ds in place of the d: dFile_Doc is shown through dsFile_Doc.
    if (!name.startsWith(QLatin1String("ds")))
        return nullptr;
    Dataset *ds = byName(QLatin1Char('d') + name.mid(2));
    if (!ds || ds->objectName().startsWith(QLatin1String("ds")))
        return nullptr;
    for (const auto &[source, dataset] : kNamedSources)
        if (ds->objectName() == QLatin1String(dataset))
            return nullptr; // it has its own name (dMove_Vxod is DataSource20)
    return ds;
}

Dataset *DataCatalogue::reportDataSource(const QString &userName) const
{
    for (const auto &[user, dataset] : kReportSources) {
        if (userName == QLatin1String(user)) {
            for (Dataset *ds : m_datasets)
                if (ds->objectName() == QLatin1String(dataset))
                    return ds;
        }
    }
    return nullptr;
}

QStringList DataCatalogue::reportDataSourceNames()
{
    QStringList names;
    for (const auto &entry : kReportSources)
        names.append(QLatin1String(entry.first));
    return names;
}

// ---------------------------------------------------------------------------
// operations

int DataCatalogue::Curent_Ndoc(int kind)
{
    Query *sp = kind == 0 ? spCURENT_NDOC_VXOD.get() : kind == 1 ? spCURENT_NDOC_ISXOD.get() : nullptr;
    if (!sp)
        return -1;
    try {
        sp->exec();
    } catch (const fb::Error &) {
        // Rolled back retaining by the query; the caller gets what the output holds.
    }
    return sp->value(QStringLiteral("P_NDOC")).toInt();
}

namespace {
int count(Query &q, int employee, const char *column)
{
    // The server receives the employee's key as text; "0" when the login has none.
    q.setParam(QStringLiteral("P_USER_NAME"), QString::number(employee));
    q.exec();
    return q.value(QLatin1String(column)).toInt();
}
} // namespace

int DataCatalogue::Get_Info_New_Doc(const QString &)
{
    return count(*qGet_Info_New_Doc, m_dm->userEmployeeId, "P_COUNT_NEW_DOC");
}

int DataCatalogue::Get_Doc_For_Utvergden_Resol(const QString &)
{
    return count(*qGET_DOC_FOR_UTVERGDEN_RESOL, m_dm->userEmployeeId, "P_COUNT_DOC_FOR_UTVERGDEN");
}

int DataCatalogue::Get_Info_Doc_Kontrol(const QString &)
{
    return count(*qGet_Info_Doc_Kontrol, m_dm->userEmployeeId, "P_COUNT_DOC_KONTROL");
}

void DataCatalogue::commitCachedUpdates(Dataset *ds)
{
    // Our datasets keep no cache of posted rows: what waits is the row being edited.
    if (!ds)
        return;
    const bool pending = ds->state() == Dataset::State::Insert ||
                         (ds->state() == Dataset::State::Edit && ds->modified());
    if (!pending)
        return;
    using platform::Messages;
    if (Messages::warningQuestion(QStringLiteral("Внимание! Имеются несохраненные данные. Записать?")) ==
        Messages::Answer::No) {
        ds->cancel();
        return;
    }
    try {
        ds->post();
    } catch (const fb::Error &) {
        if (m_dm->updateTransaction.isActive()) {
            try {
                m_dm->updateTransaction.rollback();
            } catch (const fb::Error &) {
                m_dm->updateTransaction.abandon();
            }
        }
        throw fb::Error::client(QStringLiteral("Ошибка записи данных из буфера в БД! Обратитесь к разработчику."));
    }
}

void DataCatalogue::closeCatalogue()
{
    // Masters go first: closing one closes its details without a query, and every
    // detail is unprepared after the master that could open it again.
    auto depth = [](const Dataset *ds) {
        int d = 0;
        for (const Dataset *m = ds->master(); m && d < 16; m = m->master())
            ++d;
        return d;
    };
    std::vector<Dataset *> order = m_datasets;
    std::stable_sort(order.begin(), order.end(),
                     [&](const Dataset *a, const Dataset *b) { return depth(a) < depth(b); });
    for (Dataset *ds : order)
        ds->unprepare();
    for (Query *q : m_queries)
        q->unprepare();
}

void DataModule::openDatasets()
{
    const platform::IniFile ini(WorkstationSettings::setupIniPath(LocalDataPath));
    RecordLimit = ini.readInteger(QStringLiteral("BaseSetting"), QStringLiteral("RecordLimit"), 500);

    if (!dParams->isActive())
        dParams->open();
    QCoreApplication::setApplicationName(programParameter(QStringLiteral("Name_Prog_Sys_Tray")));

    // Every login sees the menu stored for Admin.
    dMenu->setParam(QStringLiteral("V_ROLE"), QStringLiteral("Admin"));
    if (!dMenu->isActive())
        dMenu->open();

    dsSpisok_all_post->setParam(QStringLiteral("Cnt_Grid"), RecordLimit);
    dResolucy_History->setParam(QStringLiteral("Cnt_Grid"), RecordLimit);
    if (!dsSpisok_all_post->isActive())
        dsSpisok_all_post->open();

    for (Dataset *ds : {dsSp_Ispoln, dsIspoln_Doc, dAcquaint_Doc, dIsxod_dop_Adress, dsSp_Adresat, dsVid_post,
                        dsVid_Doc, dsSp_Mark, dsSp_St_Doc, dSet_nav, dSpisok_Structura,
                        dSp_Podrazdelen, dSp_Nomenklature, dSp_Delo, dSpisok_Nomenklature, dSp_Resol, dSp_Dolgnost,
                        dHelp}) {
        if (!ds->isActive())
            ds->open();
    }
}

void DataModule::closeDatasets()
{
    if (updateTransaction.isActive()) {
        try {
            updateTransaction.rollback();
        } catch (const fb::Error &) {
            updateTransaction.abandon();
        }
    }
    // Datasets of the connection that windows made for themselves, then the catalogue
    // (one of them may be a catalogue detail's master for a while).
    for (Dataset *ds : findChildren<Dataset *>(Qt::FindDirectChildrenOnly))
        if (std::find(datasets().begin(), datasets().end(), ds) == datasets().end())
            ds->unprepare();
    closeCatalogue();
}

} // namespace kv::data

#include "book_descriptor.h"

using kv::data::DataCatalogue;

namespace books {

const BookDescriptor documentKinds{QStringLiteral("Справочник видов документов"), 6, QStringLiteral("1007\\"),
                            QStringLiteral("NavSubmenuItem_Vid_Doc"), QStringLiteral("DataSource9"),
                            &DataCatalogue::dsVid_Doc, QStringLiteral("Sp_Vid_Doc"),
                            QStringLiteral("Справочник видов документов уже открыт!")};
const BookDescriptor correspondenceKinds{QStringLiteral("Справочник видов корреспонденции"), 9, QStringLiteral("1010\\"),
                             QStringLiteral("NavSubmenuItem_Vid_Post"), QStringLiteral("DataSource8"),
                             &DataCatalogue::dsVid_post, QStringLiteral("Sp_Vid_Post"),
                             QStringLiteral("Справочник видов корреспонденции уже открыт!")};
const BookDescriptor positions{QStringLiteral("Справочник должностей"), 17, QStringLiteral("1017\\"),
                              QStringLiteral("NavSubmenuItem_Sp_Dolgnost"), QStringLiteral("dsSp_Dolgnost"),
                              &DataCatalogue::dSp_Dolgnost, QStringLiteral("Sp_Dolgnost"),
                              QStringLiteral("Справочник должностей уже открыт!")};
const BookDescriptor employees{QStringLiteral("Справочник сотрудников "), 7, QStringLiteral("1008\\"),
                            QStringLiteral("NavSubmenuItem_Sp_Ispoln"), QStringLiteral("DataSource5"),
                            &DataCatalogue::dsSp_Ispoln, QStringLiteral("Sp_Ispoln"),
                            QStringLiteral("Справочник исполнителей уже открыт!")};
const BookDescriptor addressees{
    QStringLiteral("Справочник наименований адресатов отправителей и получателей корреспонденции"), 8,
    QStringLiteral("1006\\"), QStringLiteral("NavSubmenuItem_Sp_Adresat"), QStringLiteral("DataSource10"),
    &DataCatalogue::dsSp_Adresat, QStringLiteral("Sp_Adresat"), QStringLiteral("Справочник адресатов уже открыт!")};
const BookDescriptor departments{QStringLiteral("Справочник подразделений"), 11, QStringLiteral("1011\\"),
                                 QStringLiteral("NavSubmenuItem_Sp_Podrazdelen"), QStringLiteral("dsSp_Podrazdelen"),
                                 &DataCatalogue::dSp_Podrazdelen, QStringLiteral("Sp_Podrazdelen"),
                                 QStringLiteral("Справочник подразделений уже открыт!")};
const BookDescriptor nomenclatureNumbers{QStringLiteral("Справочник номеров отделов по номенклатуре"), 12,
                                         QStringLiteral("1012\\"), QStringLiteral("NavSubmenuItem_Sp_Nomenklature"),
                                         QStringLiteral("dsSp_Nomenklature"), &DataCatalogue::dSp_Nomenklature,
                                         QStringLiteral("Sp_Nomenklature"),
                                         QStringLiteral("Справочник номеров отделов по номенклатуре уже открыт!")};
const BookDescriptor caseFiles{QStringLiteral("Справочник дел подразделений в номенклатуре"), 13, QStringLiteral("1013\\"),
                               QStringLiteral("NavSubmenuItem_Sp_Delo"), QStringLiteral("dsSp_Delo"),
                               &DataCatalogue::dSp_Delo, QStringLiteral("Sp_Delo"),
                               QStringLiteral("Справочник дел подразделений в номенклатуре уже открыт!")};
const BookDescriptor marks{QStringLiteral("Справочник марок"), 10, QStringLiteral("1009\\"),
                           QStringLiteral("NavSubmenuItem_Sp_Mark"), QStringLiteral("DataSource13"),
                           &DataCatalogue::dsSp_Mark, QStringLiteral("Sp_Mark"),
                           QStringLiteral("Справочник марок уже открыт!")};

} // namespace books

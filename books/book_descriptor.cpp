#include "book_descriptor.h"

using kv::data::TDMCatalogue;

namespace books {

const BookDescriptor VidDoc{QStringLiteral("Справочник видов документов"), 6, QStringLiteral("1007\\"),
                            QStringLiteral("NavSubmenuItem_Vid_Doc"), QStringLiteral("DataSource9"),
                            &TDMCatalogue::dsVid_Doc, QStringLiteral("Sp_Vid_Doc"),
                            QStringLiteral("Справочник видов документов уже открыт!")};
const BookDescriptor VidPost{QStringLiteral("Справочник видов корреспонденции"), 9, QStringLiteral("1010\\"),
                             QStringLiteral("NavSubmenuItem_Vid_Post"), QStringLiteral("DataSource8"),
                             &TDMCatalogue::dsVid_post, QStringLiteral("Sp_Vid_Post"),
                             QStringLiteral("Справочник видов корреспонденции уже открыт!")};
const BookDescriptor Dolgnost{QStringLiteral("Справочник должностей"), 17, QStringLiteral("1017\\"),
                              QStringLiteral("NavSubmenuItem_Sp_Dolgnost"), QStringLiteral("dsSp_Dolgnost"),
                              &TDMCatalogue::dSp_Dolgnost, QStringLiteral("Sp_Dolgnost"),
                              QStringLiteral("Справочник должностей уже открыт!")};
const BookDescriptor Ispoln{QStringLiteral("Справочник сотрудников "), 7, QStringLiteral("1008\\"),
                            QStringLiteral("NavSubmenuItem_Sp_Ispoln"), QStringLiteral("DataSource5"),
                            &TDMCatalogue::dsSp_Ispoln, QStringLiteral("Sp_Ispoln"),
                            QStringLiteral("Справочник исполнителей уже открыт!")};
const BookDescriptor Adresat{
    QStringLiteral("Справочник наименований адресатов отправителей и получателей корреспонденции"), 8,
    QStringLiteral("1006\\"), QStringLiteral("NavSubmenuItem_Sp_Adresat"), QStringLiteral("DataSource10"),
    &TDMCatalogue::dsSp_Adresat, QStringLiteral("Sp_Adresat"), QStringLiteral("Справочник адресатов уже открыт!")};
const BookDescriptor Podrazdelen{QStringLiteral("Справочник подразделений"), 11, QStringLiteral("1011\\"),
                                 QStringLiteral("NavSubmenuItem_Sp_Podrazdelen"), QStringLiteral("dsSp_Podrazdelen"),
                                 &TDMCatalogue::dSp_Podrazdelen, QStringLiteral("Sp_Podrazdelen"),
                                 QStringLiteral("Справочник подразделений уже открыт!")};

} // namespace books

// Per-place prices, price settings and their mappers.
#include "tour_pd_price.h"

#include "tour_pd_spo.h"

#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/system/form_pd_base_nsi.h>

// Implements per-place prices and calculator settings: the checks on edited values, the lists read
// by named SQL, and the mappers to the tables. A price setter stores its value first and checks it
// only while the object is idle, so changes made in another state pass unchecked. The lists bind
// ids to the parameters of a named text, and the mappers link property names to columns.
SCS_REF_IMPL(TpdTourPrice, TourSpo, TpdTourSpo, m_tourSpo)
SCS_REF_IMPL(TpdTourPrice, CurAviaTran, TpdCurrency, m_curAviaTran)
SCS_REFN_IMPL(TpdTourPrice, BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
SCS_REFN_IMPL(TpdTourPrice, BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)

void TpdTourPrice::SetDatBeg(TDateTime v)
{
    // The new start is compared with the end held now. To move 1-10 May to 20-30 May, set the end
    // first: a start of 20 May against an end of 10 May throws.
    if (SetDateTimeField(m_datBeg, v) && IsIdle())
        checkDates();
}

void TpdTourPrice::SetDatEnd(TDateTime v)
{
    // The mirror case: to move a period earlier, set the start first, or the new end falls before
    // the old start.
    if (SetDateTimeField(m_datEnd, v) && IsIdle())
        checkDates();
}

void TpdTourPrice::checkDates()
{
    // Equal dates pass, so a period may begin and end on the same day, and a period with one date
    // missing is not checked.
    if (!m_datBeg.isNull() && !m_datEnd.isNull() && m_datBeg > m_datEnd)
        throw EFWError(QStringLiteral("Начальная дата не может быть больше конечной"));
}

// Columns count from 1 and the array from 0, so n must be 1 to 10: Psum10 is kept in m_psum[9].
void TpdTourPrice::SetPsum(int n, double v)
{
    // The stored field is tested, not v, so a value that becomes 0 on being stored is refused too.
    // Negative values pass.
    if (SetFloatField(m_psum[n - 1], v) && IsIdle() && m_psum[n - 1] == 0)
        throw EFWError(QStringLiteral("Сумма не заполнена"));
}

// Save follows the copy at once, so the source's values replace this row's in the database as
// well; if Assign throws, nothing is saved.
void TpdTourPrice::AssignAndSave(TpdTourPrice *source)
{
    Assign(source);
    Save();
}

TpdTourPriceList *TpdTourPriceList::CreateBySpoDoc(TFWObject *owner, TObjectID spoDocId)
{
    // The cast holds because the list class itself is passed as the class to create. "SpoDocID"
    // must match the parameter's name in the named text.
    return static_cast<TpdTourPriceList *>(TPDList::CreateBySQLFile(&staticMetaObject, owner, &TpdTourPrice::staticMetaObject,
                                                                    spoDocId.toDouble(), QStringLiteral("SpoDocID"),
                                                                    QStringLiteral("CreateBySpoDoc")));
}

TpdTourPriceList *TpdTourPriceList::CreateByTouristOrder(TFWObject *owner, TObjectID touristId, TObjectID voucherId)
{
    // Values and names pair by position: the tourist goes to TouristID and the voucher to
    // VoucherId, so reorder both lists together.
    return static_cast<TpdTourPriceList *>(TPDList::CreateBySQLFile(
        &staticMetaObject, owner, &TpdTourPrice::staticMetaObject,
        QVariantList {touristId.toDouble(), voucherId.toDouble()},
        QStringList {QStringLiteral("TouristID"), QStringLiteral("VoucherId")}, QStringLiteral("CreateByTouristOrder")));
}

SCS_REFN_IMPL(TpdTourPriceSetting, BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
SCS_REFN_IMPL(TpdTourPriceSetting, BaseNsiPlaceAccommodationId, BaseNsiPlaceAccommodation, TpdFormBaseNsi,
              m_baseNsiPlaceAccommodation)
SCS_REFN_IMPL(TpdTourPriceSetting, ExcelTemplateId, ExcelTemplate, TpdFormBaseNsi, m_excelTemplate)
SCS_REFN_IMPL(TpdTourPriceSetting, BaseNsiPlaceCategoriesId, BaseNsiPlaceCategories, TpdFormBaseNsi,
              m_baseNsiPlaceCategories)
SCS_REFN_IMPL(TpdTourPriceSetting, BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)

TpdTourPriceSettingList *TpdTourPriceSettingList::CreateByExcelTemplateID(TFWObject *owner, TObjectID excelTemplateId)
{
    // Nothing is sorted here; the order in which the calculator tries the formulas is the order of
    // the named text's rows.
    return static_cast<TpdTourPriceSettingList *>(TPDList::CreateBySQLFile(
        &staticMetaObject, owner, &TpdTourPriceSetting::staticMetaObject, excelTemplateId.toDouble(),
        QStringLiteral("ExcelTemplateId"), QStringLiteral("CreateByExcelTemplateID")));
}

TdmTourPrice::TdmTourPrice(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTourPrice::staticMetaObject;
    // The first name must be that of the Q_PROPERTY, the second is the column, and a reference
    // also names the table it points to.
    AddField(c, QStringLiteral("TourSpoID"), QStringLiteral("tour_spo_id"), QStringLiteral("TOUR_SPO"));
    AddField(c, QStringLiteral("CurAviaTranID"), QStringLiteral("cur_avia_tran_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("PSumAviaTran"), QStringLiteral("psum_avia_tran"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("BaseNsiPlaceTypeId"), QStringLiteral("base_nsi_place_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiFoodTypeId"), QStringLiteral("base_nsi_food_type_id"), QStringLiteral("BASE_NSI"));
    // Builds the names Psum1 to Psum10. No column is passed, as the table's columns have the same
    // names.
    for (int n = 1; n <= 10; ++n)
        AddField(c, QStringLiteral("Psum%1").arg(n));
}

// The room category and the meal plan get no AddField here, which is what keeps them out of the
// table.
TdmTourPriceSetting::TdmTourPriceSetting(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTourPriceSetting::staticMetaObject;
    AddField(c, QStringLiteral("BaseNsiPlaceTypeId"), QStringLiteral("base_nsi_place_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiPlaceAccommodationId"), QStringLiteral("base_nsi_place_accomm_id"),
             QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("ExcelTemplateId"), QStringLiteral("base_nsi_excel_templ_id"), QStringLiteral("BASE_NSI"));
    // The empty QString fills the place of the referenced table, so that the argument after it can
    // be given.
    AddField(c, QStringLiteral("Formula"), QStringLiteral("Formula"), QString(), 500);
    AddField(c, QStringLiteral("Mad"), QStringLiteral("Mad"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("Info2"), QStringLiteral("Info2"), QString(), 250);
    // the list window shows each user the settings of the owners his rights name
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
}

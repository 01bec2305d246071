// The mapper of the coupons of the sales.
#include "scs_dm_sql_sale_detail.h"

#include "scs_mapper.h"
#include "scs_sale.h"

#include <core/base/fw_ids.h>

// Maps the coupon rows of scs_sale_detail to TpdSaleDetail and opens them either for one sale or
// for a sale together with its dependent sales. The constructor builds the field table once per
// mapper, and the inherited TSQLObject3 code works from it. The two open methods only start a
// query on this mapper; the rows are then fetched from the same mapper.
TdmSaleDetail::TdmSaleDetail(TDMSession *session)
    : TSQLObject3(session)
{
    // The property names below are plain strings, so the compiler does not notice when one stops
    // matching a property of TpdSaleDetail.
    const QMetaObject *c = &TpdSaleDetail::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("ScsSaleID"), QStringLiteral("scs_sale_id"), QStringLiteral("SCS_SALE"));
    AddField(c, QStringLiteral("DiscountID"), QStringLiteral("discount_id"));
    AddField(c, QStringLiteral("FareBasistID"), QStringLiteral("farebasis_id"));
    AddField(c, QStringLiteral("Carrier"), QStringLiteral("carrier"), QString(), 3);
    AddField(c, QStringLiteral("NumFlight"), QStringLiteral("num_flight"));
    // "class" is a reserved word in C++, so the property carries another name than its column.
    AddField(c, QStringLiteral("Class1"), QStringLiteral("class"), QString(), 1);
    AddField(c, QStringLiteral("DateOrig"), QStringLiteral("date_orig"));
    AddField(c, QStringLiteral("TimeOrig"), QStringLiteral("time_orig"));
    AddField(c, QStringLiteral("NotValidBefore"), QStringLiteral("not_valid_before"));
    AddField(c, QStringLiteral("NotValidAfter"), QStringLiteral("not_valid_after"));
    AddField(c, QStringLiteral("Allow"), QStringLiteral("allow"), QString(), 5);
    AddField(c, QStringLiteral("NumCoup"), QStringLiteral("num_coup"));
    // The dotted name reaches through the TypeCoupon object to its ValueIndex, so the column holds
    // the index and not a text.
    AddField(c, QStringLiteral("TypeCoupon.ValueIndex"), QStringLiteral("type_coup"));
    AddField(c, QStringLiteral("FareBasisCode"), QStringLiteral("farebasis_code"), QString(), 250);
    AddField(c, QStringLiteral("StopoverCode"), QStringLiteral("stopover_code"), QString(), 1);
    AddField(c, QStringLiteral("Status"), QStringLiteral("status"), QString(), 250);
    AddField(c, QStringLiteral("PTime"), QStringLiteral("ptime"));
    // Both ends of the flight refer to the same AIRPORT table, each through its own column.
    AddField(c, QStringLiteral("AirportID"), QStringLiteral("airport_id"), QStringLiteral("AIRPORT"));
    AddField(c, QStringLiteral("AirportToID"), QStringLiteral("airport_to_id"), QStringLiteral("AIRPORT"));
    AddField(c, QStringLiteral("PSumFare"), QStringLiteral("psum_fare"));
    AddField(c, QStringLiteral("PSum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("Recipient"), QStringLiteral("recipient"), QString(), 20);
    AddField(c, QStringLiteral("Endorsement"), QStringLiteral("endorsement"), QString(), 20);
    AddField(c, QStringLiteral("CouponValue"), QStringLiteral("coupon_value"));
    AddField(c, QStringLiteral("CouponInfo"), QStringLiteral("coupon_info"), QString(), 500);
    AddField(c, QStringLiteral("NumPlatfFrom"), QStringLiteral("num_platf_from"), QString(), 250);
    AddField(c, QStringLiteral("NumPlatfTo"), QStringLiteral("num_platf_to"), QString(), 250);
}

void TdmSaleDetail::OpenBySale(TObjectID saleId)
{
    ScsOpenBySale(this, saleId);
}

void TdmSaleDetail::OpenBySaleWithChildren(TObjectID saleId)
{
    // The first select takes the sale's own coupons, the second those of sales whose main_id names
    // it. With sales 11 and 12 under sale 10, asking for 10 gives the coupons of all three; a sale
    // under 11 is not reached, as only one level is followed. Both selects must give the same
    // columns in the same order, so SelectSQL has to agree with a.*. The union drops equal rows,
    // and no row order is promised.
    OpenSQL(SelectSQL() + QStringLiteral(" where scs_sale_id = ") + IDToStr(saleId) + QStringLiteral(" union ")
                + QStringLiteral(" select a.* from scs_sale_detail a, scs_sale b where b.main_id = ") + IDToStr(saleId)
                + QStringLiteral(" and  a.scs_sale_id = b.scs_sale_id "),
            QString());
}

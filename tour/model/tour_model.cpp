// Registration of the tour desk's domain classes and their mappers.
#include "tour_model.h"

#include "tour_pd_price.h"
#include "tour_pd_responc.h"
#include "tour_pd_spo.h"
#include "tour_pd_tour.h"
#include "tour_pd_tourist.h"
#include "tour_pd_voucher.h"

#include <flow/flow.h>
#include <sales/model/sales_model.h>

#include <core/sql/sql_factory.h>

// Makes the tour desk's domain classes known to the object model by tying each to a caption and a
// mapper. The sales and flow classes are registered first, then a local table is walked row by
// row. Orders, booking demands and vouchers are three classes on one mapper, TdmTourVoucher, so a
// change to that mapper reaches all three.
void RegisterTourClasses()
{
    RegisterSalesModelClasses();
    // vouchers and tourists are documents of the flow: their processes are read with them
    RegisterFlowClasses();
    // every class has a caption: the objects list shows one without it as an error
    const struct
    {
        // The domain class this row registers; a new class needs its own row here.
        const QMetaObject *cls;
        // Held as UTF-8 bytes and turned into a QString in the loop below.
        const char *caption;
        // Only the mapper's meta-object is given, so no mapper is built and no session is needed
        // at registration.
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdTourTour::staticMetaObject, "Программа тура", &TdmTourTour::staticMetaObject},
        {&TpdTourSpo::staticMetaObject, "СПО", &TdmTourSpo::staticMetaObject},
        {&TpdTourSpoLine::staticMetaObject, "Линия СПО", &TdmTourSpoLine::staticMetaObject},
        {&TpdTourSpoLineCosts::staticMetaObject, "Цены линии СПО", &TdmTourSpoLineCosts::staticMetaObject},
        {&TpdTourSpoDiscounts::staticMetaObject, "Скидки и услуги СПО", &TdmTourSpoDiscounts::staticMetaObject},
        {&TpdTourPrice::staticMetaObject, "Прайс путевки", &TdmTourPrice::staticMetaObject},
        {&TpdTourPriceSetting::staticMetaObject, "Настройка расчета", &TdmTourPriceSetting::staticMetaObject},
        {&TpdTourOrder::staticMetaObject, "Путевка", &TdmTourVoucher::staticMetaObject},
        {&TpdTourDemand::staticMetaObject, "заявка на бронирование", &TdmTourVoucher::staticMetaObject},
        {&TpdTourVoucher::staticMetaObject, "Ваучер", &TdmTourVoucher::staticMetaObject},
        {&TpdVoucherTourist::staticMetaObject, "Турист путевки", &TdmTourTouristVoucher::staticMetaObject},
        {&TpdTourDopSogl::staticMetaObject, "Дополнительное соглашение", &TdmTourDopSogl::staticMetaObject},
        {&TpdTourPay::staticMetaObject, "Оплата путевки", &TdmTourPay::staticMetaObject},
        {&TpdTourTourist::staticMetaObject, "Турист", &TdmTourTourist::staticMetaObject},
        {&TpdTourResponcPerson::staticMetaObject, "Уполномоченный сотрудник", &TdmTourResponcPerson::staticMetaObject},
    };
    // A repeated call walks the whole table again and relies on RegisterClassOnce to leave earlier
    // registrations alone.
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}

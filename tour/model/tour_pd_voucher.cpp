// Vouchers, orders and booking requests, the tourists' links, the additional agreement, the
// tour payments and their mappers.
#include "tour_pd_voucher.h"

#include "tour_named.h"
#include "tour_pd_price.h"
#include "tour_pd_responc.h"
#include "tour_pd_tour.h"
#include "tour_pd_tourist.h"

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <core/model/fw_list.h>

#include <QMetaProperty>

#include <cmath>
#include <memory>

namespace {

// Raises the loading mark for one derived assignment, so that it runs no further effect.
class LoadingMark
{
public:
    // Keeps the earlier state of the mark instead of assuming it was down, so nested marks work:
    // an inner one puts back true and the outer one stays in force. The object must outlive the
    // mark.
    explicit LoadingMark(TPDObject *object)
        : m_object(object)
        , m_was(object->Loading)
    {
        object->Loading = true;
    }
    // Being a destructor, this also restores the mark when an exception leaves the block.
    ~LoadingMark() { m_object->Loading = m_was; }

private:
    TPDObject *m_object;
    bool m_was;
};

} // namespace

TpdTourVoucher::TpdTourVoucher(TFWObject *owner)
    : TpdFlowDocCur(owner)
{
    SetCourse(1.0);
    // Setting the course may raise the modified flag; lowering it here keeps a new voucher that
    // nobody has touched from counting as changed.
    SetModified(false);
}

TpdTourVoucher::~TpdTourVoucher() = default;

TObjectID TpdTourVoucher::VoucherId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_voucherIdId), m_voucher);
}

void TpdTourVoucher::SetVoucherId(TObjectID v)
{
    SetReference(m_voucherIdId, m_voucher, v);
}

TpdTourVoucher *TpdTourVoucher::Voucher()
{
    return GetReference(m_voucher, m_voucherIdId);
}

SCS_REFN_IMPL(TpdTourVoucher, ResponcPersonId, ResponcPerson, TpdTourResponcPerson, m_responcPerson)
SCS_REFN_IMPL(TpdTourVoucher, OrgId, Org, TpdOrg, m_org)

TObjectID TpdTourVoucher::Currency2Id() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currency2Id), m_currency2);
}

void TpdTourVoucher::SetCurrency2Id(TObjectID v)
{
    // The rate depends on both currencies, so it is worked out again, but only when SetReference
    // reports a real change.
    if (SetReference(m_currency2Id, m_currency2, v))
        RecalcCrossCourse();
}

TpdCurrency *TpdTourVoucher::Currency2()
{
    return GetReference(m_currency2, m_currency2Id);
}

TObjectID TpdTourVoucher::TypePayID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_typePayId), m_typePay);
}

void TpdTourVoucher::SetTypePayID(TObjectID v)
{
    // The type of payment decides how the pay is rounded, so a new type needs a new pay.
    if (SetReference(m_typePayId, m_typePay, v))
        RecalcPay();
}

TpdTypePay *TpdTourVoucher::TypePay()
{
    return GetReference(m_typePay, m_typePayId);
}

void TpdTourVoucher::SetDatBso(TDateTime v)
{
    if (!SetDateTimeField(m_datBso, v))
        return;
    // The rate comes first because the pay is multiplied by it. RecalcPay is still called on its
    // own, since SetCrossCourse does nothing when the new date gives the same rate.
    RecalcCrossCourse();
    RecalcPay();
}

void TpdTourVoucher::SetKolEkz(double v)
{
    // The sign is dropped, so -3 is stored as 3.
    SetFloatField(m_kolEkz, std::fabs(v));
}

void TpdTourVoucher::SetMinCountHumen(double v)
{
    SetFloatField(m_minCountHumen, std::fabs(v));
}

void TpdTourVoucher::SetCountHumen(double v)
{
    // The minimum follows the count only while it is 0: entering 4 sets both to 4, and a later
    // change to 6 leaves the minimum at 4.
    if (SetFloatField(m_countHumen, std::fabs(v)) && IsIdle() && m_minCountHumen == 0)
        SetMinCountHumen(m_countHumen);
}

void TpdTourVoucher::SetPsum(double v)
{
    // While the object is not idle the value is stored and nothing is derived from it, so a pay
    // being loaded is not overwritten.
    if (SetFloatField(m_psum, v) && IsIdle())
        RecalcPay();
}

void TpdTourVoucher::SetPSumTour(double v)
{
    // A new tour price drives the sum to pay, the commission and the net sum. With price 1000,
    // discount 100 and commission 10 percent, Psum becomes 900, PSumCom 100 and PsumNetto 900. The
    // commission is taken from the price before the discount.
    if (!SetFloatField(m_pSumTour, v) || !IsIdle())
        return;
    SetPsum(m_pSumTour - m_psumDiscount);
    SetPSumCom(m_pSumTour * m_com / 100);
    // Needed although SetPSumCom also sets the net sum: with a commission of 0 that setter sees no
    // change and returns early, and the net sum would keep the old price.
    SetPsumNetto(m_pSumTour - m_pSumCom);
}

void TpdTourVoucher::SetPsumDiscount(double v)
{
    // A discount changes what the customer pays and leaves commission and net sum alone, as both
    // are derived from the full tour price.
    if (SetFloatField(m_psumDiscount, v) && IsIdle())
        SetPsum(m_pSumTour - m_psumDiscount);
}

void TpdTourVoucher::SetCom(double v)
{
    if (!SetFloatField(m_com, v) || !IsIdle())
        return;
    // With a price of 1000, raising the percentage to 12 gives a commission of 120 and a net sum
    // of 880.
    SetPSumCom(m_pSumTour * m_com / 100);
    SetPsumNetto(m_pSumTour - m_pSumCom);
}

void TpdTourVoucher::SetPSumCom(double v)
{
    if (!SetFloatField(m_pSumCom, v) || !IsIdle())
        return;
    // Works in the other direction from SetCom: the commission is entered as a sum and the
    // percentage follows from it. 125 on a price of 1000 gives a net sum of 875 and 12.5 percent.
    SetPsumNetto(m_pSumTour - m_pSumCom);
    // Without a tour price there is nothing to divide by, and the percentage stays as it was.
    if (m_pSumTour != 0) {
        const LoadingMark mark(this);
        // Written to the field and not through SetCom, which would derive the sum from the rounded
        // percentage: 100 of 300 is 33.333333 percent, and that share of 300 is 99.999999, not the
        // 100 entered.
        m_com = fwRoundTo(6, m_pSumCom / m_pSumTour * 100);
    }
}

void TpdTourVoucher::SetCrossCourse(double v)
{
    // No idle test is needed here, as RecalcPay makes it itself.
    if (SetFloatField(m_crossCourse, v))
        RecalcPay();
}

void TpdTourVoucher::SetDatDeparture(TDateTime v)
{
    // The last condition keeps a voucher without an id from reading its tour lines merely because
    // a date was set; if the lines are already there, they are updated.
    if (!SetDateTimeField(m_datDeparture, v) || !IsIdle() || (!HasID() && !m_linesTourGuide))
        return;
    // Passes the date on to the first tour line only; further lines keep their own dates.
    if (TpdTourTour *line = LinesTourGuide()->Count() > 0 ? LinesTourGuide()->ItemAt(0) : nullptr) {
        line->SetDatDeparture1(m_datDeparture);
        line->SetDatArrival1(m_datDeparture);
    }
}

void TpdTourVoucher::SetDatArrival(TDateTime v)
{
    // Same conditions as in SetDatDeparture, but this date fills the second pair of dates on the
    // first tour line.
    if (!SetDateTimeField(m_datArrival, v) || !IsIdle() || (!HasID() && !m_linesTourGuide))
        return;
    if (TpdTourTour *line = LinesTourGuide()->Count() > 0 ? LinesTourGuide()->ItemAt(0) : nullptr) {
        line->SetDatDeparture2(m_datArrival);
        line->SetDatArrival2(m_datArrival);
    }
}

void TpdTourVoucher::SetXMLFile(const QStringList &v)
{
    if (v == m_xmlFile)
        return;
    m_xmlFile = v;
    // Text and flag are set before the idle test, so they change even when the parsing below is
    // left out.
    SetModified(true);
    if (!IsIdle())
        return;
    // The old parsed copy goes before anything can return or fail, so m_xml never describes an
    // earlier text.
    m_xml.reset();
    const QByteArray text = m_xmlFile.join(u'\n').toUtf8();
    // Blank text is a normal state and not worth an attempt at parsing; m_xml stays empty.
    if (text.trimmed().isEmpty())
        return;
    try {
        m_xml = XmlLoadFromText(text);
    } catch (const EFWError &) {
        // a text that is no XML keeps no parsed copy; the text itself is kept as given
        m_xml.reset();
    }
}

void TpdTourVoucher::SetXMLText(const QString &v)
{
    // Splitting an empty string yields a list with one empty line, which differs from an empty
    // list and would mark the voucher as modified. Hence the separate case.
    SetXMLFile(v.isEmpty() ? QStringList() : v.split(u'\n'));
}

void TpdTourVoucher::SetCurrencyId(TObjectID v)
{
    TpdFlowDocCur::SetCurrencyId(v);
    RecalcPay();
}

void TpdTourVoucher::RecalcCrossCourse()
{
    if (!IsIdle())
        return;
    // Both rates are taken for m_datBso, which is why SetDatBso starts this calculation again.
    const double r1 = Currency()->GetNdeCourse(2, m_datBso);
    const double r2 = Currency2()->GetNdeCourse(2, m_datBso);
    // one unit of the tour currency in the payment currency
    const double ratio = ConvertSum(GetSession(), 1, r1, r2);
    SetCrossCourse(ratio);
    // The rounded rate goes in last, so the stored rate and the pay derived from it rest on five
    // decimals: 0.0123456 ends up as 0.01235.
    SetCrossCourse(fwRoundTo(5, ratio));
}

void TpdTourVoucher::RecalcPay()
{
    if (!IsIdle())
        return;
    // A sum of 900 at a rate of 1.1 gives 990 before any rounding.
    const double plain = m_crossCourse * m_psum;
    // With no payment currency there is no rounding step to apply, so the plain product is the
    // pay.
    if (TourIsZeroId(Currency2Id())) {
        SetPay(plain);
        return;
    }
    // The id is tested before TypePay() is followed; a voucher with no type of payment counts as
    // not cash.
    const bool cash = !TourIsZeroId(TypePayID()) && TypePay()->ShortName() == QLatin1String("CA");
    SetPay(Currency2()->RoundSumByStep(!cash, plain));
}

QString TpdTourVoucher::ToPayTxt()
{
    return Currency()->SumToText(false, false, m_psum, QStringLiteral(" "), true);
}

double TpdTourVoucher::Payed()
{
    // Only payments booked on this service count as paid for the tour: 300 on it and 50 on another
    // give 300. If the constant is not set, the result is 0.
    const TObjectID service = GetConstID(QStringLiteral("TOUR_SCS_SP_USLUGI_ID"));
    double sum = 0;
    TpdFinPayList *pays = Pays();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdFinPay *>(pays->Item(i));
        if (!TourIsZeroId(service) && pay->ScsSpUslugiId() == service)
            sum += pay->Psum();
    }
    // Adding doubles leaves tiny remainders, as with 0.1 + 0.2, and the rounding removes them.
    return fwRoundTo(6, sum);
}

QString TpdTourVoucher::PayedTxt()
{
    // Spelled out in the payment currency, whereas ToPayTxt spells Psum in the currency of the
    // tour.
    return Currency2()->SumToText(false, false, Payed(), QStringLiteral(" "), true);
}

QString TpdTourVoucher::CountryName()
{
    TpdTourTourList *lines = LinesTourGuide();
    // The first tour line speaks for the whole voucher. Its country is followed only when an id is
    // set; otherwise the name is empty.
    return lines->Count() > 0 && !lines->ItemAt(0)->CountryID().isNull()
        ? lines->ItemAt(0)->Country()->Name()
        : QString();
}

QString TpdTourVoucher::ResortName()
{
    TpdTourTourList *lines = LinesTourGuide();
    // Same rule as CountryName: first line, and empty without a resort.
    return lines->Count() > 0 && !lines->ItemAt(0)->ResortID().isNull()
        ? lines->ItemAt(0)->Resort()->Name()
        : QString();
}

QString TpdTourVoucher::TourName()
{
    TpdTourTourList *lines = LinesTourGuide();
    return lines->Count() > 0 ? lines->ItemAt(0)->Name() : QString();
}

TpdTourDopSogl *TpdTourVoucher::LineSogl()
{
    if (!m_lineSogl) {
        // The object is created even when no agreement is stored, so callers get a usable pointer
        // and have to ask HasID() whether a row stands behind it, as Delete does.
        m_lineSogl = new TpdTourDopSogl(this);
        if (HasID())
            m_lineSogl->LoadByFilter(
                QStringList {QStringLiteral("DocId")}, QVariantList {GetID().toDouble()});
    }
    return m_lineSogl;
}

TpdTourTouristList *TpdTourVoucher::LinesTourist()
{
    // Goes through CreateTouristLines because TpdTourDemand has its own version, which finds the
    // tourists by the booking request's column.
    if (!m_linesTourist)
        m_linesTourist = CreateTouristLines(this);
    return m_linesTourist;
}

void TpdTourVoucher::ResetLinesTourist()
{
    // Pointers to the list handed out earlier become invalid here; the next LinesTourist() reads
    // the rows again.
    delete m_linesTourist;
    m_linesTourist = nullptr;
}

TpdTourTouristList *TpdTourVoucher::CreateTouristLines(TFWObject *owner)
{
    return TpdTourTouristList::CreateByVoucherID(owner, GetID());
}

TpdTourTouristList *TpdTourDemand::CreateTouristLines(TFWObject *owner)
{
    return TpdTourTouristList::CreateByDemandID(owner, GetID());
}

TpdTourTourList *TpdTourVoucher::LinesTourGuide()
{
    if (!m_linesTourGuide)
        m_linesTourGuide = TpdTourTourList::CreateByVoucherID(this, GetID());
    return m_linesTourGuide;
}

TpdFinPayList *TpdTourVoucher::Pays()
{
    // The rows are created as TpdTourPay, the class that has the VoucherId property used by the
    // filter, while the list itself is the general one from finance.
    if (!m_pays)
        m_pays = static_cast<TpdFinPayList *>(TPDList::CreateByFilter(this,
            QVariantList {GetID().toDouble()}, QStringList {QStringLiteral("VoucherId")},
            &TpdTourPay::staticMetaObject, &TpdFinPayList::staticMetaObject));
    return m_pays;
}

void TpdTourVoucher::ResetPays()
{
    // As with the tourists, the list is dropped and read again on the next call, so no caller may
    // hold on to the old pointer.
    delete m_pays;
    m_pays = nullptr;
}

void TpdTourVoucher::FillTourFromTemplate(TpdTourTour *line, bool force, TObjectID templateTourId)
{
    if (!IsIdle() || TourIsZeroId(templateTourId) || !line)
        return;
    std::unique_ptr<TpdTourTour> tpl(static_cast<TpdTourTour *>(
        TPDObject::CreateById(&TpdTourTour::staticMetaObject, GetSession(), templateTourId)));
    // Set regardless of force, so the line belongs to this voucher whatever the template says.
    line->SetVoucherID(GetID());
    // These are property names and must match TpdTourTour exactly: an unknown name yields an
    // invalid property whose read and write do nothing, so the field would be skipped without an
    // error. What is not listed here, the dates of the tour among them, is left as the line has
    // it.
    static const char *const fields[] = {"Name", "CountryID", "ResortID", "ProviderId",
        "BuildingId", "BaseNsiPlaceCategoriesId", "BaseNsiPlaceTypeId", "BaseNsiFoodTypeId",
        "Marshrut", "Escort", "CurrierID", "RazmeshInfo", "AddUslugi", "FlightTo", "FlightFrom",
        "RoutTo", "RoutFrom", "TimeFlight", "RazmeshInfoDetail", "InfoTour1", "InfoTour2",
        "InfoTour3", "Attachment", "BaseNsiTourTypeID", "BaseNsiTourRouteID"};
    const QMetaObject *meta = &TpdTourTour::staticMetaObject;
    for (const char *name : fields) {
        const QMetaProperty prop = meta->property(meta->indexOfProperty(name));
        const QVariant current = prop.read(line);
        // Stays false for types not tested below, so a field of another type is overwritten only
        // with force.
        bool empty = false;
        if (current.metaType() == QMetaType::fromType<QString>())
            empty = current.toString().isEmpty();
        else if (current.metaType() == QMetaType::fromType<TObjectID>())
            empty = TourIsZeroId(current.value<TObjectID>());
        else if (current.metaType() == QMetaType::fromType<TDateTime>())
            empty = !(current.value<TDateTime>().value > 0);
        // With force even an empty template value replaces the line's own: a line named "Sea"
        // loses its name to a nameless template. Without force it stays "Sea", and only empty
        // fields are filled.
        if (force || empty)
            prop.write(line, prop.read(tpl.get()));
    }
    line->SaveKeepModified();
}

QString TpdTourVoucher::GetDocInfo()
{
    // The date pattern is fixed, so the text does not change with the system's locale.
    return QStringLiteral("№ ") + NumStr() + QStringLiteral(" Дата ")
        + Dat().toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// Removes what depends on the voucher before the voucher itself: links, their price records,
// payments, tour lines, the additional agreement and last the document. The order matters because
// the rows removed earlier refer to those removed later.
void TpdTourVoucher::Delete()
{
    TDMSession *session = GetSession();
    const QVariantList id {GetID().toDouble()};
    // the price records the links own go after the links that name them
    std::unique_ptr<TPDList> links(
        TPDList::CreateBySQLFile(nullptr, session, &TpdVoucherTourist::staticMetaObject, id,
            QStringList {QStringLiteral("VoucherId")}, QStringLiteral("CreateByVoucher")));
    // The price ids have to be collected now, since after the links are deleted nothing leads from
    // the voucher to its prices.
    QList<TObjectID> prices;
    for (int i = 0; i < links->Count(); ++i) {
        const TObjectID price = static_cast<TpdVoucherTourist *>(links->Item(i))->TourPriceId();
        if (!TourIsZeroId(price))
            prices.append(price);
    }
    // The ids are copied, so the link objects can be released before their rows are deleted.
    links.reset();
    TourRunNamed(session, &TpdVoucherTourist::staticMetaObject, id,
        QStringList {QStringLiteral("VoucherId")}, QStringLiteral("DeleteByVoucher"));
    for (TObjectID price : prices) {
        std::unique_ptr<TPDObject> row(
            TPDObject::CreateById(&TpdTourPrice::staticMetaObject, session, price));
        if (row->HasID())
            row->Delete();
    }
    TourRunNamed(session, &TpdTourPay::staticMetaObject, id,
        QStringList {QStringLiteral("VoucherId")}, QStringLiteral("DeleteByVoucher"));
    // The cached list would still hold payments whose rows are gone.
    ResetPays();
    // tourists are shared by vouchers: only the links went, the tourist rows stay
    ResetLinesTourist();
    LinesTourGuide()->DeleteAllAndSave();
    // LineSogl() returns an object in either case; without an id there is no row to delete.
    if (LineSogl()->HasID())
        LineSogl()->Delete();
    TpdFlowDocCur::Delete();
}

void TpdTourOrder::CopyFrom(TPDObject *source)
{
    // Null when the source is no voucher; the fields are then still assigned, but there are no
    // tour lines to copy.
    auto *from = qobject_cast<TpdTourVoucher *>(source);
    // Has to precede the setters below, which replace the values that must not pass to the new
    // order, such as its number, organisation and comment.
    Assign(source);
    SetStatus(1);
    SetOrgId(TObjectID());
    SetIsExample(0);
    SetDatBso(GetDateWork(GetSession()));
    SetEmployesId(ConstantsCurrentUserID());
    SetNum(GetNextNum());
    SetNumStr(QString());
    SetPublicitySourceID(TObjectID());
    SetComment(QString());
    // The tour lines store the order's id, so the order is saved before any of them is added.
    Save();
    if (!from)
        return;
    TpdTourTourList *sourceLines = from->LinesTourGuide();
    for (int i = 0; i < sourceLines->Count(); ++i) {
        auto *line = static_cast<TpdTourTour *>(LinesTourGuide()->AddNew());
        line->Assign(sourceLines->ItemAt(i));
        // Assign may bring along the source line's voucher, so the new id is set after it.
        // Tourists and payments are not copied, only tour lines.
        line->SetVoucherID(GetID());
        line->Save();
    }
}

TpdTourVoucherList *TpdTourVoucherList::CreateByTouristID(TFWObject *owner, TObjectID touristId)
{
    return static_cast<TpdTourVoucherList *>(TPDList::CreateBySQLFile(&staticMetaObject, owner,
        &TpdTourVoucher::staticMetaObject, TourIdValue(touristId), QStringLiteral("TouristID"),
        QStringLiteral("CreateByTouristID")));
}

namespace {

TFlowDocColumns voucherColumns()
{
    TFlowDocColumns columns;
    columns.num = true;
    // Switched off here because the mapper below adds NumStr with its column itself.
    columns.numStr = false;
    columns.course = true;
    return columns;
}

} // namespace

TdmTourVoucher::TdmTourVoucher(TDMSession *session)
    : TdmFlowDocCur3(session, voucherColumns())
{
    const QMetaObject *c = &TpdTourVoucher::staticMetaObject;
    // Fills the place of the reference table for plain fields, so that a size can follow it.
    const QString none;
    AddField(c, QStringLiteral("TermAndTypePayEng"), QStringLiteral("term_and_type_pay_eng"), none,
        2000);
    AddField(c, QStringLiteral("InfoCancelContractEng"), QStringLiteral("info_cancel_contract_eng"),
        none, 2000);
    AddField(c, QStringLiteral("ChangeUslugEng"), QStringLiteral("change_uslug_eng"), none, 2000);
    AddField(c, QStringLiteral("EmployesId"), QStringLiteral("employes_id"),
        QStringLiteral("USER_GROUPS"));
    AddField(c, QStringLiteral("SerieBso"), QStringLiteral("serie_bso"), none, 20);
    AddField(c, QStringLiteral("NumBso"), QStringLiteral("num_bso"));
    AddField(c, QStringLiteral("DatBso"), QStringLiteral("dat_bso"));
    AddField(c, QStringLiteral("FlBad"), QStringLiteral("fl_bad"));
    AddField(c, QStringLiteral("KolEkz"), QStringLiteral("kol_ekz"));
    AddField(c, QStringLiteral("ChangeUslug"), QStringLiteral("change_uslug"), none, 2000);
    AddField(c, QStringLiteral("MinCountHumen"), QStringLiteral("min_count_humen"));
    AddField(c, QStringLiteral("InfoCancelContract"), QStringLiteral("info_cancel_contract"), none,
        2000);
    AddField(c, QStringLiteral("TermAndTypePay"), QStringLiteral("term_and_type_pay"), none, 2000);
    AddField(c, QStringLiteral("CountHumen"), QStringLiteral("count_humen"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("Psum"));
    AddField(c, QStringLiteral("Pay"), QStringLiteral("Pay"));
    AddField(c, QStringLiteral("Currency2Id"), QStringLiteral("currency2_id"),
        QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("ResponcPersonId"), QStringLiteral("tour_responc_person_id"),
        QStringLiteral("tour_RESPONC_PERSON"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("NumBook"), QStringLiteral("num_book"));
    AddField(c, QStringLiteral("Printed0"), QStringLiteral("Printed0"));
    AddField(c, QStringLiteral("Printed1"), QStringLiteral("Printed1"));
    AddField(c, QStringLiteral("Printed2"), QStringLiteral("Printed2"));
    AddField(c, QStringLiteral("Printed3"), QStringLiteral("Printed3"));
    AddField(c, QStringLiteral("IsExample"), QStringLiteral("is_example"));
    AddField(c, QStringLiteral("Psumdescription"), QStringLiteral("Psum_description"));
    AddField(c, QStringLiteral("PublicitySourceID"), QStringLiteral("publicity_source_id"),
        QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("NumStr"), QStringLiteral("num_str"));
    AddField(c, QStringLiteral("NumInvoice"), QStringLiteral("num_invoice"));
    AddField(c, QStringLiteral("NumContract"), QStringLiteral("num_contract"));
    AddField(c, QStringLiteral("Comment"), QStringLiteral("Comment"));
    AddField(c, QStringLiteral("DatDeparture"), QStringLiteral("dat_departure"));
    AddField(c, QStringLiteral("DatArrival"), QStringLiteral("dat_arrival"));
    AddField(c, QStringLiteral("TimeArrival"), QStringLiteral("time_arrival"));
    AddField(c, QStringLiteral("TimeDeparture"), QStringLiteral("time_departure"));
    AddField(c, QStringLiteral("Description"), QStringLiteral("Description"), none, 2000);
    AddField(c, QStringLiteral("PsumNetto"), QStringLiteral("PsumNetto"));
    AddField(c, QStringLiteral("PsumDiscount"), QStringLiteral("PsumDiscount"));
    AddField(c, QStringLiteral("Com"), QStringLiteral("Com"));
    AddField(c, QStringLiteral("PSumCom"), QStringLiteral("PSumCom"));
    AddField(c, QStringLiteral("PSumTour"), QStringLiteral("PSumTour"));
    AddField(c, QStringLiteral("DatPay"), QStringLiteral("dat_pay"));
    AddField(c, QStringLiteral("TypePayID"), QStringLiteral("type_pay_id"),
        QStringLiteral("scs_type_pay"));
    AddField(c, QStringLiteral("CrossCourse"), QStringLiteral("cross_course"));
    AddField(c, QStringLiteral("IsPayed"), QStringLiteral("is_payed"));
    AddField(c, QStringLiteral("Attachment"), QStringLiteral("Attachment"));
    // the XML text is a text blob
    TSQLParam *xml = AddField(c, QStringLiteral("XMLText"), QStringLiteral("xml_file"));
    // The list of lines is mapped through XMLText, its single-string form, which SetXMLText splits
    // again at the line breaks when a row is read.
    xml->DataType = TFieldType::Memo;
    xml->Size = 0;
    AddField(c, QStringLiteral("FlightTypeToID"), QStringLiteral("flight_type_to_id"),
        QStringLiteral("flight_type"));
    AddField(c, QStringLiteral("FlightTypeFromID"), QStringLiteral("flight_type_from_id"),
        QStringLiteral("flight_type"));
    AddField(c, QStringLiteral("FlightToID"), QStringLiteral("flight_to_id"),
        QStringLiteral("flight"), 50);
    AddField(c, QStringLiteral("FlightFromID"), QStringLiteral("flight_from_id"),
        QStringLiteral("flight"), 50);
    AddField(c, QStringLiteral("DatFlightTo"), QStringLiteral("dat_flight_to"));
    AddField(c, QStringLiteral("DatFlightFrom"), QStringLiteral("dat_flight_from"));
    // This is a reference on the voucher row itself; the tourists returned by LinesTourist come
    // from the link rows instead.
    AddField(c, QStringLiteral("TouristID"), QStringLiteral("tourist_id"),
        QStringLiteral("tour_tourist"));
    AddField(c, QStringLiteral("IsOnline"), QStringLiteral("is_online"));
}

SCS_REF_IMPL(TpdVoucherTourist, Tourist, TpdTourTourist, m_tourist)
SCS_REFN_IMPL(TpdVoucherTourist, TourPriceId, TourPrice, TpdTourPrice, m_tourPrice)

TdmTourTouristVoucher::TdmTourTouristVoucher(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdVoucherTourist::staticMetaObject;
    AddField(c, QStringLiteral("VoucherId"), QStringLiteral("tour_voucher_id"),
        QStringLiteral("tour_voucher"));
    // A booking request is kept in tour_voucher as well, so both link columns refer to the same
    // table and the column tells which kind of document is meant.
    AddField(c, QStringLiteral("DemandId"), QStringLiteral("tour_demand_id"),
        QStringLiteral("tour_voucher"));
    AddField(c, QStringLiteral("TouristID"), QStringLiteral("tour_tourist_id"),
        QStringLiteral("tour_tourist"));
    // TpdTourVoucher::Delete collects this id to find the price records that go with the links.
    AddField(c, QStringLiteral("TourPriceId"), QStringLiteral("tour_price_id"),
        QStringLiteral("tour_price"));
    AddField(
        c, QStringLiteral("ScsSaleId"), QStringLiteral("scs_sale_id"), QStringLiteral("scs_sale"));
    AddField(c, QStringLiteral("MainTourist"), QStringLiteral("main_tourist"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
}

TdmTourDopSogl::TdmTourDopSogl(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("tour_voucher_id"), QString())
{
    // The base class is given tour_voucher_id as the column of the owning document; LineSogl finds
    // the agreement through DocId.
    const QMetaObject *c = &TpdTourDopSogl::staticMetaObject;
    AddField(c, QStringLiteral("TxtDopSogl"), QStringLiteral("txt_dop_sogl"), QString(), 2000);
    AddField(c, QStringLiteral("DatBso"), QStringLiteral("dat_bso"));
    AddField(c, QStringLiteral("Attachment"), QStringLiteral("Attachment"));
    AddField(c, QStringLiteral("LocusContractus"), QStringLiteral("locus_contractus"));
    AddField(
        c, QStringLiteral("TxtDopSoglEng"), QStringLiteral("txt_dop_sogl_eng"), QString(), 2000);
}

SCS_REFN_IMPL(TpdTourPay, VoucherId, Voucher, TpdTourVoucher, m_voucher)

TdmTourPay::TdmTourPay(TDMSession *session)
    : TdmFinPay(session)
{
    // Adds to the fields of the finance payment the two that a tour payment has on top; Pays()
    // filters by VoucherId.
    const QMetaObject *c = &TpdTourPay::staticMetaObject;
    AddField(c, QStringLiteral("VoucherId"), QStringLiteral("tour_voucher_id"),
        QStringLiteral("tour_voucher"));
    AddField(c, QStringLiteral("Reason"), QStringLiteral("Reason"));
}

// Hotel price documents and special offers, their lines, costs and discounts, and the mappers.
#include "tour_pd_spo.h"

#include "tour_pd_price.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_small_lists.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/sql/sql_object.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/sys_pd_routines.h>

#include <memory>

namespace {

// Keeps a hotel price document together with its dependent rows: lines, their costs, discounts,
// hotel services and per-place prices. Child lists are read by named queries on first use and held
// in members, so code that writes rows past those lists has to drop them. Copying runs inside the
// database on id runs reserved beforehand, while deletion walks the objects and takes dependent
// rows before what they refer to. Setters of costs and discounts store the value first and check
// it only in the idle state. The mapper constructors at the end bind properties to columns by
// name.
const QString WrongPeriod = QStringLiteral("Начальная дата не может быть больше конечной");

template<class List>
List *namedList(TFWObject *owner, TPDClass itemClass, TObjectID id, const QString &param, const QString &query)
{
    // The cast to List holds because List's own metaobject is what CreateBySQLFile is told to
    // build; the two must stay the same class.
    return static_cast<List *>(
        TPDList::CreateBySQLFile(&List::staticMetaObject, owner, itemClass, id.toDouble(), param, query));
}

// A run of count ids of the class's table, each the table's id step after the one before,
// drawn from the table's id source so that no other row ever gets one of them. The first id
// is returned, the step in step. The source hands out consecutive ids until its range ends;
// a run broken there starts again at the new range.
TObjectID reserveIdRun(TDMSession *session, TPDClass cls, int count, TObjectID &step)
{
    // At least one id is drawn even for a count of 0, so the caller skips empty parts before
    // coming here.
    TDMObject *mapper = GetDMObject(session, cls, false);
    TObjectID first = mapper->GetNextID();
    // a numerator sequence counts by one, the generators by the program's id step
    step = TObjectID::fromInt(fwids::UseSeparateId() == 0 || fwids::UseSeparateId() == 1 ? fwids::IdStep() : 1);
    TObjectID last = first;
    // Any gap restarts the count. For count 3 and step 1, the ids 10, 11, 50, 51, 52 give got = 1,
    // 2, then 1 again at 50 with first = 50, then 2 and 3; the result is 50, and 10 and 11 stay
    // unused.
    for (int got = 1; got < count;) {
        const TObjectID next = mapper->GetNextID();
        if (next == last + step) {
            ++got;
        } else {
            first = next;
            got = 1;
        }
        // Moves on in both branches, so the next id is compared with the latest one drawn and not
        // with the start of the run.
        last = next;
    }
    return first;
}

} // namespace

// --- document ------------------------------------------------------------------------------------

const QMetaObject *TpdTourSpo::LineClass() const
{
    // The static casts to TpdTourSpoLine in Line() and Delete() rely on the document's lines being
    // of this class.
    return &TpdTourSpoLine::staticMetaObject;
}

TpdTourSpoLine *TpdTourSpo::Line(int index)
{
    return static_cast<TpdTourSpoLine *>(Lines()->GetItem(index));
}

// The header only forward-declares most of the referenced classes, so these bodies stand here,
// where the includes above supply the full definitions.
SCS_REFN_IMPL(TpdTourSpo, ProviderId, Provider, TpdOrg, m_provider)
SCS_REFN_IMPL(TpdTourSpo, CountryId, Country, TpdCountry, m_country)
SCS_REFN_IMPL(TpdTourSpo, ResortId, Resort, TpdCity, m_resort)
SCS_REFN_IMPL(TpdTourSpo, BuildingId, Building, TpdBuilding, m_building)
SCS_REFN_IMPL(TpdTourSpo, ExcelTemplateId, ExcelTemplate, TpdFormBaseNsi, m_excelTemplate)
SCS_REFN_IMPL(TpdTourSpo, RootId, Root, TpdTourSpo, m_root)

TpdTourSpoDiscountsList *TpdTourSpo::cachedList(TpdTourSpoDiscountsList *&list, const QString &queryName)
{
    // The pointer comes in by reference, so the load fills the member itself. An empty result is
    // still a list, so a document without such rows is not queried again. The query uses the id
    // the document has at the first call.
    if (!list)
        list = namedList<TpdTourSpoDiscountsList>(this, &TpdTourSpoDiscounts::staticMetaObject, GetID(),
                                                  QStringLiteral("SpoDocID"), queryName);
    return list;
}

TpdTourSpoDiscountsList *TpdTourSpo::DiscountsList()
{
    return cachedList(m_discounts, QStringLiteral("CreateBySpoDoc"));
}

TpdTourSpoDiscountsList *TpdTourSpo::HotelServicesList()
{
    // The rows have the same class and table as the discounts; the query alone separates the two
    // lists.
    return cachedList(m_hotelServices, QStringLiteral("CreateBySpoDocHotelServices"));
}

TpdTourSpoLineList *TpdTourSpo::AllList()
{
    if (!m_all)
        m_all = namedList<TpdTourSpoLineList>(this, &TpdTourSpoLine::staticMetaObject, GetID(), QStringLiteral("SpoID"),
                                              QStringLiteral("CreateBySpoDocForReport"));
    return m_all;
}

void TpdTourSpo::dropCaches()
{
    // Pointers handed out earlier by the list getters are invalid after this. Each member goes
    // back to null because the getters take a non-null pointer as already loaded.
    delete m_discounts;
    m_discounts = nullptr;
    delete m_hotelServices;
    m_hotelServices = nullptr;
    delete m_all;
    m_all = nullptr;
    FreeLines();
}

void TpdTourSpo::CopyFrom(TPDObject *source)
{
    // The fields are copied before any test, so a source of another class or one without an id
    // still gets this far; it just has no stored rows to follow.
    TpdFlowDocCur::CopyFrom(source);
    auto *from = qobject_cast<TpdTourSpo *>(source);
    if (!from || !from->HasID())
        return;
    // The new rows are written straight to the database with this document's id as their owner, so
    // the id has to exist by now. The fields have already been copied when this throws.
    if (!HasID())
        throw EFWError(QStringLiteral("Документ-копия должен быть сохранен до копирования содержимого"));
    TDMSession *session = GetSession();
    // The rows to copy, counted so that each part gets its run of new ids.
    std::unique_ptr<TpdTourSpoLineList> lines(FlowLinesByDocID<TpdTourSpoLineList>(session, LineClass(), from->GetID()));
    // These lists are separate from the cached ones: they are created under the session, held by
    // unique_ptr and gone when the method ends.
    std::unique_ptr<TpdTourSpoLineCostsList> costs(namedList<TpdTourSpoLineCostsList>(
        session, &TpdTourSpoLineCosts::staticMetaObject, from->GetID(), QStringLiteral("SpoDocID"),
        QStringLiteral("CreateBySpoDoc")));
    std::unique_ptr<TpdTourSpoDiscountsList> discounts(namedList<TpdTourSpoDiscountsList>(
        session, &TpdTourSpoDiscounts::staticMetaObject, from->GetID(), QStringLiteral("SpoDocID"),
        QStringLiteral("CreateBySpoDoc")));
    std::unique_ptr<TpdTourSpoDiscountsList> services(namedList<TpdTourSpoDiscountsList>(
        session, &TpdTourSpoDiscounts::staticMetaObject, from->GetID(), QStringLiteral("SpoDocID"),
        QStringLiteral("CreateBySpoDocHotelServices")));
    std::unique_ptr<TpdTourPriceList> prices(TpdTourPriceList::CreateBySpoDoc(session, from->GetID()));
    // One entry per kind of row, with number as the value the CopyDoc script gets in Part. Lines
    // must stay first, because parts[0] supplies the line id run to all passes. Discounts and
    // hotel services share a class, hence one entry and one id run: 4 discounts and 2 services
    // reserve 6 ids.
    struct Part
    {
        int number;
        TPDClass cls;
        int count;
        TObjectID base;
        TObjectID step;
    } parts[] = {{1, &TpdTourSpoLine::staticMetaObject, lines->Count(), {}, {}},
                 {2, &TpdTourSpoLineCosts::staticMetaObject, costs->Count(), {}, {}},
                 {3, &TpdTourSpoDiscounts::staticMetaObject, discounts->Count() + services->Count(), {}, {}},
                 {4, &TpdTourPrice::staticMetaObject, prices->Count(), {}, {}}};
    // The document's mapper serves here just to reach the SQL session that creates the queries.
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(session, &staticMetaObject, false));
    for (Part &part : parts) {
        if (part.count == 0)
            continue;
        // The run has to be reserved before the script starts, since its first id and step are
        // parameters. With 3 lines, base 50 and step 1, the new lines' run is 50, 51, 52.
        part.base = reserveIdRun(session, part.cls, part.count, part.step);
        std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
        // IdBase and IdStep describe the run of the current part. LineBase and LineStep repeat the
        // run of the lines, so later parts know which ids the new lines were given; in the first
        // pass both pairs are equal.
        OpenSQLFile(session, &staticMetaObject, query.get(),
                    QVariantList {from->GetID().toDouble(), GetID().toDouble(), part.number, part.base.toDouble(),
                                  part.step.toDouble(), parts[0].base.toDouble(), parts[0].step.toDouble()},
                    QStringList {QStringLiteral("DocFromID"), QStringLiteral("DocToID"), QStringLiteral("Part"),
                                 QStringLiteral("IdBase"), QStringLiteral("IdStep"), QStringLiteral("LineBase"),
                                 QStringLiteral("LineStep")},
                    QStringLiteral("CopyDoc"));
        query->Close();
    }
    // The script wrote rows past the objects in memory, so lists loaded earlier would not show
    // them. The next access reads them afresh.
    dropCaches();
}

void TpdTourSpo::Delete()
{
    if (LineClass()) {
        DiscountsList()->DeleteAllAndSave();
        HotelServicesList()->DeleteAllAndSave();
        // Costs are deleted directly and not through the line's own Delete(), which in the idle
        // state would ask a question for a line with costs and could be declined halfway. The
        // lines themselves are left to the base class.
        TpdFlowLineDatNumList *lines = GetLines();
        for (int i = lines->Count() - 1; i >= 0; --i)
            static_cast<TpdTourSpoLine *>(lines->Item(i))->CostsList()->DeleteAllAndSave();
    }
    // the per-place prices refer to the document: they go before it
    if (HasID()) {
        // The document caches no list of these prices, so they are read here just for deletion; a
        // document without an id is not queried.
        std::unique_ptr<TpdTourPriceList> prices(TpdTourPriceList::CreateBySpoDoc(GetSession(), GetID()));
        prices->DeleteAllAndSave();
    }
    // Comes last, once the rows that depend on the lines and the document have been deleted.
    TpdFlowDocCur::Delete();
}

// --- line ----------------------------------------------------------------------------------------

const QMetaObject *TpdTourSpoLine::DocClass() const
{
    return &TpdTourSpo::staticMetaObject;
}

SCS_REFN_IMPL(TpdTourSpoLine, BaseNsiPlaceTypeId, BaseNsiPlaceType, TpdFormBaseNsi, m_baseNsiPlaceType)
SCS_REFN_IMPL(TpdTourSpoLine, BaseNsiPlaceCategoriesId, BaseNsiPlaceCategories, TpdFormBaseNsi, m_baseNsiPlaceCategories)
SCS_REFN_IMPL(TpdTourSpoLine, BaseNsiPlaceAccommodationId, BaseNsiPlaceAccommodation, TpdFormBaseNsi,
              m_baseNsiPlaceAccommodation)
SCS_REFN_IMPL(TpdTourSpoLine, BaseNsiFoodTypeId, BaseNsiFoodType, TpdFormBaseNsi, m_baseNsiFoodType)

TpdTourSpoLineCostsList *TpdTourSpoLine::CostsList()
{
    // The line is passed as the list's owner, and owningLine() depends on that when it climbs from
    // a cost through its list to the line.
    if (!m_costs)
        m_costs = namedList<TpdTourSpoLineCostsList>(this, &TpdTourSpoLineCosts::staticMetaObject, GetID(),
                                                     QStringLiteral("SpoLineID"), QStringLiteral("CreateBySpoLine"));
    return m_costs;
}

void TpdTourSpoLine::Delete()
{
    // Outside the idle state the costs are neither loaded, asked about nor deleted here, so the
    // caller has to deal with them first, as the document's Delete() does.
    if (IsIdle() && CostsList()->Count() > 0) {
        if (!AskYesNo(QStringLiteral("Удалить вместе с вложениями?"), TQuestionKind::Confirmation))
            return;
        // The costs refer to the line by its id, so they go before it. A refusal above returns
        // before anything has changed.
        CostsList()->DeleteAllAndSave();
    }
    TpdFlowLineCur::Delete();
}

void TpdTourSpoLine::CopyFromWithCosts(TpdTourSpoLine *source)
{
    Assign(source);
    // Saved before the costs are copied, because each copy takes this line's id as its SpoLineId.
    Save();
    TpdTourSpoLineCostsList *from = source->CostsList();
    for (int i = 0; i < from->Count(); ++i) {
        TpdTourSpoLineCosts *cost = from->ItemAt(i);
        // Adding through this line's own list also lets SetPsum below find the line, and with it
        // the currency used for rounding.
        auto *copy = static_cast<TpdTourSpoLineCosts *>(CostsList()->AddNew());
        copy->SetSpoLineId(GetID());
        // The start goes in while the end is still empty, so the period is first compared when the
        // end arrives. For 1 to 10 June, the start passes alone and then 10 June is tested against
        // 1 June.
        copy->SetDatBeg(cost->DatBeg());
        copy->SetDatEnd(cost->DatEnd());
        copy->SetPsum(cost->Psum());
        copy->Save();
    }
}

// --- cost ----------------------------------------------------------------------------------------

SCS_REFN_IMPL(TpdTourSpoLineCosts, SpoLineId, SpoLine, TpdTourSpoLine, m_spoLine)
SCS_REFN_IMPL(TpdTourSpoLineCosts, TourPriceSettingId, TourPriceSetting, TpdTourPriceSetting, m_tourPriceSetting)

TpdTourSpoLine *TpdTourSpoLineCosts::owningLine()
{
    // Climbing the parents spares a lookup by id. A list created under something other than a
    // line, such as the session in CopyFrom, fails the cast and leads to SpoLineId; with that null
    // as well, the result is null and callers must allow for it.
    TFWObject *list = Parent();
    if (auto *line = list ? qobject_cast<TpdTourSpoLine *>(list->Parent()) : nullptr)
        return line;
    return SpoLineId().isNull() ? nullptr : SpoLine();
}

void TpdTourSpoLineCosts::SetDatBeg(TDateTime v)
{
    // Outside the idle state the value is stored without the checks below, so a period can be
    // filled in field by field.
    if (!SetDateTimeField(m_datBeg, v) || !IsIdle())
        return;
    if (m_datBeg.isNull())
        throw EFWError(QStringLiteral("Укажите начальную дату"));
    // Equal dates pass, which allows a period of one day; an end not yet given is not compared.
    if (!m_datEnd.isNull() && m_datBeg > m_datEnd)
        throw EFWError(WrongPeriod);
}

void TpdTourSpoLineCosts::SetDatEnd(TDateTime v)
{
    if (!SetDateTimeField(m_datEnd, v) || !IsIdle())
        return;
    // The field already holds the new value here, so a caller that catches the error still finds
    // it in the object.
    if (m_datEnd.isNull())
        throw EFWError(QStringLiteral("Укажите конечную дату"));
    if (m_datEnd < m_datBeg)
        throw EFWError(WrongPeriod);
}

void TpdTourSpoLineCosts::SetPsum(double v)
{
    if (!SetFloatField(m_psum, v) || !IsIdle())
        return;
    TpdTourSpoLine *line = owningLine();
    // Without a line or a currency the price stays unrounded, but the zero test below still
    // applies.
    if (TpdCurrency *currency = line ? line->GetCurrency() : nullptr)
        SetFloatField(m_psum, currency->RoundSum(m_psum));
    // Tested after rounding, so a price that rounds away is refused too: with two digits 0.004
    // becomes 0. Negative prices pass.
    if (m_psum == 0)
        throw EFWError(QStringLiteral("Сумма не заполнена"));
}

// --- discount ------------------------------------------------------------------------------------

SCS_REFN_IMPL(TpdTourSpoDiscounts, TourSpoId, TourSpo, TpdTourSpo, m_tourSpo)
SCS_REFN_IMPL(TpdTourSpoDiscounts, BaseNsiDiscountTypeId, BaseNsiDiscountType, TpdFormBaseNsi, m_baseNsiDiscountType)
SCS_REFN_IMPL(TpdTourSpoDiscounts, BaseNsiHotelServiceId, BaseNsiHotelService, TpdFormBaseNsi, m_baseNsiHotelService)
SCS_REFN_IMPL(TpdTourSpoDiscounts, EdizId, Ediz, TpdEDIZ, m_ediz)

void TpdTourSpoDiscounts::checkDates()
{
    // Unlike a cost, a discount may leave either date empty; the comparison needs both, and equal
    // dates pass.
    if (!m_datBeg.isNull() && !m_datEnd.isNull() && m_datBeg > m_datEnd)
        throw EFWError(WrongPeriod);
}

void TpdTourSpoDiscounts::SetDatBeg(TDateTime v)
{
    if (!SetDateTimeField(m_datBeg, v) || !IsIdle())
        return;
    checkDates();
    // Happens only while the end is empty. A start of 5 July sets the end to 5 July too; moving
    // the start to 7 July later is refused, because the end is now filled and 7 is after 5. To
    // shift a period forward, set the end first.
    if (m_datEnd.isNull())
        SetDatEnd(m_datBeg);
}

void TpdTourSpoDiscounts::SetDatEnd(TDateTime v)
{
    // Clearing the end is accepted, and the next new start given while idle then fills it again.
    if (SetDateTimeField(m_datEnd, v) && IsIdle())
        checkDates();
}

void TpdTourSpoDiscounts::AssignAndSave(TpdTourSpoDiscounts *source)
{
    Assign(source);
    Save();
}

// --- mappers -------------------------------------------------------------------------------------

TdmTourSpo::TdmTourSpo(TDMSession *session)
    : TdmFlowDocCur3(session)
{
    // Property names are plain strings that the compiler doesn't check, so renaming a Q_PROPERTY
    // in the header means changing its string here as well.
    const QMetaObject *c = &TpdTourSpo::staticMetaObject;
    AddField(c, QStringLiteral("ProviderId"), QStringLiteral("provider_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("CountryId"), QStringLiteral("country_id"), QStringLiteral("COUNTRY"));
    AddField(c, QStringLiteral("ResortId"), QStringLiteral("resort_id"), QStringLiteral("CITY"));
    AddField(c, QStringLiteral("BuildingId"), QStringLiteral("building_id"), QStringLiteral("BUILDING"));
    AddField(c, QStringLiteral("Attachment"), QStringLiteral("Attachment"), QString(), 250);
    AddField(c, QStringLiteral("ExcelFile"), QStringLiteral("excel_file"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 4000);
    AddField(c, QStringLiteral("ErrorInfo"), QStringLiteral("error_info"), QString(), 250);
    AddField(c, QStringLiteral("PriceColumns"), QStringLiteral("PriceColumns"), QString(), 250);
    AddField(c, QStringLiteral("ExcelTemplateId"), QStringLiteral("base_nsi_excel_templ_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("ExcelTemplates"), QStringLiteral("excel_templates"), QString(), 500);
    AddField(c, QStringLiteral("SeasonYear"), QStringLiteral("SeasonYear"));
    AddField(c, QStringLiteral("SeasonDescr"), QStringLiteral("SeasonDescr"), QString(), 250);
    // Refers back to the documents' own table: an offer and the price document it came from are
    // rows of the same kind.
    AddField(c, QStringLiteral("RootId"), QStringLiteral("root_id"), QStringLiteral("TOUR_SPO"));
}

// The link to the document goes to the base constructor as column and table, which is why it is
// missing from the fields below.
TdmTourSpoLine::TdmTourSpoLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("tour_spo_id"), QStringLiteral("tour_spo"))
{
    const QMetaObject *c = &TpdTourSpoLine::staticMetaObject;
    AddField(c, QStringLiteral("BaseNsiPlaceTypeId"), QStringLiteral("base_nsi_place_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiPlaceCategoriesId"), QStringLiteral("base_nsi_place_categories_id"),
             QStringLiteral("BASE_NSI"));
    // The column name is shorter than the property name, so one can't be derived from the other.
    AddField(c, QStringLiteral("BaseNsiPlaceAccommodationId"), QStringLiteral("base_nsi_place_accomm_id"),
             QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiFoodTypeId"), QStringLiteral("base_nsi_food_type_id"), QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("Info2"), QStringLiteral("Info2"), QString(), 250);
}

TdmTourSpoLineCosts::TdmTourSpoLineCosts(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTourSpoLineCosts::staticMetaObject;
    // Costs are not flow lines, so their link to the line is mapped as an ordinary field, and code
    // that creates a cost sets it itself, as CopyFromWithCosts does.
    AddField(c, QStringLiteral("SpoLineId"), QStringLiteral("spo_line_id"), QStringLiteral("tour_spo_line"));
    AddField(c, QStringLiteral("TourPriceSettingId"), QStringLiteral("price_setting_id"),
             QStringLiteral("tour_price_settings"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("psum"));
}

TdmTourSpoDiscounts::TdmTourSpoDiscounts(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdTourSpoDiscounts::staticMetaObject;
    AddField(c, QStringLiteral("TourSpoId"), QStringLiteral("tour_spo_id"), QStringLiteral("tour_spo"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    // This reference and the hotel service below point to the same table; which of the two is
    // filled tells a discount or surcharge from a hotel service.
    AddField(c, QStringLiteral("BaseNsiDiscountTypeId"), QStringLiteral("base_nsi_discount_type_id"),
             QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("BaseNsiHotelServiceId"), QStringLiteral("base_nsi_hotel_service_id"),
             QStringLiteral("BASE_NSI"));
    AddField(c, QStringLiteral("Discount"), QStringLiteral("Discount"));
    AddField(c, QStringLiteral("EdizId"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("Combination"), QStringLiteral("combination"));
    AddField(c, QStringLiteral("Condition"), QStringLiteral("Condition"), QString(), 250);
}

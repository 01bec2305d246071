// Tourists, their links to vouchers and booking requests, and their mapper.
#include "tour_pd_tourist.h"

#include "tour_named.h"
#include "tour_pd_price.h"
#include "tour_pd_voucher.h"

#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_country.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <core/system/form_pd_base_nsi.h>

#include <memory>

// Keeps tourists as shared records and writes the link rows that tie a tourist to a voucher or a
// booking request, a new link together with its own price row. AddToVoucher and AddToDemand both
// end in addLink, which saves the tourist, looks for an existing link and then writes price and
// link under a savepoint. Removals, the main-tourist change and the membership checks run named
// SQL through TourRunNamed, whose result tells whether a row came back. VoucherList and Price are
// read on demand and kept in the object. The mapper at the end ties the properties to columns.
bool TourRunNamed(TDMSession *session, TPDClass cls, const QVariantList &values,
    const QStringList &names, const QString &queryName)
{
    auto *mapper = static_cast<TSQLObjectBase *>(::GetDMObject(session, cls, false));
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    // Values and names are matched by position, so both lists must have the same length and order.
    OpenSQLFile(session, cls, query.get(), values, names, queryName);
    // Has to be read before Close. A statement that returns no rows gives false even when it did
    // its work, so false is not a sign of failure; the deleting callers ignore the result.
    const bool any = query->Active() && !query->Eof();
    query->Close();
    return any;
}

std::function<void()> &TourLinkLookupHook()
{
    // One function-local static is handed out by reference, so an assignment through the call
    // replaces the hook for the whole process until an empty function is assigned.
    static std::function<void()> hook;
    return hook;
}

namespace {

// The three savepoint statements in addLink join this name into their text, so they must all take
// it from here.
const QString Savepoint = QStringLiteral("TOUR_TOURIST_LINK");

} // namespace

TpdTourTourist::TpdTourTourist(TFWObject *owner)
    : TpdFlowDoc(owner)
    , m_sex(new TPickObject(this, SexNames()))
{ }

const QStringList &TpdTourTourist::SexNames()
{
    // The position is what gets stored (see Sex.ValueIndex in the mapper): "CHD" is 3. A new title
    // belongs at the end, because one put in the middle would change the meaning of rows already
    // saved.
    static const QStringList names {QStringLiteral("MR"), QStringLiteral("MS"),
        QStringLiteral("MRS"), QStringLiteral("CHD"), QStringLiteral("INF"), QStringLiteral("MISS"),
        QStringLiteral("MSTR")};
    return names;
}

SCS_REF_IMPL(TpdTourTourist, Country, TpdCountry, m_country)
SCS_REF_IMPL(TpdTourTourist, City, TpdCity, m_city)
SCS_REF_IMPL(TpdTourTourist, ClientType, TpdFormBaseNsi, m_clientType)

TObjectID TpdTourTourist::ParentID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_parentId), m_parent);
}

void TpdTourTourist::SetParentID(TObjectID v)
{
    // The tourist's own id is ignored and the previous head of family stays. HasID() comes first
    // so that an unsaved tourist is not compared by an id it does not have yet.
    if (HasID() && v == GetID())
        return;
    SetReference(m_parentId, m_parent, v);
}

TpdTourTourist *TpdTourTourist::Parent()
{
    return GetReference(m_parent, m_parentId);
}

QString TpdTourTourist::NameFullParent()
{
    if (ParentID().isNull())
        return QStringLiteral("Выберите туриста");
    return Parent()->NameLast() + u' ' + Parent()->NameFirst();
}

QString TpdTourTourist::AddressInfo()
{
    // City() is followed only when an id is set.
    const QString city = CityID().isNull() ? QString() : City()->Name();
    // Empty parts keep their separators: with nothing but a street the result is two blanks, the
    // street and two more blanks.
    return QStringList {city, m_postIndex, m_postStreet, m_postBuild, m_postFlat}.join(u' ');
}

TpdTourVoucherList *TpdTourTourist::VoucherList()
{
    if (!m_voucherList)
        m_voucherList = TpdTourVoucherList::CreateByTouristID(this, GetID());
    return m_voucherList;
}

TpdTourPrice *TpdTourTourist::Price()
{
    // The flag, not the pointer, marks the work as done, so a tourist without a price is
    // remembered too and the query is not repeated.
    if (m_priceRead)
        return m_price;
    TpdTourVoucherList *vouchers = VoucherList();
    TPDObject *current = vouchers->Count() > 0 ? vouchers->GetCurrent() : nullptr;
    // Leaves m_priceRead unset, so a later call tries again once there is a current voucher.
    if (!current)
        return nullptr;
    m_priceRead = true;
    std::unique_ptr<TPDList> prices(
        TPDList::CreateBySQLFile(nullptr, GetSession(), &TpdTourPrice::staticMetaObject,
            QVariantList {TourIdValue(GetID()), TourIdValue(current->GetID())},
            QStringList {QStringLiteral("TouristID"), QStringLiteral("VoucherId")},
            QStringLiteral("CreateByTouristOrder")));
    // The list is freed on return, so the price is created again by its id with the tourist as
    // owner and can be kept in m_price.
    if (prices->Count() > 0)
        m_price = static_cast<TpdTourPrice *>(
            TPDObject::CreateById(&TpdTourPrice::staticMetaObject, this, prices->Item(0)->GetID()));
    return m_price;
}

bool TpdTourTourist::LoadByPasportNum(const QString &number)
{
    // The search runs in a separate list, and this object is loaded only after a row was found.
    std::unique_ptr<TPDList> rows(
        TPDList::CreateBySQLFile(nullptr, GetSession(), &staticMetaObject, QVariantList {number},
            QStringList {QStringLiteral("Num")}, QStringLiteral("LoadByPasportNum")));
    if (rows->Count() == 0)
        return false;
    Load(rows->Item(0)->GetID());
    return true;
}

void TpdTourTourist::AddToVoucher(
    int mainFlag, TObjectID voucherId, double sum, TObjectID currencyId)
{
    addLink(QStringLiteral("VoucherId"), mainFlag, voucherId, sum, currencyId);
}

void TpdTourTourist::AddToDemand(int mainFlag, TObjectID demandId, double sum, TObjectID currencyId)
{
    addLink(QStringLiteral("DemandId"), mainFlag, demandId, sum, currencyId);
}

// linkColumn has two uses: it is the property name in the lookup filter and it selects the setter
// further down. Any name other than "VoucherId" ends in SetDemandId, so a third kind of link would
// need its own branch.
void TpdTourTourist::addLink(
    const QString &linkColumn, int mainFlag, TObjectID docId, double sum, TObjectID currencyId)
{
    // The save has to come before values is built: a new tourist gets its id there, and both the
    // lookup and the link row carry that id.
    SetModified(true);
    SaveKeepModified();
    TDMSession *session = GetSession();
    const QStringList names {QStringLiteral("TouristID"), linkColumn};
    const QVariantList values {TourIdValue(GetID()), TourIdValue(docId)};
    // Run once before writing and again after a failed write, each time with a fresh object, so
    // the first answer cannot leak into the second.
    const auto linked = [&]() {
        std::unique_ptr<TpdVoucherTourist> link(new TpdVoucherTourist(session));
        return link->LoadByFilter(names, values);
    };
    // The flag, sum and currency of this call are dropped for a tourist already linked: a link
    // made with 100 keeps 100 when the call brings 150.
    if (linked())
        return;
    // The first parentheses fetch the hook and the second run it; an empty std::function would
    // throw when called, hence the test.
    if (TourLinkLookupHook())
        TourLinkLookupHook()();
    // The price and the link go in together: a second desk that linked the same pair meanwhile
    // makes the unique index refuse the link, and its link is the one kept.
    ExecInTransaction(session, QStringLiteral("SAVEPOINT ") + Savepoint);
    try {
        std::unique_ptr<TpdTourPrice> price(new TpdTourPrice(session));
        price->SetCurAviaTranID(TourIsZeroId(currencyId) ? GetBaseCurrencyID(session) : currencyId);
        price->SetPSumAviaTran(sum);
        // Saved ahead of the link, which stores the id this price receives.
        price->Save();
        std::unique_ptr<TpdVoucherTourist> link(new TpdVoucherTourist(session));
        link->SetTouristID(GetID());
        if (linkColumn == QLatin1String("VoucherId"))
            link->SetVoucherId(docId);
        else
            link->SetDemandId(docId);
        link->SetMainTourist(mainFlag);
        link->SetTourPriceId(price->GetID());
        link->Save();
    } catch (const EFWError &) {
        // Takes back the price row along with the refused link, but keeps the caller's earlier
        // work and the tourist saved above. It must run before the second lookup, so that the
        // lookup sees none of this attempt.
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT ") + Savepoint);
        if (linked())
            return;
        // There is still no link, so the failure had another cause and the caller has to deal with
        // it.
        throw;
    }
    ExecInTransaction(session, QStringLiteral("RELEASE SAVEPOINT ") + Savepoint);
}

void TpdTourTourist::DelFromVoucher(TObjectID voucherId)
{
    TourRunNamed(GetSession(), &staticMetaObject,
        QVariantList {TourIdValue(GetID()), TourIdValue(voucherId)},
        QStringList {QStringLiteral("TouristID"), QStringLiteral("VoucherID")},
        QStringLiteral("DelFromVoucher"));
}

void TpdTourTourist::DelFromDemand(TObjectID demandId)
{
    // Both statements below are fed from this one pair of lists, so their parameters must keep the
    // same names.
    const QVariantList values {TourIdValue(GetID()), TourIdValue(demandId)};
    const QStringList names {QStringLiteral("TouristID"), QStringLiteral("DemandID")};
    TourRunNamed(GetSession(), &staticMetaObject, values, names, QStringLiteral("DelFromDemand"));
    TourRunNamed(
        GetSession(), &staticMetaObject, values, names, QStringLiteral("DelFromDemandVoucher"));
}

bool TpdTourTourist::CheckIsInOrder()
{
    return TourRunNamed(GetSession(), &staticMetaObject, QVariantList {TourIdValue(GetID())},
        QStringList {QStringLiteral("ID")}, QStringLiteral("CheckIsInOrder"));
}

void TpdTourTourist::ChangeMainTourist(TpdTourTourist *tourist, int isMain, TObjectID voucherId)
{
    // The query is opened under the link class, unlike the other named queries here, which use the
    // tourist class. The tourist supplies the session and must not be null.
    TourRunNamed(tourist->GetSession(), &TpdVoucherTourist::staticMetaObject,
        QVariantList {isMain, TourIdValue(tourist->GetID()), TourIdValue(voucherId)},
        QStringList {
            QStringLiteral("IsMain"), QStringLiteral("TouristId"), QStringLiteral("VoucherId")},
        QStringLiteral("ChangeMainTourist"));
}

bool TpdTourTourist::CheckIsMainTourist(TpdTourTourist *tourist, TObjectID voucherId)
{
    return TourRunNamed(tourist->GetSession(), &staticMetaObject,
        QVariantList {TourIdValue(tourist->GetID()), TourIdValue(voucherId)},
        QStringList {QStringLiteral("TouristId"), QStringLiteral("VoucherId")},
        QStringLiteral("CheckIsMainTourist"));
}

namespace {

TpdTourTouristList *touristsBy(
    TFWObject *owner, const QVariant &value, const QString &name, const QString &query)
{
    // The first argument names the list class to create, which is what makes the cast valid.
    return static_cast<TpdTourTouristList *>(
        TPDList::CreateBySQLFile(&TpdTourTouristList::staticMetaObject, owner,
            &TpdTourTourist::staticMetaObject, value, name, query));
}

} // namespace

TpdTourTouristList *TpdTourTouristList::CreateByVoucherID(TFWObject *owner, TObjectID voucherId)
{
    return touristsBy(owner, voucherId.toDouble(), QStringLiteral("VoucherID"),
        QStringLiteral("CreateByVoucherID"));
}

TpdTourTouristList *TpdTourTouristList::CreateByDemandID(TFWObject *owner, TObjectID demandId)
{
    return touristsBy(
        owner, demandId.toDouble(), QStringLiteral("DemandID"), QStringLiteral("CreateByDemandID"));
}

TpdTourTouristList *TpdTourTouristList::CreateLikeName(TFWObject *owner, const QString &name)
{
    // Only the search text is raised to upper case here; the query has to do the same with the
    // names for the match to ignore case.
    return touristsBy(
        owner, name.toUpper(), QStringLiteral("aName"), QStringLiteral("CreateLikeName"));
}

TdmTourTourist::TdmTourTourist(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    // Each call pairs a property with a column, followed by the table a reference points to and
    // the size of a text. Properties are given as strings, so renaming one in the header compiles
    // without this list being adapted.
    const QMetaObject *c = &TpdTourTourist::staticMetaObject;
    AddField(c, QStringLiteral("PostIndex"), QStringLiteral("post_index"), QString(), 20);
    AddField(c, QStringLiteral("PostStreet"), QStringLiteral("post_street"), QString(), 250);
    AddField(c, QStringLiteral("PostBuild"), QStringLiteral("post_build"), QString(), 50);
    AddField(c, QStringLiteral("PostFlat"), QStringLiteral("post_flat"), QString(), 50);
    AddField(c, QStringLiteral("PassportEng"), QStringLiteral("passport_eng"), QString(), 250);
    AddField(c, QStringLiteral("DopInfoEng"), QStringLiteral("dop_info_eng"), QString(), 250);
    AddField(c, QStringLiteral("BirthDat"), QStringLiteral("birth_dat"));
    AddField(c, QStringLiteral("Passport"), QStringLiteral("passport"), QString(), 250);
    AddField(c, QStringLiteral("DopInfo"), QStringLiteral("dop_info"), QString(), 250);
    AddField(c, QStringLiteral("DatBso"), QStringLiteral("dat_bso"));
    AddField(c, QStringLiteral("NameFirst"), QStringLiteral("name_first"), QString(), 250);
    AddField(c, QStringLiteral("NameLast"), QStringLiteral("name_last"), QString(), 250);
    AddField(c, QStringLiteral("NameFirstEng"), QStringLiteral("name_first_eng"), QString(), 250);
    AddField(c, QStringLiteral("NameLastEng"), QStringLiteral("name_last_eng"), QString(), 250);
    // The dotted path reaches through the pick object to its index, so the column holds a number
    // and not the title.
    AddField(c, QStringLiteral("Sex.ValueIndex"), QStringLiteral("sex"));
    AddField(c, QStringLiteral("PasportNum"), QStringLiteral("pasport_num"), QString(), 50);
    AddField(c, QStringLiteral("Comment"), QStringLiteral("Comment"), QString(), 250);
    AddField(c, QStringLiteral("PasportDayMade"), QStringLiteral("pasport_day_made"));
    AddField(c, QStringLiteral("PasportDeliveryBy"), QStringLiteral("pasport_delivery_by"),
        QString(), 250);
    AddField(c, QStringLiteral("PasportDayEnd"), QStringLiteral("pasport_day_end"));
    AddField(
        c, QStringLiteral("CountryID"), QStringLiteral("country_id"), QStringLiteral("COUNTRY"));
    AddField(c, QStringLiteral("CityID"), QStringLiteral("city_id"), QStringLiteral("CITY"));
    AddField(c, QStringLiteral("Phone"), QStringLiteral("Phone"), QString(), 50);
    AddField(c, QStringLiteral("PhoneCell"), QStringLiteral("phone_cell"), QString(), 50);
    AddField(c, QStringLiteral("ClientTypeID"), QStringLiteral("client_type_id"),
        QStringLiteral("BASE_NSI"));
    // Points back to the tourists' own table, since the head of family is a tourist as well.
    AddField(
        c, QStringLiteral("ParentID"), QStringLiteral("parent_id"), QStringLiteral("tour_tourist"));
}

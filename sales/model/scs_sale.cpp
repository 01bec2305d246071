// Sales, their child lists, derived codes, copies and delete.
#include "scs_sale.h"

#include "scs_dm_sql_pay.h"
#include "scs_dm_sql_sale.h"
#include "scs_dm_sql_sale_advanced.h"
#include "scs_dm_sql_sale_detail.h"
#include "scs_dm_sql_tax.h"
#include "scs_dm_sql_tax_detail.h"
#include "scs_mapper.h"
#include "scs_pd_common.h"
#include "scs_pd_reestr.h"
#include "scs_pd_reestr_proverka.h"
#include "scs_pd_service.h"
#include "scs_pd_type_tax.h"
#include "scs_pd_typebso_num.h"
#include "scs_pd_validator.h"
#include "scs_settings.h"
#include "scs_sp_account.h"

#include <avia/avia_airport.h>
#include <blanks/bso_doc.h>
#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_import_reader.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_arena.h>
#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_routines.h>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Implements a sale document with its lazily loaded child lists, the codes and route text derived
// from them, and its copy and delete operations. A child list getter first lets an owning
// TpdSaleList read that kind of rows for a batch of neighbouring sales, and reads for the one sale
// otherwise. Observers on the coupon, tax and tax detail lists stamp added rows and note changes,
// so code that fills those lists in bulk works with the observers off. The list factories near the
// end open a query on a mapper and fill a list from it, whole or in pages.
enum ListKind { KindCoupons = 1, KindTaxes = 2, KindTaxDetails = 3 };

QString nameOf(QObject *object)
{
    return object ? object->property("Name").toString() : QString();
}

// Whether the named template of the sale table gives a row, on a query of its own.
bool templateHasRows(TDMSession *session, const QString &name, const QVariantList &values, const QStringList &names)
{
    return ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, name, values, names);
}

// The coupons in NumCoup order.
QList<TpdSaleDetail *> sortedCoupons(TpdSaleDetailList *list)
{
    QList<TpdSaleDetail *> coupons;
    for (int i = 0; i < list->Count(); ++i)
        coupons << static_cast<TpdSaleDetail *>(list->Item(i));
    // Only this list of pointers is sorted, the sale's own list keeps its order. The stable sort
    // leaves coupons with equal numbers in list order, so the route and the indicators come out
    // the same on each call.
    std::stable_sort(coupons.begin(), coupons.end(),
                     [](TpdSaleDetail *a, TpdSaleDetail *b) { return a->NumCoup() < b->NumCoup(); });
    return coupons;
}

// A missing airport gives an empty code, not an error: a leg with no departure airport and the
// destination XXX reads "-XXX" in a route.
QString airportCode(TpdAirport *airport)
{
    return airport ? airport->CodeSim() : QString();
}

} // namespace

// --- the sale --------------------------------------------------------------------------------

SCS_REF_IMPL(TpdSale, BsoType, TpdBSOType, m_bsoType)
SCS_REF_IMPL(TpdSale, BsoDoc, TpdBSODoc, m_bsoDoc)
SCS_REF_IMPL(TpdSale, TypeOperation, TpdScsTypeOperation, m_typeOperation)
SCS_REF_IMPL(TpdSale, Org, TpdOrg, m_org)
SCS_REF_IMPL(TpdSale, Pdr, TpdPdr, m_pdr)
SCS_REF_IMPL(TpdSale, Validator, TpdScsValidator, m_validator)
SCS_REF_IMPL(TpdSale, Airport, TpdAirport, m_airport)
TObjectID TpdSale::CurFareDeclID() const
{
    // The helper takes the id by non-const reference because it works on the id and the loaded
    // object together, hence the cast in a const getter.
    return ReferenceID(const_cast<TObjectID &>(m_curFareDeclId), m_curFareDecl);
}

TpdCurrency *TpdSale::CurFareDecl()
{
    return GetReference(m_curFareDecl, m_curFareDeclId);
}

QString TpdSale::SumInWorld()
{
    // without a fare currency there are no word forms to write the fare with
    TpdCurrency *currency = CurFareDecl();
    if (!currency || !currency->HasID())
        return QString();
    return currency->SumToText(false, false, PsumFareDecl(), QStringLiteral(". AND "), false).toUpper();
}

TObjectID TpdSale::CurFareID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_curFareId), m_curFare);
}

TpdCurrency *TpdSale::CurFare()
{
    return GetReference(m_curFare, m_curFareId);
}
SCS_REF_IMPL(TpdSale, SPay, TpdTypePay, m_sPay)
SCS_REF_IMPL(TpdSale, ScsReestrProverka, TpdScsReestrProverka, m_scsReestrProverka)
TObjectID TpdSale::MolID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_molId), m_mol);
}

TObjectID TpdSale::SCurrencyID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_sCurrencyId), m_sCurrency);
}

TObjectID TpdSale::ReestrEID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_reestrEId), m_reestrE);
}


// The position in this list is the status index the code works with, so repeated names are
// separate states and the order must stay. CopyDocument relies on it: it tests for an index above
// 4 (5 is sent for payment, 6 is paid) and falls back to 4 or 3.
const QStringList &TpdSale::TicketStatusNames()
{
    static const QStringList names {QStringLiteral("Загружен"),  QStringLiteral("Загружен"),
                                    QStringLiteral("Распечатан"), QStringLiteral("Распечатан"),
                                    QStringLiteral("Ручной"),     QStringLiteral("Отправленный на оплату"),
                                    QStringLiteral("Оплаченный")};
    return names;
}

TpdSale::TpdSale(TFWObject *owner)
    : TpdFlowDoc(owner)
{
    // The status object exists from construction on and is owned by the sale, so SetReportID and
    // CopyDocument use it without a null check.
    m_ticketStatus = new TPickObject(this, TicketStatusNames());
}

QString TpdSale::NumStr() const
{
    // Fifteen significant digits keep a ten-digit blank number whole: 2401234567 prints as is,
    // while Qt's default of six digits would give 2.40123e+09.
    const auto g = [](double v) { return QString::number(v, 'g', 15); };
    return g(m_cpn) + QLatin1Char(' ') + m_kodAvia + QLatin1Char(' ') + g(m_num) + QLatin1Char(' ')
        + QString::number(m_ch);
}

// The prefix list is read once for the sale object and then reused. Clear leaves it in place, so a
// sale object that is emptied and filled again goes on with the same prefixes.
TpdScsTypebsoNumList *TpdSale::prefixes()
{
    if (!m_prefixes)
        m_prefixes = TpdScsTypebsoNumList::CreateAll(this);
    return m_prefixes;
}

bool TpdSale::isTicketAndBlankNumber(const QString &number)
{
    // The empty test comes first, so a sale without a number does not cause the prefix list to be
    // read.
    return !number.isEmpty() && prefixes()->IsTicketAndBlankNumber(number);
}

// An edit of the number also carries it into Num and Ch when the prefix list says that the ticket
// number is the blank number too. During a load or a save the field is just stored, since Num and
// Ch then have values of their own that must not be overwritten. SetSabreCh does the same for the
// digit, so the two may be set in either order.
void TpdSale::SetSabreNum(const QString &v)
{
    if (!SetStringField(m_sabreNum, v) || Loading || Saving)
        return;
    if (isTicketAndBlankNumber(v)) {
        bool ok = false;
        // Spaces around the number are dropped before the conversion, and text that is no number
        // gives Num 0 instead of leaving the previous blank number standing.
        const double n = v.trimmed().toDouble(&ok);
        SetNum(ok ? n : 0);
        SetCh(m_sabreCh);
    }
}

void TpdSale::SetSabreCh(int v)
{
    if (!SetIntegerField(m_sabreCh, v) || Loading || Saving)
        return;
    if (isTicketAndBlankNumber(m_sabreNum))
        SetCh(m_sabreCh);
}

QString TpdSale::BSOTypeName()
{
    return BsoType() ? BsoType()->CodeSim() : QString();
}

// Gives 0 when there is no blank type. The callers' switches have no case for 0, so such a sale
// falls to their default branch.
static int formOf(TpdBSOType *type)
{
    return type ? int(type->GetBSOFormID().toInt()) : 0;
}

QString TpdSale::BSOTypeNameSimple()
{
    switch (formOf(BsoType())) {
    case 1:
        return QStringLiteral("Пассажирский");
    case 2:
        return QStringLiteral("Багажный");
    case 3:
        return QStringLiteral("МСО");
    default:
        return QString();
    }
}

// Forms 4 and 101020 both count as tbGruz. BSOTypeNameSimple has no name for either of them, so
// code that needs to tell these blanks apart from a missing type has to ask here.
TTypeBlank TpdSale::TypeBlank()
{
    switch (formOf(BsoType())) {
    case 1:
        return TTypeBlank::tbPas;
    case 2:
        return TTypeBlank::tbBag;
    case 3:
        return TTypeBlank::tbMCO;
    case 4:
    case 101020:
        return TTypeBlank::tbGruz;
    default:
        return TTypeBlank::tbNone;
    }
}

QString TpdSale::NumRegDatReg()
{
    // Both the id and the loaded document are tested, so a sale that is not written off gives
    // empty text and not a number without a document behind it.
    if (DocID().isNull() || !BsoDoc())
        return QString();
    return QStringLiteral("№ ") + QString::number(BsoDoc()->NumReg()) + QStringLiteral(" от ")
        + BsoDoc()->DatReg().toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString TpdSale::TypeOperationName()
{
    return nameOf(TypeOperation());
}

int TpdSale::OperationCode()
{
    return TypeOperation() ? TypeOperation()->Code() : 0;
}

// The loaded parent belongs to the previous id, so it is deleted here and MainParent reads the new
// one when it is next asked. Pointers got from MainParent before the change are dead after it.
void TpdSale::SetMainParentID(TObjectID v)
{
    if (m_mainParentId == v)
        return;
    m_mainParentId = v;
    delete m_mainParent;
    m_mainParent = nullptr;
    SetModified(true);
}

// The parent is read on first use, owned by this sale and kept until SetMainParentID changes the
// id. A sale without a main sale gives null, which the MainParent... getters turn into 0 or empty
// text.
TpdSale *TpdSale::MainParent()
{
    if (!m_mainParent && !m_mainParentId.isNull())
        m_mainParent = static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, this, m_mainParentId));
    return m_mainParent;
}

double TpdSale::MainParentCh()
{
    return MainParent() ? MainParent()->Ch() : 0;
}

double TpdSale::MainParentCpn()
{
    return MainParent() ? MainParent()->Cpn() : 0;
}

QString TpdSale::MainParentKodAvia()
{
    return MainParent() ? MainParent()->KodAvia() : QString();
}

QString TpdSale::MainParentNum()
{
    return MainParent() ? MainParent()->SabreNum() : QString();
}

// A sale without an id gets an empty list and no query, since no stored sale can name it as its
// main sale yet. No observer is put on this list, unlike the coupon and tax lists.
TpdSaleList *TpdSale::MainChildren()
{
    if (!m_mainChildren && !childListFromOwner(TChildKind::MainChildren))
        m_mainChildren = HasID() ? TpdSaleList::CreateByMainSale(this, this) : new TpdSaleList(this);
    return m_mainChildren;
}

// Null is the one value accepted: it drops the loaded list, so that the next MainChildren call
// reads it again. The throw comes before the delete, so a refused call leaves the list as it was.
void TpdSale::SetMainChildren(TpdSaleList *list)
{
    if (list)
        throw EFWError(QStringLiteral("Can't assign value for Children property"));
    delete m_mainChildren;
    m_mainChildren = nullptr;
}

QString TpdSale::OrgName()
{
    return nameOf(Org());
}

QString TpdSale::WholeName()
{
    return Org() ? Org()->WholeName() : QString();
}

QString TpdSale::PdrName()
{
    return nameOf(Pdr());
}

TpdMol *TpdSale::Mol()
{
    return GetReference(m_mol, m_molId);
}

// In an edit, choosing the Mol also fills in its PdrId when the sale has no Pdr. A Pdr that is
// already set stays, and a load or a copy changes nothing but the reference itself.
void TpdSale::SetMolID(TObjectID v)
{
    if (!SetReference(m_molId, m_mol, v) || !IsIdle())
        return;
    if (PdrID().isNull() && Mol())
        SetPdrID(Mol()->property("PdrId").value<TObjectID>());
}

QString TpdSale::MolName()
{
    return nameOf(Mol());
}

void TpdSale::SetOrigDist(const QString &v)
{
    QString text = v;
    // The limit of 20 characters is applied to edits alone: a typed route of 25 characters shows
    // the message and keeps its first 20. A value that arrives while the sale is not idle is
    // stored at full length and without a message.
    if (IsIdle() && text.size() > 20) {
        ShowInfo(QStringLiteral("Внимание! Введен некорректный маршрут!\r\nЗначение ") + QuotedValue(text)
                 + QStringLiteral(" превышает допустимую длину (Макс. 20)"));
        text = text.left(20);
    }
    SetStringField(m_origDist, text);
}

QString TpdSale::Way()
{
    // Operation code 3 shows a fixed word in place of the route, whatever coupons the sale has.
    if (OperationCode() == 3)
        return QStringLiteral("Аннулированный");
    return GetRouteText();
}

QString TpdSale::CurFareDeclName()
{
    return CurFareDecl() ? CurFareDecl()->Kod() : QString();
}

QString TpdSale::CurFareName()
{
    return CurFare() ? CurFare()->Kod() : QString();
}

// Writes the value into both declared fare fields. The second one is set with Loading raised, so
// that it is stored like a loaded value and not treated as a separate edit.
void TpdSale::SetPSumFareDecl2(double v)
{
    if (!SetFloatField(m_psumFareDecl2, v))
        return;
    const bool was = Loading;
    Loading = true;
    SetFloatField(m_psumFareDecl, v);
    // The earlier value is put back rather than false, so a call made in the middle of a load does
    // not end the loading state for the fields that follow.
    Loading = was;
}

void TpdSale::SetPsumTotalReadOnly(double v)
{
    if (m_psumTotalReadOnly == v)
        return;
    m_psumTotalReadOnly = v;
    SetModified(true);
}


// A baggage blank (form 2) counts its pieces, or its weight when there are no pieces: 2 pieces and
// 15 of weight give 2, no pieces and 15 of weight give 15. A passenger blank counts as 1 and the
// other forms as 0.
double TpdSale::GetCountPass()
{
    switch (formOf(BsoType())) {
    case 2:
        return m_excessPiece != 0 ? m_excessPiece : m_excessWeight;
    case 1:
        return 1;
    default:
        return 0;
    }
}

// Finds the first sale operation (code 1) with this airline code and number and gives the course
// of that sale's payment currency on that sale's date. The result is 0 when the sale has no
// airline code or number, when no such row exists, or when the row has no currency, so a caller
// has to treat 0 as "no course".
double TpdSale::CourseReturn()
{
    if (m_kodAvia.isEmpty() || m_num == 0)
        return 0;
    auto *mapper = ScsMapperOf<TSQLObjectBase>(GetSession(), &TpdSale::staticMetaObject);
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    TSQLParams params;
    AddParam(params, QStringLiteral("KOD_AVIA"), TFieldType::String, m_kodAvia);
    AddParam(params, QStringLiteral("NUM"), TFieldType::Float, m_num);
    // The order decides which row counts: the earliest date first, then the lowest id among sales
    // of one date, so that repeated calls use the same sale.
    mapper->OpenSQLWithParams(QStringLiteral("select s.cur_fare_id, s.dat from scs_sale s, scs_type_operation o "
                                             "where o.id = s.type_operation_id and o.code = 1 and s.kod_avia = :KOD_AVIA "
                                             "and s.num = :NUM order by s.dat, s.scs_sale_id"),
                              QString(), params, query.get());
    if (query->Eof())
        return 0;
    // Both values are taken out before the query is closed, because the currency read below runs
    // its own query.
    const TObjectID currencyId = VariantToObjectID(query->FieldValue(0));
    const QVariant dat = query->FieldValue(1);
    query->Close();
    if (currencyId.isNull())
        return 0;
    std::unique_ptr<TPDObject> currency(TPDObject::CreateById(&TpdCurrency::staticMetaObject, GetSession(), currencyId));
    const QDateTime when = dat.toDateTime();
    return static_cast<TpdCurrency *>(currency.get())->GetCourse(2, TDateTime::fromDateTime(when));
}

TpdCurrency *TpdSale::SCurrency()
{
    return GetReference(m_sCurrency, m_sCurrencyId);
}

void TpdSale::SetSCurrencyID(TObjectID v)
{
    SetReference(m_sCurrencyId, m_sCurrency, v);
    // Only an edit carries the shadow currency into the payment currency: a copy (the identity
    // cache's, CopyFrom) writes the never-stored shadow after CurFareID and would wipe it.
    if (IsIdle())
        SetCurFareID(v);
}

// --- reports and registers -----------------------------------------------------------------------

TObjectID TpdSale::GetReportID()
{
    return ReferenceID(m_reportId, m_report);
}

void TpdSale::SetReportID(TObjectID v)
{
    if (!SetReferenceID(m_reportId, m_report, v))
        return;
    // a copy (the working copy of a dialog) takes the report without a log entry or a status
    if (!IsIdle())
        return;
    WriteLog(1, QStringLiteral("Включение в отчет"), QString(), 1);
    m_ticketStatus->SetValueIndex(4);
}

// Finds the report in two ways: by the owner when the sale is an item of a report's list, else by
// the stored report id. The class is looked up by name on each call, and without a registered
// class there is no report at all, even when the id is set.
TPDObject *TpdSale::GetReport()
{
    const TPDClass reportClass = FindPDClass(ReportClassName());
    if (!reportClass)
        return nullptr;
    // An item of a report's list: the report that owns the list.
    for (TFWObject *up = Parent(); up; up = up->Parent()) {
        if (up->metaObject()->inherits(reportClass))
            return static_cast<TPDObject *>(up);
        // The walk climbs through lists only. For a sale in a list owned by a report it goes sale,
        // list, report. An owner that is neither a list nor a report ends it, and the stored id is
        // used instead.
        if (!qobject_cast<TPDList *>(up))
            break;
    }
    if (m_reportId.isNull())
        return nullptr;
    return GetReferenceObject(reportClass, m_report, m_reportId);
}

TpdScsReestr *TpdSale::ReestrE()
{
    return GetReference(m_reestrE, m_reestrEId);
}

// The register must be in place before the check, because its currency is read through ReestrE().
// The check belongs to edits alone, and a register without a currency accepts a sale in any
// currency.
void TpdSale::SetReestrEID(TObjectID v)
{
    if (!SetReference(m_reestrEId, m_reestrE, v) || !IsIdle())
        return;
    if (ReestrE() && !ReestrE()->CurrencyID().isNull() && ReestrE()->CurrencyID() != CurFareID())
        throw EFWError(QStringLiteral("Валюта расчета не совпадает с валютой реестра"));
}

QString TpdSale::GetReestr()
{
    return ReestrE() ? ReestrE()->Name() : QString();
}

QString TpdSale::GetReestrShortName()
{
    return ReestrE() ? ReestrE()->ShortName() : QString();
}

// --- settlement-file codes ---------------------------------------------------------------------

QString TpdSale::GetTransactionCode()
{
    // The order of the tests matters. With m_eTicket at 1 the code is TKTT whatever the blank
    // form, unless the operation is 2 or 3, so the choice by form below is reached only by the
    // other sales. For instance, operation 1 with form 2 gives XSBM without the flag and TKTT with
    // it.
    const int code = OperationCode();
    if (m_eTicket == 1 && code != 2 && code != 3)
        return QStringLiteral("TKTT");
    if (code == 3)
        return QStringLiteral("CANX");
    if (code == 1) {
        switch (formOf(BsoType())) {
        case 1:
            return QStringLiteral("TKTA");
        case 2:
            return QStringLiteral("XSBM");
        case 3:
            return QStringLiteral("MCOA");
        default:
            return QString();
        }
    }
    if (code == 2)
        return QStringLiteral("RFND");
    return QString();
}

// Turns a coupon status index into its letter, always one character long, since GetCouponUseInd
// builds a fixed-width field from the results. Index 3 is O, or F when the flag is set, and an
// index outside 0 to 5 gives a space.
QString TpdSale::CouponLetter(int index, bool flag)
{
    static const char letters[] = {'V', 'F', 'S', 'O', 'R', 'N'};
    if (flag && index == 3)
        return QStringLiteral("F");
    if (index >= 0 && index <= 5)
        return QString(QLatin1Char(letters[index]));
    return QStringLiteral(" ");
}

// Knows three of the six letters that CouponLetter can give: V, F and S go back to 0, 1 and 2. O,
// R and N give -1 like any unknown text, so this is no full inverse.
int TpdSale::CouponIndexOfLetter(const QString &letter)
{
    if (letter == QLatin1String("F"))
        return 1;
    if (letter == QLatin1String("S"))
        return 2;
    if (letter == QLatin1String("V"))
        return 0;
    return -1;
}

// The result is always four characters, one for each coupon in number order, padded with spaces.
// Two coupons with the indexes 1 and 0 give "FV" and two spaces, and operation 3 gives four spaces
// without looking at the coupons.
QString TpdSale::GetCouponUseInd(bool flag)
{
    if (OperationCode() == 3)
        return QStringLiteral("    ");
    const QList<TpdSaleDetail *> coupons = sortedCoupons(GetDetailList());
    QString text;
    for (int i = 0; i < 4; ++i)
        text += i < coupons.size() ? CouponLetter(coupons[i]->TypeCoupon()->ValueIndex(), flag) : QStringLiteral(" ");
    return text;
}

// For operation 2 it marks with 1 the places of the coupons whose index is 4: when the second of
// two coupons has it, the result is "0100". The places follow the order of the list, and coupons
// after the fourth are left out. Other operations give empty text, not zeros.
QString TpdSale::GetRelatedCouponUseInd()
{
    if (OperationCode() != 2)
        return QString();
    QString text = QStringLiteral("0000");
    TpdSaleDetailList *list = GetDetailList();
    for (int i = 0; i < 4 && i < list->Count(); ++i)
        if (static_cast<TpdSaleDetail *>(list->Item(i))->TypeCoupon()->ValueIndex() == 4)
            text[i] = QLatin1Char('1');
    return text;
}

// The refunds follow the sales in the numbering: forms 1 to 3 give 1 to 3 for operation 1 and 4 to
// 6 for operation 2, so a refund of form 2 gives 5. Everything else gives 0.
int TpdSale::GetCycType()
{
    const int form = formOf(BsoType());
    if (form < 1 || form > 3)
        return 0;
    switch (OperationCode()) {
    case 1:
        return form;
    case 2:
        return form + 3;
    default:
        return 0;
    }
}

QString TpdSale::GetItineraryMark()
{
    const int code = OperationCode();
    const int form = formOf(BsoType());
    return (code == 1 || code == 2) && (form == 1 || form == 2) ? QStringLiteral("X") : QString();
}

// The result is always eight characters. Short text is padded on the left, so "1234" gets four
// spaces before it, and long text keeps its end, so "1234567890" becomes "34567890".
QString TpdSale::RightAlign8(const QString &text)
{
    return text.size() >= 8 ? text.right(8) : QString(8 - text.size(), QLatin1Char(' ')) + text;
}

// Puts the coupon digit in front of a ten-digit number and takes the remainder by 7. Coupon 1 and
// number 2401234567 make 12401234567, whose remainder is 1. A number of more than ten digits would
// run into the coupon's place.
int TpdSale::CheckDigit(double coupon, double number)
{
    // Rounding before the conversion matters: a plain cast cuts off the fraction, so a double
    // lying just below a whole number would give the digit of the number before it.
    const qint64 whole = qint64(std::llround(coupon * 1e10 + number));
    return int(whole % 7);
}

int TpdSale::CalcCheckDigit() const
{
    return CheckDigit(m_cpn, m_num);
}

// Uses the same coupon digit as CalcCheckDigit but takes the number from SabreNum. Text that is no
// number counts as 0, so the result is still a digit: coupon 1 then gives 4, the remainder of
// 10000000000.
int TpdSale::CalcSabreCheckDigit() const
{
    bool ok = false;
    const double n = m_sabreNum.trimmed().toDouble(&ok);
    return CheckDigit(m_cpn, ok ? n : 0);
}

// Lists the different fare codes of the first four coupons in the order they first appear: Y, Y, M
// gives "Y M". Empty codes are passed over.
QString TpdSale::GetFareBasisSummary()
{
    TpdSaleDetailList *list = GetDetailList();
    QStringList seen;
    QString text;
    for (int i = 0; i < 4 && i < list->Count(); ++i) {
        const QString code = static_cast<TpdSaleDetail *>(list->Item(i))->FareBasisCode();
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen << code;
        // When the first coupon has no code, the first code found gets a space before it, and the
        // trim at the end takes that space away.
        text += (text.isEmpty() && i == 0 ? QString() : QStringLiteral(" ")) + code;
    }
    return text.trimmed();
}

// Writes two texts: the payment codes and the fare codes. It therefore has to run after changes to
// the coupons as well as to the payments, and it loads both lists when they are not loaded yet.
void TpdSale::RefreshTypeOplTxt()
{
    QStringList codes;
    TpdPayList *pays = GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdTypePay *type = static_cast<TpdPay *>(pays->Item(i))->ScsTypePay();
        // A payment without a type adds an empty entry, so the places in the text match the
        // payments: three payments with no type on the second give "A,,B".
        codes << (type ? type->ShortName() : QString());
    }
    SetTypeOplTxt(codes.join(QLatin1Char(',')));
    SetTarifLevelGr(GetFareBasisSummary());
}

// Builds the route from the coupons in number order. For operations 1 and 4 connected coupons are
// chained and a break starts a new group, so A to B, B to C and D to E give "A-B-C D-E". For
// operation 2 only the coupons with index 4 count, and other operations give empty text. With
// withOrDest set the call also changes the sale's OrDest for operations 1 and 4.
QString TpdSale::BuildRoute(bool allCoupons, bool withOrDest)
{
    QString text;
    const QList<TpdSaleDetail *> coupons = sortedCoupons(GetDetailList());
    // The blank type limits how many coupons are used: a blank of two coupons takes the first two
    // even when the list holds four. A type with no positive count sets no limit.
    const int count = BsoType() && BsoType()->CountCoupon() > 0 ? std::min<int>(BsoType()->CountCoupon(), coupons.size())
                                                                 : int(coupons.size());
    const int code = OperationCode();
    if (code == 1 || code == 4) {
        QString origin;
        TpdSaleDetail *previous = nullptr;
        for (int i = 0; i < count; ++i) {
            TpdSaleDetail *c = coupons[i];
            // The list can hold coupons of dependent sales too, since ReloadDetailList reads them
            // with it. Without allCoupons those are passed over, and they do not become the
            // previous coupon either.
            if (!allCoupons && c->ScsSaleID() != GetID())
                continue;
            const int type = c->TypeCoupon()->ValueIndex();
            if (type == 1) {
                if (i == 0) {
                    text = airportCode(c->Airport()) + QLatin1Char('-') + airportCode(c->AirportTo());
                    origin = airportCode(c->Airport());
                } else if (previous && previous->AirportToID() == c->AirportID() && !c->AirportID().isNull()) {
                    // The coupon goes on from where the last one ended, so just its destination is
                    // added. The null test in the condition keeps two coupons without airports
                    // from passing as connected because their ids are equally null.
                    text += QLatin1Char('-') + airportCode(c->AirportTo());
                } else {
                    if (!text.isEmpty())
                        text += QLatin1Char(' ');
                    text += airportCode(c->Airport()) + QLatin1Char('-') + airportCode(c->AirportTo());
                }
                // Set again for each coupon of index 1, so the last one wins: for A to B and B to
                // C the value goes from AB to AC.
                if (withOrDest)
                    SetOrDest(origin + airportCode(c->AirportTo()));
            } else if (type == 2) {
                // A coupon of index 2 adds its destination after a semicolon and then becomes the
                // previous coupon, so a coupon that leaves from there still joins on: A to B, this
                // one to C, then C to D give "A-B;C-D".
                text += QLatin1Char(';') + airportCode(c->AirportTo());
            }
            previous = c;
        }
    } else if (code == 2) {
        for (int i = 0; i < count; ++i) {
            TpdSaleDetail *c = coupons[i];
            if (c->TypeCoupon()->ValueIndex() != 4)
                continue;
            if (text.isEmpty())
                text = airportCode(c->Airport()) + QLatin1Char('-') + airportCode(c->AirportTo());
            else
                text += QLatin1Char('-') + airportCode(c->AirportTo());
        }
    }
    return text;
}

// --- child lists -------------------------------------------------------------------------------

void TpdSale::hookList(TPDList *list, int kind)
{
    if (!list)
        return;
    if (kind == 0) {
        list->OnItemChange = nullptr;
        return;
    }
    list->OnItemChange = [this, kind](QObject *, TPDObject *item, int code) { onLineChanged(item, code, kind); };
}

// Reacts to a change in a hooked list. Code 1 gives a tax or tax detail row the sale's id, its
// payment currency and Kurs 1, and marks the sale as modified. The tax list is flagged as changed
// on the codes 1 to 3, the coupons on code 2 alone. Because of this stamping, rows that bring
// their own currency are put into these lists with the observer off.
void TpdSale::onLineChanged(TPDObject *item, int code, int listKind)
{
    switch (listKind) {
    case KindCoupons:
        if (code == 2)
            m_couponsChanged = true;
        break;
    case KindTaxes:
        if (code == 1) {
            auto *tax = static_cast<TpdTax *>(item);
            tax->SetScsSaleID(GetID());
            // The row takes the currency the sale has at this moment. Nothing here goes back over
            // the rows when the payment currency changes later.
            tax->SetCurrencyID(CurFareID());
            tax->SetKurs(1);
            SetModified(true);
        }
        if (code >= 1 && code <= 3)
            m_taxListChanged = true;
        break;
    case KindTaxDetails:
        if (code == 1) {
            auto *detail = static_cast<TpdTaxDetail *>(item);
            detail->SetScsSaleID(GetID());
            detail->SetCurrencyId(CurFareID());
            detail->SetKurs(1);
            SetModified(true);
        }
        break;
    default:
        break;
    }
}

// The list comes from one of three places: a batch read by the owning sale list, a query for this
// sale, or, for a sale without an id, a new empty list. In the first case LoadChildLists has
// already put the observer on, so it is hooked here just in the other two. The remaining getters
// follow the same pattern.
TpdSaleDetailList *TpdSale::GetDetailList()
{
    if (!m_detailList && !childListFromOwner(TChildKind::Coupons)) {
        m_detailList = HasID() ? TpdSaleDetailList::CreateBySaleID(this, nullptr, GetID()) : new TpdSaleDetailList(this);
        hookList(m_detailList, KindCoupons);
    }
    return m_detailList;
}

TpdTaxList *TpdSale::GetTaxList()
{
    if (!m_taxList && !childListFromOwner(TChildKind::Taxes)) {
        m_taxList = HasID() ? TpdTaxList::CreateBySaleID(this, nullptr, GetID()) : new TpdTaxList(this);
        hookList(m_taxList, KindTaxes);
    }
    return m_taxList;
}

TpdTaxDetailList *TpdSale::GetTaxDetailList()
{
    if (!m_taxDetailList && !childListFromOwner(TChildKind::TaxDetails)) {
        m_taxDetailList = HasID() ? TpdTaxDetailList::CreateBySaleID(this, nullptr, GetID()) : new TpdTaxDetailList(this);
        hookList(m_taxDetailList, KindTaxDetails);
    }
    return m_taxDetailList;
}

// Payments have no observer, so a payment added to this list is not given the sale's id by the
// list. CopyDocument sets it by hand, and IDChanged fills it in for payments that have none.
TpdPayList *TpdSale::GetPayList()
{
    if (!m_payList && !childListFromOwner(TChildKind::Pays))
        m_payList = HasID() ? TpdPayList::CreateBySaleID(this, nullptr, GetID()) : new TpdPayList(this);
    return m_payList;
}

TpdSaleAdvancedList *TpdSale::GetSaleAdvancedList()
{
    if (!m_saleAdvancedList && !childListFromOwner(TChildKind::SourceFiles))
        m_saleAdvancedList = HasID() ? TpdSaleAdvancedList::CreateBySale(this, GetID()) : new TpdSaleAdvancedList(this);
    return m_saleAdvancedList;
}

// Gives the list as it stands and never loads it. Null means not read yet, while an empty list
// means read and without rows. LoadChildLists depends on this difference to choose the sales that
// still need their rows.
TPDList *TpdSale::childList(TChildKind kind) const
{
    switch (kind) {
    case TChildKind::Coupons:
        return m_detailList;
    case TChildKind::Taxes:
        return m_taxList;
    case TChildKind::TaxDetails:
        return m_taxDetailList;
    case TChildKind::Pays:
        return m_payList;
    case TChildKind::SourceFiles:
        return m_saleAdvancedList;
    case TChildKind::MainChildren:
        return m_mainChildren;
    }
    return nullptr;
}

// Overwrites the pointer without freeing what was there, so it may be called only while childList
// gives null for the kind. LoadChildLists makes sure of that when it collects its batch.
TPDList *TpdSale::makeChildList(TChildKind kind)
{
    switch (kind) {
    case TChildKind::Coupons:
        return m_detailList = new TpdSaleDetailList(this);
    case TChildKind::Taxes:
        return m_taxList = new TpdTaxList(this);
    case TChildKind::TaxDetails:
        return m_taxDetailList = new TpdTaxDetailList(this);
    case TChildKind::Pays:
        return m_payList = new TpdPayList(this);
    case TChildKind::SourceFiles:
        return m_saleAdvancedList = new TpdSaleAdvancedList(this);
    case TChildKind::MainChildren:
        return m_mainChildren = new TpdSaleList(this);
    }
    return nullptr;
}

// Takes back a list that makeChildList made. Resetting the pointer matters as much as the delete,
// because null is what makes the next getter call read the rows again.
void TpdSale::dropChildList(TChildKind kind)
{
    delete childList(kind);
    switch (kind) {
    case TChildKind::Coupons:
        m_detailList = nullptr;
        break;
    case TChildKind::Taxes:
        m_taxList = nullptr;
        break;
    case TChildKind::TaxDetails:
        m_taxDetailList = nullptr;
        break;
    case TChildKind::Pays:
        m_payList = nullptr;
        break;
    case TChildKind::SourceFiles:
        m_saleAdvancedList = nullptr;
        break;
    case TChildKind::MainChildren:
        m_mainChildren = nullptr;
        break;
    }
}

// Payments, source files and dependent sales fall to the default, as their getters put no observer
// on them either.
void TpdSale::hookChildList(TChildKind kind)
{
    switch (kind) {
    case TChildKind::Coupons:
        hookList(m_detailList, KindCoupons);
        break;
    case TChildKind::Taxes:
        hookList(m_taxList, KindTaxes);
        break;
    case TChildKind::TaxDetails:
        hookList(m_taxDetailList, KindTaxDetails);
        break;
    default:
        break;
    }
}

// Works for a sale that has an id and sits directly in a TpdSaleList. The result is checked, not
// assumed: when another sale with the same id took the place in the batch, this one is still
// without its list, and the getter then reads it alone.
bool TpdSale::childListFromOwner(TChildKind kind)
{
    auto *sales = HasID() ? qobject_cast<TpdSaleList *>(Parent()) : nullptr;
    if (!sales)
        return false;
    sales->LoadChildLists(kind, sales->IndexOfChild(this));
    return childList(kind) != nullptr;
}

// Reads the coupons again, this time with those of the dependent sales, so the list may hold rows
// whose ScsSaleID is not this sale's. Pointers to the previous list or to its coupons are dead
// after the call, and edits not saved before it are gone.
TpdSaleDetailList *TpdSale::ReloadDetailList()
{
    delete m_detailList;
    m_detailList = TpdSaleDetailList::CreateWithChildren(this, nullptr, GetID());
    hookList(m_detailList, KindCoupons);
    return m_detailList;
}

TpdTaxDetailList *TpdSale::ReloadTaxDetailList()
{
    delete m_taxDetailList;
    m_taxDetailList = TpdTaxDetailList::CreateBySaleID(this, nullptr, GetID());
    hookList(m_taxDetailList, KindTaxDetails);
    return m_taxDetailList;
}

// Dropping the list also drops edits to its rows that were not saved. The next GetDetailList call
// reads the coupons of this sale alone, even if the dropped list came from ReloadDetailList.
void TpdSale::FreeDetailList()
{
    delete m_detailList;
    m_detailList = nullptr;
}

void TpdSale::FreeTaxList()
{
    delete m_taxList;
    m_taxList = nullptr;
}

bool TpdSale::CouponsChanged()
{
    m_couponsChanged = false;
    return false;
}

// --- links ------------------------------------------------------------------------------------

int TpdSale::FillFromReport()
{
    if (m_num == 0)
        return -1;
    TPDObject *report = GetReport();
    if (!report)
        return 0;
    SetOrgID(report->property("OrgID").value<TObjectID>());
    // The report's Pdr is set before its Mol on purpose: SetMolID fills in the Mol's own Pdr just
    // when the sale has none, so the report's value goes first.
    SetPdrID(report->property("PdrID").value<TObjectID>());
    // A cashier's report names its cashier.
    for (const char *name : {"TpdScsReportKassirBase", "TpdScsReportKassir"}) {
        const TPDClass kassirClass = FindPDClass(QString::fromLatin1(name));
        if (kassirClass && report->metaObject()->inherits(kassirClass)) {
            // The property is looked up before it is read. An undeclared property gives an invalid
            // QVariant, which turns into a null id and would wipe the Mol the sale already has.
            if (report->metaObject()->indexOfProperty("MolID") >= 0)
                SetMolID(report->property("MolID").value<TObjectID>());
            break;
        }
    }
    return 0;
}

// Looks up the service by process, blank form and the m_eTicket flag and takes over its operation
// type. When nothing matches, the service has no id and the sale keeps the type it had.
void TpdSale::SetTypeOperationByService()
{
    const TObjectID form = BsoType() ? BsoType()->GetBSOFormID() : TObjectID();
    std::unique_ptr<TpdScsService> service(
        TpdScsService::CreateByProcessForm(GetSession(), false, FlowProcessInID(), form, m_eTicket == 1));
    if (service->HasID())
        SetTypeOperationID(service->ScsTypeOperationId());
}

// Finds another sale with the same number and airline code, leaving out this sale's own id. A sale
// once found is kept, and it is not tied to the number it was found by, so FreeOtherSale must be
// called after the number or the airline code changes. When nothing is found the next call asks
// the database again.
TpdSale *TpdSale::GetOtherSaleByNum()
{
    if (m_otherSale)
        return m_otherSale;
    auto *mapper = ScsMapperOf<TSQLpdSale>(GetSession(), &TpdSale::staticMetaObject);
    // Written with no decimals and no exponent, so 2401234567 goes to the query as exactly these
    // ten digits.
    mapper->OpenOtherByNum(QString::number(m_num, 'f', 0), m_kodAvia, GetID());
    std::unique_ptr<TpdSale> other(new TpdSale(this));
    if (!mapper->FetchNext(other.get()))
        return nullptr;
    mapper->Dataset()->Close();
    m_otherSale = other.release();
    return m_otherSale;
}

void TpdSale::FreeOtherSale()
{
    delete m_otherSale;
    m_otherSale = nullptr;
}

TpdCurrency *TpdSale::GetNdeCurrency()
{
    if (!m_ndeCurrency) {
        m_ndeCurrency = TpdCurrency::CreateNde(GetSession());
        // The currency is created on the session and then moved under the sale, so that it is
        // destroyed together with the sale that caches it.
        m_ndeCurrency->setParent(this);
    }
    return m_ndeCurrency;
}

// Reads the same row again as a TpdSaleSP, because the report id wanted here is the one that class
// gives, which need not be this object's own. No report id, or a report for which the template
// gives no row, lets the caller go on; otherwise the method throws. A sale that was never saved is
// not checked.
void TpdSale::CheckNotInKassirReport()
{
    if (!HasID())
        return;
    std::unique_ptr<TPDObject> asKassir(TPDObject::CreateById(&TpdSaleSP::staticMetaObject, GetSession(), GetID()));
    const TObjectID reportId = static_cast<TpdSale *>(asKassir.get())->GetReportID();
    if (reportId.isNull())
        return;
    if (templateHasRows(GetSession(), QStringLiteral("CheckInReport"), {IDToStr(reportId)}, {QStringLiteral("ReportId")}))
        throw EFWError(QStringLiteral("Удаление невозможно. Бланк принадлежит отчёту кассира."));
}

// --- copies and lifecycle -----------------------------------------------------------------------

void TpdSale::Clear()
{
    TpdFlowDoc::Clear();
    for (TPDList **list : {reinterpret_cast<TPDList **>(&m_detailList), reinterpret_cast<TPDList **>(&m_taxDetailList),
                           reinterpret_cast<TPDList **>(&m_taxList), reinterpret_cast<TPDList **>(&m_payList),
                           reinterpret_cast<TPDList **>(&m_mainChildren),
                           reinterpret_cast<TPDList **>(&m_saleAdvancedList)}) {
        // Lists are dropped along with edits not saved, and the pointers become null so that the
        // getters read or create them again for whatever the object holds next.
        delete *list;
        *list = nullptr;
    }
}

// Empties what belongs to the previous ticket so that the object can serve for the next one. The
// coupons are not among the lists emptied and stay. The getters are used instead of the members,
// so lists not loaded yet are read first and their stored rows are covered too. Nothing is saved
// here.
void TpdSale::ClearForNewSale()
{
    GetTaxList()->DeleteAll();
    GetTaxDetailList()->DeleteAll();
    GetPayList()->DeleteAll();
    MainChildren()->DeleteAll();
    GetSaleAdvancedList()->DeleteAll();
    SetIsConj(0);
    // All setters in the braces must have exactly the same signature, because auto takes one type
    // from the whole list. A setter with another parameter type needs a call of its own.
    for (auto setter : {&TpdSale::SetRem, &TpdSale::SetFioPass, &TpdSale::SetAirlPassTicket, &TpdSale::SetTypeService,
                        &TpdSale::SetNumBrone, &TpdSale::SetKodOper, &TpdSale::SetProreitInfo, &TpdSale::SetPrPrint,
                        &TpdSale::SetFileSabre, &TpdSale::SetISI, &TpdSale::SetNumIATA, &TpdSale::SetIT, &TpdSale::SetPIT,
                        &TpdSale::SetEIT, &TpdSale::SetTypePay, &TpdSale::SetNumOld, &TpdSale::SetCityName,
                        &TpdSale::SetRem2, &TpdSale::SetSabreRem, &TpdSale::SetTourCode, &TpdSale::SetExchIssue,
                        &TpdSale::SetOriginalIssue})
        (this->*setter)(QString());
    SetOrigDist(QString());
    for (auto setter : {&TpdSale::SetCom, &TpdSale::SetPsumCom, &TpdSale::SetPsumTotal, &TpdSale::SetExcessPiece,
                        &TpdSale::SetExcessWeight, &TpdSale::SetNumPassTicket, &TpdSale::SetRate, &TpdSale::SetTax1,
                        &TpdSale::SetTax2, &TpdSale::SetTax4, &TpdSale::SetTaxOther})
        (this->*setter)(0);
    SetPsumFare(0);
    SetPsumFareDecl(0);
    SetRD(0);
    SetPsumTotalReadOnly(0);
}

// A copy by key from another sale is a move and saves the source twice, once without its document
// and once with it again. Any other copy goes straight to the base class.
void TpdSale::CopyFrom(TPDObject *source, bool byKey, bool asNew)
{
    auto *src = qobject_cast<TpdSale *>(source);
    if (!byKey || !src) {
        TpdFlowDoc::CopyFrom(source, byKey, asNew);
        return;
    }
    // A move: the source leaves its write-off document behind while it is copied.
    const TObjectID docId = src->DocID();
    src->SetDocID(TObjectID());
    src->Save();
    const TObjectID process = src->FlowProcessInID();
    TpdFlowDoc::CopyFrom(source, byKey, asNew);
    // Set after the base copy, which would otherwise have the last word: the copy has no write-off
    // document, takes the source's process and starts as being in work.
    SetDocID(TObjectID());
    SetFlowProcessInID(process);
    SetStatus(FlowStatus::InWork);
    src->SetDocID(docId);
    src->Save();
}

// Makes this sale a copy of the source: fields first, then rows, then the sale id in each row.
// What belongs to the one ticket is cleared, such as the passenger, the remark and the document.
// The rows are added to the lists as they stand, so the target is expected to have none. Nothing
// is saved here.
void TpdSale::CopyDocument(TpdSale *source)
{
    Assign(source);
    SetIsConj(0);
    SetRem(QString());
    SetFioPass(QString());
    SetInfo1(QString());
    SetInfo2(QString());
    SetInfo3(QString());
    SetDocID(TObjectID());
    // Both arrays must keep the same order, and payments must stay first, because the loop below
    // treats index 0 as the payment list.
    TPDList *lists[] = {GetPayList(), GetTaxList(), GetTaxDetailList(), GetDetailList()};
    TPDList *sources[] = {source->GetPayList(), source->GetTaxList(), source->GetTaxDetailList(),
                          source->GetDetailList()};
    // The observers go off while rows are copied, so that the tax rows keep the currency and Kurs
    // of the source instead of being stamped with those of this sale. They are put back once the
    // copying is done.
    for (TPDList *l : lists)
        hookList(l, 0);
    const bool kassir = GetScsIsKassirOperation(GetSession());
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < sources[k]->Count(); ++i) {
            TPDObject *item = lists[k]->AddNew();
            item->Assign(sources[k]->Item(i));
            if (k != 0)
                continue;
            auto *pay = static_cast<TpdPay *>(item);
            // Unless this is a cashier's operation, the additional date, number and information of
            // the payment are not taken over, since they describe the source's payment.
            if (!kassir) {
                pay->SetAddDat(TDateTime());
                pay->SetAddNum(QString());
                pay->SetAddInf(QString());
            }
            // A payment type with a cash register check must not bring the source's check number
            // along, so it is reset here for cashiers as well.
            if (pay->ScsTypePay() && pay->ScsTypePay()->TypeKassaCheck() != 0) {
                pay->SetAddInf(QString());
                pay->SetNumCheck(0);
            }
        }
    }
    // This has to come before the test of the number further down. When the setting does not keep
    // the number, SabreNum is empty by then, the test fails, and Num and Ch stay as Assign left
    // them.
    if (!ScsFlagTrue::Read(ScsReadText(GetSession(), {ScsKeyIsTakeSabreNum, ScsScope::Global})))
        SetSabreNum(QString());
    hookList(m_detailList, KindCoupons);
    hookList(m_taxList, KindTaxes);
    hookList(m_taxDetailList, KindTaxDetails);
    // The ids are written after the rows were assigned, so the source's id cannot remain in them.
    // For a sale not saved yet this id is null, and IDChanged fills it in later.
    const TObjectID own = GetID();
    for (int i = 0; i < m_payList->Count(); ++i)
        static_cast<TpdPay *>(m_payList->Item(i))->SetScsSaleID(own);
    for (int i = 0; i < m_taxList->Count(); ++i)
        static_cast<TpdTax *>(m_taxList->Item(i))->SetScsSaleID(own);
    for (int i = 0; i < m_taxDetailList->Count(); ++i)
        static_cast<TpdTaxDetail *>(m_taxDetailList->Item(i))->SetScsSaleID(own);
    for (int i = 0; i < m_detailList->Count(); ++i)
        static_cast<TpdSaleDetail *>(m_detailList->Item(i))->SetScsSaleID(own);
    if (isTicketAndBlankNumber(m_sabreNum)) {
        bool ok = false;
        const double n = m_sabreNum.trimmed().toDouble(&ok);
        SetNum(ok ? n : 0);
        SetCh(m_sabreCh);
    }
    // A copy cannot count as sent for payment or paid. The indexes 5 and 6 fall back to 4 when the
    // source or the copy is in a report and to 3 otherwise, so a copy of a paid sale outside any
    // report gets 3. Lower indexes are kept.
    if (m_ticketStatus->ValueIndex() > 4) {
        const bool inReport = !source->ReportBuchID().isNull() || !source->ReportKassirID().isNull()
            || !GetReportID().isNull();
        m_ticketStatus->SetValueIndex(inReport ? 4 : 3);
    }
}

// Makes this sale the one for the blank after the source's. The sale should have its id before the
// call, because the payment, tax, tax detail and source file rows are given that id and saved
// here. The coupons and the sale itself are left for the caller to save.
void TpdSale::CopyAsNextBlank(TpdSale *source)
{
    Assign(source);
    const TObjectID own = GetID();
    // Coupons are added to what the list already holds, while the four lists below are emptied
    // first.
    TpdSaleDetailList *coupons = GetDetailList();
    TpdSaleDetailList *sourceCoupons = source->GetDetailList();
    for (int i = 0; i < sourceCoupons->Count(); ++i) {
        auto *c = static_cast<TpdSaleDetail *>(coupons->AddNew());
        // A copy as a new row: the copy's own id stays 0.
        c->Assign(sourceCoupons->Item(i));
        c->SetScsSaleID(own);
    }
    TPDList *lists[] = {GetPayList(), GetTaxList(), GetTaxDetailList(), GetSaleAdvancedList()};
    TPDList *sources[] = {source->GetPayList(), source->GetTaxList(), source->GetTaxDetailList(),
                          source->GetSaleAdvancedList()};
    for (int k = 0; k < 4; ++k) {
        lists[k]->DeleteAll();
        for (int i = 0; i < sources[k]->Count(); ++i) {
            TPDObject *item = lists[k]->AddNew();
            item->Assign(sources[k]->Item(i));
            // The id is set through the property name because one loop serves four row classes.
            // Each of them has to publish ScsSaleID under exactly this name.
            item->setProperty("ScsSaleID", QVariant::fromValue(own));
        }
        lists[k]->SaveAll();
    }
    // The number goes up by one, so after 2401234567 comes 2401234568. It is counted from the
    // source, so calling this twice with the same source gives the same number.
    SetNum(source->Num() + 1);
    SetRem(QString());
    SetFileSabre(QString());
    SetProreitInfo(QString());
    SetDocID(TObjectID());
    SetIsConj(0);
    // Done after the saves, so that the lists count as modified whatever SaveAll left behind, and
    // a later save of the sale goes through them again.
    for (TPDList *l : lists)
        l->SetModified(true);
    SetModified(true);
}

// Works from the outside in: first the checks, then the rows of the dependent sales, those sales,
// this sale's own rows and at last the sale. In that order no row is left behind that names a sale
// already gone.
void TpdSale::Delete()
{
    // Every refusal comes before anything is deleted.
    if (HasID()
        && templateHasRows(GetSession(), QStringLiteral("CheckRefundSparavka"), {QVariant::fromValue(GetID())},
                           {QStringLiteral("aSaleID")}))
        throw EFWError(ScsRefundCertificateRefusal());
    CheckNotInKassirReport();
    if (HasID()) {
        std::unique_ptr<TPDList> imported(TPDList::CreateBySQLFile(
            &TpdSysExportFromList::staticMetaObject, GetSession(), &TpdSysExportFrom::staticMetaObject,
            QVariantList {QVariant::fromValue(GetID()), docTableName(), 0},
            QStringList {QStringLiteral("ID"), QStringLiteral("TABLENAME"), QStringLiteral("REC_TYPE")},
            QStringLiteral("CheckIsImported")));
        // An imported sale can be deleted by an administrator alone, and after a question.
        // Answering no returns without an exception and with nothing deleted, so a caller cannot
        // take a normal return as proof that the sale is gone.
        if (imported->Count() > 0) {
            if (!IsAdministrator())
                throw EFWError(QStringLiteral("Билет импортирован. Удаление 1 билета невозможно.\r\n"
                                              "Удалите весь отчет с билетами или обратитесь к администратору."));
            if (!AskYesNo(QStringLiteral("Внимание! Билет импортирован!\rВы уверены?"), TQuestionKind::Warning))
                return;
        }
    }
    // The conjunction and addition sales go with their own child rows.
    TpdSaleList *children = MainChildren();
    for (int i = 0; i < children->Count(); ++i) {
        TpdSale *child = children->GetItem(i);
        // The getters are called on purpose: a list not loaded yet is read here, since otherwise
        // its rows would stay in the database.
        for (TPDList *l : {static_cast<TPDList *>(child->GetDetailList()), static_cast<TPDList *>(child->GetPayList()),
                           static_cast<TPDList *>(child->GetTaxDetailList()), static_cast<TPDList *>(child->GetTaxList()),
                           static_cast<TPDList *>(child->GetSaleAdvancedList())})
            l->DeleteAllAndSave();
    }
    children->DeleteAllAndSave();
    for (TPDList *l : {static_cast<TPDList *>(GetDetailList()), static_cast<TPDList *>(GetPayList()),
                       static_cast<TPDList *>(GetTaxDetailList()), static_cast<TPDList *>(GetTaxList()),
                       static_cast<TPDList *>(GetSaleAdvancedList())})
        l->DeleteAllAndSave();
    TpdFlowDoc::Delete();
}

// Gives the sale's id to the rows already in memory, for instance when a new sale gets its id
// while its coupons still have none. The members are used and not the getters, so nothing is read
// from the database here.
void TpdSale::IDChanged()
{
    TpdFlowDoc::IDChanged();
    const TObjectID own = GetID();
    for (TPDList *list : {static_cast<TPDList *>(m_detailList), static_cast<TPDList *>(m_taxList),
                          static_cast<TPDList *>(m_taxDetailList), static_cast<TPDList *>(m_payList),
                          static_cast<TPDList *>(m_saleAdvancedList)}) {
        if (!list)
            continue;
        for (int i = 0; i < list->Count(); ++i) {
            TPDObject *item = list->Item(i);
            const TObjectID current = item->property("ScsSaleID").value<TObjectID>();
            // A row that already names a sale keeps it, which protects coupons of dependent sales
            // that ReloadDetailList put into the same list. When the sale has lost its own id, all
            // the rows lose theirs too.
            if (current.isNull() || !HasID())
                item->setProperty("ScsSaleID", QVariant::fromValue(own));
        }
    }
}

QVariant TpdSale::GetKodValue() const
{
    // The explicit QString matters when Qt's string builder is switched on: the sum is then a
    // temporary expression type and not a string that QVariant can hold.
    return QString(m_kodAvia + QLatin1Char('_') + m_sabreNum);
}

QString TpdSale::DocKindKey()
{
    return m_kodAvia + QLatin1Char('_') + BSOTypeName();
}

// --- lists ------------------------------------------------------------------------------------

namespace {

// The common path of the factories below: make the list, find the session's mapper for the item
// class, let the caller open a query on it, and fill the list from that query. The open function
// must use the mapper it is given, as Fill reads from the same one. Without an item class the
// list's own is used.
template<class List, class Mapper>
List *fillFrom(TFWObject *owner, TPDClass itemClass, const std::function<void(Mapper *)> &open)
{
    auto *list = new List(owner);
    const TPDClass cls = itemClass ? itemClass : list->PDClass();
    auto *mapper = ScsMapperOf<Mapper>(list->Session(), cls);
    open(mapper);
    list->Fill(cls, mapper);
    return list;
}

} // namespace

// Reads one kind of child rows for up to ChildBatch sales with a single query, so that walking
// through a long list does not cost a query for each sale. Either all the sales in the batch get
// their list, empty ones included, or none does and the exception goes on to the caller.
void TpdSaleList::LoadChildLists(TpdSale::TChildKind kind, int position)
{
    using Kind = TpdSale::TChildKind;
    const int count = Count();
    if (count == 0)
        return;
    // A position outside the list, such as -1 for a sale that was not found, is moved to the
    // nearest end.
    position = std::clamp(position, 0, count - 1);
    // The sales nearest the position: it and those after it, then those before it. Of two
    // sales of one id in a part only the first is read with it (the other reads with a later
    // part, or alone).
    QHash<qint64, TpdSale *> batch;
    QStringList ids;
    // Leaves out sales without an id, sales that already have this list, and a second sale of the
    // same id. What is left out does not use up room in the batch.
    const auto take = [&](int at) {
        auto *sale = qobject_cast<TpdSale *>(Item(at));
        if (!sale || !sale->HasID() || sale->childList(kind) || batch.contains(sale->GetID().raw))
            return;
        batch.insert(sale->GetID().raw, sale);
        ids << IDToStr(sale->GetID());
    };
    // Sales after the position go first, because a list is mostly walked forwards. With ten sales,
    // a batch of 4 and position 8, the sales 8, 9, 7 and 6 are taken.
    for (int at = position; at < count && batch.size() < ChildBatch; ++at)
        take(at);
    for (int at = position - 1; at >= 0 && batch.size() < ChildBatch; --at)
        take(at);
    if (batch.isEmpty())
        return;

    // The lists are made empty first, so that a sale with no rows has its (empty) list.
    TPDClass itemClass = nullptr;
    for (TpdSale *sale : std::as_const(batch)) {
        TPDList *list = sale->makeChildList(kind);
        itemClass = list->PDClass();
    }
    const bool mainChildren = kind == Kind::MainChildren;
    // Dependent sales point to their main sale by another column than the lines do. The same name
    // is used for the condition and for finding each row's sale below.
    const QString column = mainChildren ? QStringLiteral("main_id") : QStringLiteral("scs_sale_id");
    auto *mapper = ScsMapperOf<TSQLObjectBase>(Session(), itemClass);
    try {
        // The condition is added to the end of the select text, so the mapper's SelectSQL must not
        // have a where or order by part of its own. The rows come unordered, which is why coupons
        // are sorted where their order matters.
        mapper->OpenSQL(mapper->SelectSQL() + QStringLiteral(" where ") + column + QStringLiteral(" in (")
                            + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
                        QString());
        TSDQuery *rows = mapper->Dataset();
        const int at = rows->FieldIndex(column);
        if (at < 0)
            throw EFWError(QStringLiteral("TpdSaleList.LoadChildLists: column ") + column + QStringLiteral(" not found"));
        std::optional<TFWArenaScope> blocks;
        int made = 0;
        while (mapper->HasRows()) {
            // The sale is found before the item is made, because the item needs that sale's list
            // as its owner. FetchNext moves on by itself, so Next is called just for a row that is
            // passed over.
            TpdSale *sale = batch.value(VariantToObjectID(rows->FieldValue(at)).raw);
            if (!sale) {
                rows->Next();
                continue;
            }
            // A long read takes its items from blocks, as a list's own read does.
            if (++made == 4096)
                blocks.emplace();
            TPDObject *item = TPDObject::Create(itemClass, sale->childList(kind));
            if (!mapper->FetchNext(item)) {
                delete item;
                break;
            }
        }
        if (rows->Active())
            rows->Close();
    } catch (...) {
        // A half-filled list would look complete to the getters, so the lists of the whole batch
        // are dropped and get read again when they are next asked for.
        for (TpdSale *sale : std::as_const(batch))
            sale->dropChildList(kind);
        throw;
    }
    for (TpdSale *sale : std::as_const(batch)) {
        // The modified flag is cleared and the observer put on only after the reading, so that
        // loaded rows are neither stamped as new nor taken for changes by the user.
        sale->childList(kind)->SetModified(false);
        sale->hookChildList(kind);
    }
}

TpdSaleList *TpdSaleList::CreateSalesAndRefundsOfReport(TFWObject *owner, TPDClass itemClass, TObjectID reportId)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, itemClass,
                                             [&](TSQLpdSale *m) { m->OpenReportSalesAndRefunds(reportId); });
}

TpdSaleList *TpdSaleList::CreateByKassirReport(TFWObject *owner, TObjectID reportId)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr, [&](TSQLpdSale *m) { m->OpenByKassirReport(reportId); });
}

TpdSaleList *TpdSaleList::CreateByReportID(TFWObject *owner, TObjectID reportId, TPDClass itemClass)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, itemClass, [&](TSQLpdSale *m) { m->OpenByReportID(reportId); });
}

// The paged read: a mapper of its own holds the read's result, so that the session's sale
// mapper stays free for every other query meanwhile; the session's mapper finishes the read
// before the transaction ends.
struct TpdSaleList::TPagedRead
{
    std::unique_ptr<TSQLpdSale> reader;
    TPDClass itemClass = nullptr;
    // A guarded pointer, as the session's mapper may be destroyed before the list. It is then
    // null, and each use tests for that first.
    QPointer<TSQLpdSale> shared;
};

TpdSaleList::TpdSaleList(TFWObject *owner)
    : TPDList(owner)
{
    SetPDClass(&TpdSale::staticMetaObject);
}

TpdSaleList::~TpdSaleList()
{
    // The mapper holds this list while its read is open, so the list has to be taken off before it
    // is gone.
    if (m_paged && m_paged->shared)
        m_paged->shared->RemovePagedRead(this);
}

// Opens the query on a reader of its own, registers the list with the session's mapper and reads
// the first rows. The reader is opened before the list is registered, so a query that fails leaves
// nothing behind in the mapper, and the unique_ptr frees the list. A result that fits into the
// first part ends the paged read at once.
template<class Open>
TpdSaleList *TpdSaleList::createPaged(TFWObject *owner, TPDClass itemClass, int firstRows, const Open &open)
{
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(owner));
    const TPDClass cls = itemClass ? itemClass : list->PDClass();
    auto *shared = ScsMapperOf<TSQLpdSale>(list->Session(), cls);
    auto read = std::make_unique<TPagedRead>();
    // Created from the class of the session's mapper, so that a mapper made for a special item
    // class reads its rows in the same way here.
    read->reader.reset(static_cast<TSQLpdSale *>(TDMObject::CreateMapper(shared->metaObject(), list->Session())));
    read->itemClass = cls;
    read->shared = shared;
    open(read->reader.get());
    list->SetPDClass(cls);
    list->m_paged = std::move(read);
    shared->AddPagedRead(list.get());
    list->FetchMore(firstRows);
    list->SetModified(false);
    return list.release();
}

TpdSaleList *TpdSaleList::CreatePagedByReportID(TFWObject *owner, TObjectID reportId, int firstRows, TPDClass itemClass)
{
    return createPaged(owner, itemClass, firstRows, [&](TSQLpdSale *m) { m->OpenByReportID(reportId); });
}

TpdSaleList *TpdSaleList::CreatePagedByKassirReport(TFWObject *owner, TObjectID reportId, int firstRows)
{
    return createPaged(owner, nullptr, firstRows, [&](TSQLpdSale *m) { m->OpenByKassirReport(reportId); });
}

bool TpdSaleList::CanFetchMore() const
{
    return m_paged != nullptr;
}

bool TpdSaleList::IsComplete() const
{
    // A read that broke off has nothing more to fetch and is still not complete. Code that adds up
    // the loaded sales should therefore ask this and not CanFetchMore.
    return !m_paged && !m_pagedBroken;
}

void TpdSaleList::endPagedRead(bool broken)
{
    if (!m_paged)
        return;
    // The read is moved out first, so CanFetchMore is already false and a second call returns at
    // once while the mapper is being told. The reader and its query go with the local at the end.
    std::unique_ptr<TPagedRead> read = std::move(m_paged);
    if (read->shared)
        read->shared->RemovePagedRead(this);
    m_pagedBroken = m_pagedBroken || broken;
}

// Reads up to the given number of rows and returns how many came, or 0 when there is no open read.
// The paged read ends together with its last row: with 50 rows in all, a call for 50 already
// closes it and no further call is needed to find that out.
int TpdSaleList::FetchMore(int rows)
{
    if (!m_paged)
        return 0;
    TSQLpdSale *reader = m_paged->reader.get();
    const TPDClass cls = m_paged->itemClass;
    // reading rows is no change of the list
    const bool modified = GetModified();
    int made = 0;
    // a long part takes its items from blocks, as a whole read does
    std::optional<TFWArenaScope> blocks;
    if (rows >= 1024)
        blocks.emplace();
    try {
        while (made < rows && reader->HasRows()) {
            TPDObject *item = TPDObject::Create(cls, this);
            if (!reader->FetchNext(item)) {
                delete item;
                break;
            }
            ++made;
        }
    } catch (...) {
        // The rows read so far stay in the list, and the broken mark is what tells them from a
        // full result.
        endPagedRead(true);
        if (!modified)
            SetModified(false);
        throw;
    }
    if (!reader->HasRows())
        endPagedRead(false);
    // The flag is cleared only when it was not set before, so that a change the user made between
    // two parts is not forgotten.
    if (!modified)
        SetModified(false);
    return made;
}

void TpdSaleList::FetchAll()
{
    // One call asks for all the rows that remain. The loop ends when FetchMore has closed the
    // read, and an exception from it leaves the loop too.
    while (CanFetchMore())
        FetchMore(std::numeric_limits<int>::max());
}

namespace {

// The temporary list is there to give the session that belongs to the owner. Count and sums come
// from a query, so no sale is loaded, and the column name decides which kind of report the id
// means.
TpdSaleList::TReportTotals totalsOf(TFWObject *owner, const QString &column, TObjectID reportId)
{
    TpdSaleList list(owner);
    TpdSaleList::TReportTotals totals;
    ScsMapperOf<TSQLpdSale>(list.Session(), &TpdSale::staticMetaObject)
        ->ReportTotals(column, reportId, &totals.Count, &totals.PsumFare, &totals.PsumTotal);
    return totals;
}

} // namespace

TpdSaleList::TReportTotals TpdSaleList::TotalsOfReport(TFWObject *owner, TObjectID reportId)
{
    return totalsOf(owner, QStringLiteral("scs_report_to_airline_id"), reportId);
}

TpdSaleList::TReportTotals TpdSaleList::TotalsOfKassirReport(TFWObject *owner, TObjectID reportId)
{
    return totalsOf(owner, QStringLiteral("scs_report_to_kassir_id"), reportId);
}

TpdSaleList *TpdSaleList::CreateByMainSale(TFWObject *owner, TpdSale *mainSale)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr, [&](TSQLpdSale *m) { m->OpenByMainSale(mainSale); });
}

TpdSaleList *TpdSaleList::CreateByKodAviaNum(TFWObject *owner, const QString &kodAvia, double num)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr, [&](TSQLpdSale *m) { m->OpenByKodAviaNum(kodAvia, num); });
}

TpdSaleList *TpdSaleList::CreateNotWrittenOff(TFWObject *owner, TDateTime dateFrom, TDateTime dateTo)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr,
                                             [&](TSQLpdSale *m) { m->OpenWithoutDocument(dateFrom, dateTo); });
}

TpdSaleList *TpdSaleList::CreateMcoOfCashier(TFWObject *owner, TDateTime dat, TObjectID molId, TObjectID currencyId)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr,
                                             [&](TSQLpdSale *m) { m->OpenMcoOfMol(dat, molId, currencyId); });
}

TpdSaleList *TpdSaleList::CreateRefundsOfCashier(TFWObject *owner, TDateTime dat, TObjectID molId, TObjectID currencyId)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr,
                                             [&](TSQLpdSale *m) { m->OpenRefundsOfMol(dat, molId, currencyId); });
}

TpdSaleList *TpdSaleList::CreateOfPeriod(TFWObject *owner)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr, [&](TSQLpdSale *m) { m->OpenInWorkPeriod(); });
}

TpdSaleList *TpdSaleList::CreateByTicketStatus(TFWObject *owner, const QString &statusList, const QString &condition,
                                               TPDClass itemClass)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, itemClass,
                                             [&](TSQLpdSale *m) { m->OpenByTicketStatus(statusList, condition); });
}

TpdSaleList *TpdSaleList::CreateBySearch(TFWObject *owner, TDateTime dateFrom, TDateTime dateTo, double num,
                                         const QString &sabreNum, TObjectID molId)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(
        owner, nullptr, [&](TSQLpdSale *m) { m->OpenBySearch(sabreNum, num, dateFrom, dateTo, molId); });
}

TpdSaleList *TpdSaleList::CreateKassirReportedOfPeriod(TFWObject *owner, TObjectID processId, TObjectID currencyId,
                                                       TDateTime dateFrom, TDateTime dateTo)
{
    return fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr, [&](TSQLpdSale *m) {
        m->OpenKassirSalesInPeriod(processId, currencyId, dateFrom, dateTo);
    });
}

namespace {

// Drops the sales the predicate refuses from the list (nothing is deleted in the database).
void keepOnly(TpdSaleList *list, const std::function<bool(TpdSale *)> &keep)
{
    // Goes from the end because deleting a sale takes it out of the list and moves the later ones
    // down. A walk from the front would skip the sale after each deleted one.
    for (int i = list->Count() - 1; i >= 0; --i) {
        TpdSale *sale = list->GetItem(i);
        if (!keep(sale))
            delete sale;
    }
}

QString payTypeCode(TpdPay *pay)
{
    return pay->ScsTypePay() ? pay->ScsTypePay()->ShortName() : QString();
}

TObjectID inPayType(TFWObject *owner)
{
    std::unique_ptr<TpdTypePay> in(TpdTypePay::CreateByShortName(owner, QStringLiteral("IN")));
    return in->GetID();
}

} // namespace

// The query picks the candidates and the payments then decide, walked in list order until one of
// them settles it. The given payment keeps the sale, while a payment of an invoice type that
// already has an invoice line drops it. A sale that no payment settles is kept, including one
// without payments.
TpdSaleList *TpdSaleList::CreateForInvoice(TFWObject *owner, bool onlyNumbered, TDateTime dat, TObjectID currencyId,
                                           TObjectID payId)
{
    TpdSaleList *list = fillFrom<TpdSaleList, TSQLpdSale>(
        owner, nullptr, [&](TSQLpdSale *m) { m->OpenByInvoicePayOnDate(onlyNumbered, currencyId, dat); });
    keepOnly(list, [&](TpdSale *sale) {
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            auto *pay = static_cast<TpdPay *>(pays->Item(i));
            if (pay->GetID() == payId)
                return true;
            if (!pay->ScsTypePay() || pay->ScsTypePay()->IsCreateInvoice() != 1)
                continue;
            std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(sale->GetSession(), pay->GetID()));
            if (line->HasID())
                return false;
        }
        return true;
    });
    return list;
}

namespace {

// The sales the query opens with the pay type "IN", kept when one of their "IN" payments has no
// AddInf yet or is the given payment.
TpdSaleList *withOpenInPayment(TFWObject *owner, TObjectID payId,
                               const std::function<void(TSQLpdSale *, TObjectID)> &open)
{
    // The list is made just to reach the owner's session. The id of "IN" is looked up with it
    // first, so that this query is over before the one for the sales is opened.
    auto *probe = new TpdSaleList(owner);
    const TObjectID in = inPayType(probe->Session());
    delete probe;
    TpdSaleList *list = fillFrom<TpdSaleList, TSQLpdSale>(owner, nullptr, [&](TSQLpdSale *m) { open(m, in); });
    keepOnly(list, [&](TpdSale *sale) {
        TpdPayList *pays = sale->GetPayList();
        for (int i = 0; i < pays->Count(); ++i) {
            auto *pay = static_cast<TpdPay *>(pays->Item(i));
            // An empty AddInf marks the payment as still open. The null test keeps a payment
            // without an id from matching when no payment was given, as both ids would be null.
            if (payTypeCode(pay) == QLatin1String("IN")
                && (pay->AddInf().isEmpty() || (!payId.isNull() && pay->GetID() == payId)))
                return true;
        }
        return false;
    });
    return list;
}

} // namespace

TpdSaleList *TpdSaleList::CreateWithInFilter(TFWObject *owner, TObjectID currencyId, TObjectID payId)
{
    return withOpenInPayment(owner, payId,
                             [&](TSQLpdSale *m, TObjectID in) { m->OpenInWorkPeriodByPay(currencyId, in); });
}

TpdSaleList *TpdSaleList::CreateWithInNotInvoiced(TFWObject *owner, TDateTime dat, TObjectID currencyId)
{
    return withOpenInPayment(owner, TObjectID(),
                             [&](TSQLpdSale *m, TObjectID in) { m->OpenByPayOnDate(in, currencyId, dat); });
}

namespace {

// A new sale of the class (a plain sale when none) filled from the first row the query opens.
TpdSale *firstSale(TFWObject *owner, TPDClass cls, const std::function<void(TSQLpdSale *)> &open,
                   const std::function<bool(TpdSale *)> &accept = nullptr)
{
    // The result is never null: when no row fits, the caller gets an empty sale and has to look at
    // its id. The mapper is chosen by the class of the created sale, so the row is read by the
    // mapper of that class.
    std::unique_ptr<TpdSale> sale(static_cast<TpdSale *>(TPDObject::Create(cls ? cls : &TpdSale::staticMetaObject, owner)));
    auto *mapper = ScsMapperOf<TSQLpdSale>(sale->GetSession(), sale->metaObject());
    open(mapper);
    if (!accept) {
        mapper->FetchNext(sale.get());
        return sale.release();
    }
    std::unique_ptr<TpdSale> row(static_cast<TpdSale *>(TPDObject::Create(sale->metaObject(), owner)));
    while (mapper->FetchNext(row.get())) {
        if (accept(row.get()))
            return row.release();
        // Each row gets a fresh object, so values of a refused row cannot show through in the next
        // one. The refused object is freed by the reset.
        row.reset(static_cast<TpdSale *>(TPDObject::Create(sale->metaObject(), owner)));
    }
    return sale.release();
}

} // namespace

TpdSale *TpdSale::CreateByNumOld(TFWObject *owner, const QString &numOld, TObjectID saleId, TPDClass cls)
{
    return firstSale(owner, cls, [&](TSQLpdSale *m) { m->OpenByNumOld(numOld, saleId); });
}

TpdSale *TpdSale::CreateByNumKodAvia(TFWObject *owner, double num, const QString &kodAvia, TObjectID saleId,
                                     TObjectID otherSaleId, TPDClass cls)
{
    // Two sales can be left out: saleId is given to the query, and otherSaleId is tested on the
    // rows it returns. When the first row is the other sale the search goes on to the next, and
    // with a null otherSaleId the first row is taken.
    return firstSale(
        owner, cls, [&](TSQLpdSale *m) { m->OpenOtherByNum(QString::number(num, 'f', 0), kodAvia, saleId); },
        [&](TpdSale *s) { return otherSaleId.isNull() || s->GetID() != otherSaleId; });
}

TpdSale *TpdSale::CreateSpBySabreNum(TFWObject *owner, const QString &sabreNum, const QString &kodAvia, TObjectID saleId)
{
    return firstSale(owner, &TpdSaleSP::staticMetaObject,
                     [&](TSQLpdSale *m) { m->OpenOtherBySabreNum(sabreNum, kodAvia, saleId); });
}

TpdSale *TpdSale::CreateSpByRem2(TFWObject *owner, const QString &text)
{
    return firstSale(owner, &TpdSaleSP::staticMetaObject, [&](TSQLpdSale *m) { m->OpenByRem2(text); });
}

TpdSale *TpdSale::CreateByNumInKassirReport(TFWObject *owner, double num, TObjectID typeOperationId, TObjectID reportId,
                                            TPDClass cls)
{
    return firstSale(owner, cls, [&](TSQLpdSale *m) { m->OpenByNumInKassirReport(num, typeOperationId, reportId); });
}

TpdSaleDetailList *TpdSaleDetailList::CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId)
{
    return fillFrom<TpdSaleDetailList, TdmSaleDetail>(owner, itemClass,
                                                      [&](TdmSaleDetail *m) { m->OpenBySale(saleId); });
}

TpdSaleDetailList *TpdSaleDetailList::CreateWithChildren(TFWObject *owner, TPDClass itemClass, TObjectID saleId)
{
    return fillFrom<TpdSaleDetailList, TdmSaleDetail>(owner, itemClass,
                                                      [&](TdmSaleDetail *m) { m->OpenBySaleWithChildren(saleId); });
}

TpdTaxList *TpdTaxList::CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId)
{
    return fillFrom<TpdTaxList, TSQLpdTax>(owner, itemClass, [&](TSQLpdTax *m) { m->OpenBySale(saleId); });
}

TpdTaxDetailList *TpdTaxDetailList::CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId)
{
    return fillFrom<TpdTaxDetailList, TdmTaxDetail>(owner, itemClass, [&](TdmTaxDetail *m) { m->OpenBySale(saleId); });
}

TpdPayList *TpdPayList::CreateBySaleID(TFWObject *owner, TPDClass itemClass, TObjectID saleId)
{
    return fillFrom<TpdPayList, TSQLpdPay>(owner, itemClass, [&](TSQLpdPay *m) { m->OpenBySale(saleId); });
}

TpdPayList *TpdPayList::CreateByKassirReport(TFWObject *owner, TObjectID reportId)
{
    return fillFrom<TpdPayList, TSQLpdPay>(owner, nullptr, [&](TSQLpdPay *m) { m->OpenByKassirReport(reportId); });
}

TpdPayList *TpdPayList::CreateByKassirReportKind(TFWObject *owner, TPDClass itemClass, int operationCode,
                                                 TTypeCreate kind, TObjectID typePayId, TObjectID reportId)
{
    TpdPayList *list = fillFrom<TpdPayList, TSQLpdPay>(owner, itemClass, [&](TSQLpdPay *m) {
        m->OpenByKassirReportAndPayType(int(kind), operationCode, reportId, typePayId);
    });
    // The kind is what the query was asked for, so each payment is marked with it here, after the
    // list has been filled.
    for (int i = 0; i < list->Count(); ++i)
        static_cast<TpdPay *>(list->Item(i))->SetTypeCreate(kind);
    return list;
}

TpdSaleAdvancedList *TpdSaleAdvancedList::CreateBySale(TFWObject *owner, TObjectID saleId)
{
    return fillFrom<TpdSaleAdvancedList, TdmSaleAdvanced>(owner, nullptr,
                                                          [&](TdmSaleAdvanced *m) { m->OpenBySale(saleId); });
}

// --- child rows --------------------------------------------------------------------------------

TpdSale *TpdSaleAdvanced::ScsScsSale()
{
    delete m_sale;
    m_sale = m_scsSaleId.isNull()
        ? nullptr
        : static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, this, m_scsSaleId));
    return m_sale;
}

void TpdSaleAdvanced::SetFileXML(const QStringList &lines)
{
    // Stored without comparing, so setting the same lines again also marks the row as modified.
    m_fileXml = lines;
    SetModified(true);
}

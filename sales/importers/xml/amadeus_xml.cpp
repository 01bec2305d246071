// Reading Amadeus XML ticket files.
#include "amadeus_xml.h"

#include "ticket_xml_steps.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_xml.h>
#include <core/model/fw_pick_object.h>

#include <QDate>
#include <QTime>

#include <memory>

namespace {

// Each document element of an Amadeus export becomes one stored sale. The header is read and saved
// first, so that the taxes, the payment and the coupons can refer to the sale's id. The validator
// comes from the database and not from the file. The coupon nodes form a chain of airports in
// which the last node closes the route and is not a flight. All finishing steps then run in one
// call, and a second save stores what was set after the first. Nothing is committed here.
void readHeader(TDMSession *session, TpdSale *sale, xmlNodePtr main)
{
    const QDate dat = QDate::fromString(XmlGetAttribute(main, QStringLiteral("exchangedate")), TicketShortDateFormat());
    // A missing or unreadable date is replaced by the working date. The coupons' dates are later
    // worked out from this one, so it must be set before they are read.
    sale->SetDat(dat.isValid() ? TDateTime::fromDate(dat) : GetDateWork(session));
    sale->SetNumBrone(XmlGetChildText(main, QStringLiteral("recordlocator")));
    xmlNodePtr number = XmlChildNamed(main, QStringLiteral("ticketnumber"));
    bool ok = false;
    const int check = XmlGetAttribute(number, QStringLiteral("controldigit")).trimmed().toInt(&ok);
    // A control digit that is absent or not a number is stored as 0.
    sale->SetSabreCh(ok ? check : 0);
    const QString ticket = XmlGetChildText(main, QStringLiteral("ticketnumber"));
    sale->SetKodAvia(ticket.left(3));
    // Counting from 4 drops the character after the carrier code: "555-2105551234" gives 555 and
    // 2105551234. A number written without a separator would lose its first digit.
    sale->SetSabreNum(ticket.mid(4));
    sale->SetOrDest(XmlGetChildText(main, QStringLiteral("orgdest")));
    sale->SetISI(XmlGetChildText(main, QStringLiteral("isicode")));
    sale->SetRem(XmlGetChildText(main, QStringLiteral("endorsement")));
    sale->SetRem2(XmlGetChildText(main, QStringLiteral("additionalendorsement")));
    sale->SetFioPass(XmlGetChildText(main, QStringLiteral("passenger")));
    sale->SetExchIssue(XmlGetChildText(main, QStringLiteral("issueinexchange")));
    sale->SetOriginalIssue(XmlGetChildText(main, QStringLiteral("originalissue")));
    sale->SetTourCode(XmlGetChildText(main, QStringLiteral("tourcode")));
    sale->SetCurFareDeclID(TicketCurrencyId(session, XmlGetAttribute(XmlChildNamed(main, QStringLiteral("fare")), QStringLiteral("currency"))));
    sale->SetCurFareID(TicketCurrencyId(session, XmlGetAttribute(XmlChildNamed(main, QStringLiteral("total")), QStringLiteral("currency"))));
    sale->SetPsumFareDecl(XmlGetChildFloat(main, QStringLiteral("fare")));
    // the equivalent fare first: setting it recounts the total, which the file gives as it is
    sale->SetPsumFare(XmlGetChildFloat(main, QStringLiteral("equivfare")));
    const double total = XmlGetChildFloat(main, QStringLiteral("total"));
    sale->SetPsumTotalReadOnly(total);
    sale->SetPsumTotal(total);
}

void readTaxes(TDMSession *session, TpdSale *sale, xmlNodePtr main)
{
    // The elements are named tax1, tax2 and tax3. The text of each is the tax code, while its
    // amount and currency are attributes.
    for (int n = 1; n <= 3; ++n) {
        xmlNodePtr tax = XmlChildNamed(main, QStringLiteral("tax") + QString::number(n));
        const QString code = XmlGetChildText(main, QStringLiteral("tax") + QString::number(n));
        const QString currency = XmlGetAttribute(tax, QStringLiteral("currency"));
        const double amount = TicketNumber(XmlGetAttribute(tax, QStringLiteral("amount")));
        // A tax is added when both its code and its currency are given. The amount is not tested,
        // so a tax of zero is added too.
        if (!code.isEmpty() && !currency.isEmpty())
            AddImportedTax(session, sale, code, amount, amount, currency);
    }
}

// The validator marked for automatic loading, else the one of SCS_VALIDATOR_SIRENA_ID.
void readValidator(TDMSession *session, TpdSale *sale)
{
    std::unique_ptr<TpdScsValidatorList> auto_(TpdScsValidatorList::CreateAutoLoad(session));
    // This owns the validator loaded by id and is declared outside the branch, so that the plain
    // pointer below stays valid until the end. A validator from the automatic list belongs to that
    // list instead.
    std::unique_ptr<TPDObject> chosen;
    // When several validators are marked, the first of the list is used.
    TpdScsValidator *validator = auto_->Count() > 0 ? auto_->GetItem(0) : nullptr;
    if (!validator) {
        const TObjectID id = StrToID(ScsReadText(session, {"SCS_VALIDATOR_SIRENA_ID", ScsScope::Global}).trimmed());
        if (!id.isNull()) {
            chosen.reset(TPDObject::CreateById(&TpdScsValidator::staticMetaObject, session, id));
            // An object that comes back without an id is not used, and the sale is then left as if
            // no setting existed.
            if (chosen->HasID())
                validator = static_cast<TpdScsValidator *>(chosen.get());
        }
    }
    // Without a validator the sale keeps its id, organisation and name fields as they were.
    if (!validator)
        return;
    sale->SetValidatorID(validator->GetID());
    sale->SetOrgID(validator->OrgId());
    sale->SetValidatorName(validator->Validator());
}

} // namespace

void ReadExportCoupons(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes)
{
    // The count includes the closing airport, so n nodes describe n - 1 flights. Three nodes give
    // flights 1 and 2, a void coupon 3 with the last airport, and an empty void coupon 4. With
    // five nodes all four coupons are flights and the fifth node is not read.
    const int count = nodes.size();
    // Null when the sale is not a TpdSaleSP, in which case the airport update below is skipped.
    auto *sp = qobject_cast<TpdSaleSP *>(sale);
    for (int i = 1; i <= 4; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
        // the values as the file gives them, without the coupon's own look-ups
        c->SetLoading(true);
        if (i < count) {
            xmlNodePtr n = nodes.at(i - 1);
            const auto a = [n](const char *name) { return XmlGetAttribute(n, QString::fromLatin1(name)); };
            c->SetTypeCoup(CouponFlight);
            c->SetStopoverCode(a("x_o"));
            c->SetAirportID(FindOrAddAirport(session, a("portcode"), a("portname")));
            // The carrier, like the class below, is stored as written, without being looked up or
            // added to a book. The airport is the one value here that may add a record.
            c->SetCarrier(a("carrier"));
            c->SetNumFlight(TicketNumber(a("flight")));
            c->SetClass1(a("class"));
            c->SetDateOrig(ParseDayMonth(a("date"), sale->Dat()));
            // The time is added to the flight date as a fraction of a day, so the date has to be
            // set first.
            c->SetPTime(TDateTime(c->DateOrig().value + TicketTimeFraction(a("time"))));
            c->SetStatus(a("status"));
            c->SetFareBasisCode(a("farebasis"));
            c->SetNotValidBefore(ParseDayMonth(a("nvb"), sale->Dat()));
            c->SetNotValidAfter(ParseDayMonth(a("nva"), sale->Dat()));
            c->SetAllow(a("allow"));
            // Called after both validity dates are set, because it works on the coupon as a whole.
            FixValidityYear(c);
        } else {
            // This is the closing node of the route. Its coupon is void but keeps the airport, and
            // with a single node this is already coupon 1.
            if (i == count) {
                xmlNodePtr n = nodes.at(i - 1);
                c->SetAirportID(FindOrAddAirport(session, XmlGetAttribute(n, QStringLiteral("portcode")),
                                                 XmlGetAttribute(n, QStringLiteral("portname"))));
            }
            c->SetTypeCoup(CouponVoid);
        }
        c->SetNumCoup(i);
        c->SetScsSaleID(sale->GetID());
        // Loading ends after the last value from the file is set, and before the airport update
        // and the save.
        c->SetLoading(false);
        // The loop gives a coupon just its own airport and no arrival airport. The update runs
        // after each coupon, including the void one that holds the route's last airport.
        if (sp)
            sp->UpdateAirport();
        SaveTicketRow(c);
    }
}

void LoadAmadeusXml(TDMSession *session, const QString &fileName)
{
    // Fares, taxes and flight numbers are written with ".", and the scope holds until all
    // documents are read.
    TDotSeparatorScope dot;
    const XmlDocumentPtr doc = ParseTicketXml(ReadTicketXmlFile(session, fileName), fileName);
    for (xmlNodePtr document : XmlSelectNodes(doc.get(), QStringLiteral("/export/root/document"))) {
        std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(session));
        sale->SetETicket(0);
        sale->SetStatus(1);
        sale->TicketStatus()->SetValueIndex(TicketPrintedLogged);
        xmlNodePtr main = XmlChildNamed(document, QStringLiteral("main"));
        readHeader(session, sale.get(), main);
        // The sale is saved this early because the tax, payment and coupon rows need its id.
        SaveTicketRow(sale.get());
        readTaxes(session, sale.get(), main);
        sale->SetTypePay(XmlGetChildText(main, QStringLiteral("formofpayment")));
        // The payment code is derived from the form of payment set on the line before, and the
        // total comes from the header, so both must be in place.
        AddTotalPayment(session, sale.get(), TicketPayCode(sale->TypePay()));
        // The total is compared as text, since "IT" in place of an amount cannot be seen in the
        // number read by the header. The match is exact, and without a tour code the fare is left
        // alone.
        if (!sale->TourCode().isEmpty() && XmlGetChildText(main, QStringLiteral("total")) == QLatin1String("IT"))
            FareFromTourCode(session, sale.get());
        sale->SetProreitInfo(XmlGetChildText(main, QStringLiteral("farecalculation")));
        readValidator(session, sale.get());
        // The nodes are passed in file order, which decides both the coupon numbers and which node
        // closes the route.
        ReadExportCoupons(session, sale.get(), XmlChildElements(XmlChildNamed(document, QStringLiteral("coupones"))));
        TTicketFinish finish;
        // The steps are listed with the tax sums first and the duplicate check after the process.
        // A duplicate is therefore met when the sale and its rows are already saved, and undoing
        // them is left to the caller.
        finish.Steps = {TFinishStep::TaxSums,   TFinishStep::BlankType, TFinishStep::Operation,
                        TFinishStep::Process,   TFinishStep::Duplicate, TFinishStep::Responsible};
        finish.Gds = TTicketGds::Amadeus;
        finish.PaperBlank = true;
        finish.ProcessDetail = QStringLiteral("Тип: пассажирский. GDS Amadeus");
        FinishImportedSale(session, sale.get(), finish);
        // The fare calculation, the validator and the results of the finishing steps were set
        // after the first save, so without this one they would be lost.
        SaveTicketRow(sale.get());
    }
}

// Reading Sirena ticket XML.
#include "sirena_xml.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/fw_pick_object.h>

#include <QDate>

#include <memory>

namespace {

bool sirenaFlag(TDMSession *session, const char *key)
{
    return ScsFlag::Read(ScsReadText(session, {key, ScsScope::Global}));
}

// Missing elements need no handling of their own in the callers: they compare or convert the text
// that comes back, and a value that must be readable is refused by its reader, as BSONUM is.
QString child(xmlNodePtr node, const char *name)
{
    return XmlGetChildText(node, QString::fromLatin1(name));
}

// "050324" as 05.03.2024; null when it is no date.
QDate sirenaDate(const QString &text)
{
    const QString t = text.trimmed();
    // The length is checked before the cuts below, so "xx" or an eight-digit date ends here and
    // the caller falls back to its own date.
    if (t.size() != 6)
        return QDate();
    // Day, month and year are cut by position and the century is fixed at 2000: "100324" gives 10,
    // 3 and 2000 + 24, that is 2024-03-10.
    bool okD = false, okM = false, okY = false;
    const QDate d(2000 + t.mid(4, 2).toInt(&okY), t.mid(2, 2).toInt(&okM), t.left(2).toInt(&okD));
    // The flags only tell that the three parts are numbers. "310224" passes them and still makes
    // an invalid QDate, so callers test isValid().
    return okD && okM && okY ? d : QDate();
}

// The operation code of the transaction (0: none) and its electronic flag; the operation text
// the process message names.
int operationOf(xmlNodePtr ticket, const QString &version, int &eTicket, QString &opText)
{
    // These two versions are matched as text and carry the operation and the electronic flag in
    // one word: "ETREFUND" gives code 2 and eTicket 1, "SALE" gives code 1 and eTicket 0.
    if (version == QLatin1String("1.1") || version == QLatin1String("1.2")) {
        opText = child(ticket, "OPTYPE");
        if (opText == QLatin1String("SALE") || opText == QLatin1String("ETSALE")) {
            eTicket = opText == QLatin1String("ETSALE") ? 1 : 0;
            return 1;
        }
        if (opText == QLatin1String("REFUND") || opText == QLatin1String("ETREFUND")) {
            eTicket = opText == QLatin1String("ETREFUND") ? 1 : 0;
            return 2;
        }
        throw EFWError(QStringLiteral("Неизвестный тип транзакции ") + opText);
    }
    bool ok = false;
    const double number = version.trimmed().toDouble(&ok);
    if (!ok)
        RefuseTicketValue(QStringLiteral("version"), version);
    // "1.3" is exempted by its text because the comparison with 1.3 would catch it too. For a
    // version such as "1.0" the result is 0, with eTicket and opText left as the caller set them.
    if (version != QLatin1String("1.3") && number <= 1.3)
        return 0;
    const QString trans = child(ticket, "TRANS_TYPE");
    // An exchange is stored as a sale and a cancellation as a refund; an unknown word fails the
    // ticket before anything of it is saved.
    int code = 0;
    if (trans == QLatin1String("SALE") || trans == QLatin1String("EXCHANGE"))
        code = 1;
    else if (trans == QLatin1String("REFUND") || trans == QLatin1String("CANCEL"))
        code = 2;
    else if (trans == QLatin1String("ERASE"))
        code = 3;
    else
        throw EFWError(QStringLiteral("Неизвестный тип транзакции ") + trans);
    // The operation no longer tells whether the ticket is electronic, so TYPE decides. With
    // another TYPE the flag keeps the value the caller passed in.
    opText = child(ticket, "TYPE");
    if (opText == QLatin1String("TICKET"))
        eTicket = 0;
    else if (opText == QLatin1String("ETICKET"))
        eTicket = 1;
    return code;
}

void readNumber(TpdSale *sale, const QString &bsonum)
{
    const QString number = bsonum.trimmed();
    // Two shapes are read. Without a space the first character is dropped and the carrier is set
    // to "ТКП": "Б1234567" gives 1234567. With a space the text is cut by position: "555
    // 2105551234" gives carrier 555 and number 2105551234.
    if (!number.contains(u' ')) {
        sale->SetSabreNum(number.mid(1));
        sale->SetKodAvia(QStringLiteral("ТКП"));
    } else {
        sale->SetKodAvia(number.left(3));
        sale->SetSabreNum(number.mid(4));
    }
    // Relies on the electronic flag, so loadTicket sets it before calling here. An electronic
    // number must also convert to a number for Num; a paper ticket leaves Num untouched.
    if (sale->ETicket() == 1) {
        bool ok = false;
        const double num = sale->SabreNum().trimmed().toDouble(&ok);
        if (!ok)
            RefuseTicketValue(QStringLiteral("BSONUM"), bsonum);
        sale->SetNum(num);
    }
}

void readPayments(TDMSession *session, TpdSale *sale, xmlNodePtr fops)
{
    for (xmlNodePtr fop : XmlChildElements(fops)) {
        const QString type = child(fop, "TYPE");
        // The looked-up type is owned here and freed at the end of the round; the payment takes
        // just its ID, or an empty one when the short name is not found.
        std::unique_ptr<TpdTypePay> payType(TpdTypePay::CreateByShortName(session, type));
        auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
        // The payment is entered in the sale's fare currency, hence the rate of 1 and the same
        // amount in Psum and PSumFare.
        pay->SetCurrencyID(sale->CurFareID());
        pay->SetPsum(TicketNumber(child(fop, "AMOUNT")));
        pay->SetPSumFare(pay->Psum());
        pay->SetKurs(1);
        pay->SetScsSaleID(sale->GetID());
        pay->SetScsTypePayID(payType && payType->HasID() ? payType->GetID() : TObjectID());
        // Overwritten on each round, so with several forms of payment the sale keeps the text of
        // the last one.
        sale->SetTypeOplTxt(type);
        SaveTicketRow(pay);
    }
}

void readCommission(TpdSale *sale, xmlNodePtr commission)
{
    const QString type = XmlGetAttribute(commission, QStringLiteral("type"));
    const double amount = TicketNumber(XmlGetAttribute(commission, QStringLiteral("amount")));
    sale->SetLoading(true);
    // The amount comes from the file in both cases and is not worked out from the rate: amount 30
    // with rate 10 is stored as 30 and 10. A fixed commission clears the rate; another type
    // changes neither field.
    if (type == QLatin1String("fixed")) {
        sale->SetCom(0);
        sale->SetPsumCom(amount);
    } else if (type == QLatin1String("percent")) {
        sale->SetCom(TicketNumber(XmlGetAttribute(commission, QStringLiteral("rate"))));
        sale->SetPsumCom(amount);
    }
    sale->SetLoading(false);
}

// Builds one sale in a strict order: header and number, the checks that may refuse it, the first
// save, the rows that carry its ID, the totals made from those rows, and the final save.
void loadTicket(TDMSession *session, xmlNodePtr ticket, const QString &version)
{
    const QString type = child(ticket, "TYPE");
    // Filtered documents leave before the operation is read, so a receipt with an unknown
    // operation is passed over without an error, and a file of receipts alone loads with no sale.
    if (type == QLatin1String("RECEIPT") || type == QLatin1String("AE_ETICKET")
        || (type == QLatin1String("MCO") && !sirenaFlag(session, "SCS_SIRENA_LOAD_MCO")))
        return;
    std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(session));
    sale->SetCurFareDeclID(TicketCurrencyId(session, child(ticket, "OCURRENCY")));
    sale->SetCurFareID(TicketCurrencyId(session, child(ticket, "CURRENCY")));
    const double rate = TicketNumber(child(ticket, "ORATE"));
    const QDate dat = sirenaDate(child(ticket, "DEALDATE"));
    sale->SetDat(dat.isValid() ? TDateTime::fromDate(dat) : GetDateWork(session));

    // Starts from the new sale's own flag because operationOf does not set it in every case.
    int eTicket = sale->ETicket();
    QString opText;
    const int code = operationOf(ticket, version, eTicket, opText);
    sale->SetETicket(eTicket);
    sale->SetNumIATA(child(ticket, "STAMP"));
    std::unique_ptr<TpdScsValidatorList> validators(TpdScsValidatorList::CreateAutoLoad(session));
    // The first validator of the list gives the sale its validator and organisation; with an empty
    // list those fields stay as they were.
    if (validators->Count() > 0) {
        TpdScsValidator *v = validators->GetItem(0);
        sale->SetValidatorID(v->GetID());
        sale->SetOrgID(v->OrgId());
        sale->SetValidatorName(v->Validator());
    }
    readNumber(sale.get(), child(ticket, "BSONUM"));

    TTicketFinish finish;
    finish.Gds = TTicketGds::Sirena;
    finish.OperationCode = code;
    // With code 0 there is no operation to look up, so that step is left out. The duplicate check
    // comes before the first save, while the sale itself is not yet among the stored ones.
    if (code != 0)
        finish.Steps << TFinishStep::Operation;
    finish.Steps << TFinishStep::Duplicate << TFinishStep::BlankType;
    FinishImportedSale(session, sale.get(), finish);

    sale->SetCh(sale->CalcCheckDigit());
    sale->SetSabreCh(sale->CalcSabreCheckDigit());
    sale->SetExchIssue(child(ticket, "EX_BSONUM"));
    sale->SetFioPass(child(ticket, "FIO"));
    sale->SetTourCode(child(ticket, "TOURCODE"));
    sale->SetKodOper(child(ticket, "DISP"));
    sale->SetNumBrone(child(ticket, "PNR_LAT"));
    sale->SetConjTicket(child(ticket, "CONJ"));
    sale->SetStatus(1);
    // A provisional status for the first save; it is set anew before the change log is written.
    sale->TicketStatus()->SetValueIndex(TicketLoadedLogged);
    // Saved ahead of the coupons, taxes and payments, since those rows are stored with the sale's
    // ID.
    SaveTicketRow(sale.get());

    ReadSirenaSegments(session, sale.get(), XmlChildElements(XmlChildNamed(ticket, QStringLiteral("SEGMENTS"))));
    const QString fareCurrency = sale->CurFare() ? sale->CurFare()->Kod() : QString();
    for (xmlNodePtr tax : XmlChildElements(XmlChildNamed(ticket, QStringLiteral("TAXES")))) {
        bool ok = false;
        const int segment = child(tax, "SEGNO").trimmed().toInt(&ok);
        // A tax with an unreadable SEGNO is entered under segment 0, whereas a coupon in that case
        // gets number 1.
        AddImportedTaxDetail(session, sale.get(), child(tax, "CODE"), ok ? segment : 0, TicketNumber(child(tax, "NRATE")),
                             TicketNumber(child(tax, "AMOUNT")), TicketNumber(child(tax, "NAMOUNT")), fareCurrency,
                             child(tax, "NCURRENCY").remove(u' '));
    }
    // Works from the details added by the loop above, so it has to follow it.
    BuildTaxBoxes(session, sale.get(), sirenaFlag(session, "SCS_SIRENA_FULL_TAXES"));
    // Needs the coupons already read: with a rate of 0.5 and NFARE values 3 and 6 the declared
    // fare is 4.5, stored as 5.
    FareFromCoupons(session, sale.get(), rate);
    readPayments(session, sale.get(), XmlChildNamed(ticket, QStringLiteral("FOPS")));

    // The steps are replaced, not added to, so the earlier checks do not run again; the system and
    // operation code in finish carry over.
    finish.Steps = {TFinishStep::TaxSums, TFinishStep::Process, TFinishStep::Responsible};
    // Extra text for the message shown when no business process is found. A sale without a blank
    // type leaves the type empty there, giving "Тип: .".
    finish.ProcessDetail = QStringLiteral("Тип: ") + (sale->BsoType() ? sale->BsoType()->BSOFormName() : QString())
                           + QStringLiteral(". GDS Sirena ") + QStringLiteral("Тип транзакции ") + opText;
    FinishImportedSale(session, sale.get(), finish);
    // Reset to TicketLoaded just before the change log step, which may turn it into the logged
    // status; the printed setting below then picks the printed counterpart of whichever is left.
    sale->TicketStatus()->SetValueIndex(TicketLoaded);
    finish.Steps = {TFinishStep::ChangeLog};
    FinishImportedSale(session, sale.get(), finish);
    if (sirenaFlag(session, "SCS_SIRENA_LOAD_PRINTED"))
        sale->TicketStatus()->SetValueIndex(sale->TicketStatus()->ValueIndex() == TicketLoaded ? TicketPrinted
                                                                                               : TicketPrintedLogged);
    sale->FreeTaxList();
    sale->RecalcTaxSums();
    sale->Recalc(false);
    // Comes after Recalc, so that the commission given by the file is set on totals already worked
    // out.
    readCommission(sale.get(), XmlChildNamed(ticket, QStringLiteral("COMISSION")));
    // Can still refuse the ticket although its rows are saved; undoing them is left to the
    // caller's rollback.
    ApplyTicketsOwner(sale.get(), sale->KodOper(), 4);
    SaveTicketRow(sale.get());
    finish.Steps = {TFinishStep::Balloon};
    FinishImportedSale(session, sale.get(), finish);
}

} // namespace

void ReadSirenaSegments(TDMSession *session, TpdSale *sale, const QList<xmlNodePtr> &nodes)
{
    // A sale without an operation type gives 0, and the segment coupons then keep the type a new
    // row has.
    const int code = sale->TypeOperation() ? sale->TypeOperation()->Code() : 0;
    // Four rows are made whatever the number of segments: one segment gives one filled coupon and
    // three void ones, and no nodes at all give four void ones.
    for (int i = 0; i < 4; ++i) {
        auto *c = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
        if (i < nodes.size()) {
            xmlNodePtr n = nodes.at(i);
            c->SetLoading(true);
            if (code == 2)
                c->SetTypeCoup(CouponRefund);
            else if (code == 1 || code == 4)
                c->SetTypeCoup(CouponFlight);
            c->SetStopoverCode(child(n, "STPO"));
            const auto airport = [&](const char *port, const char *portName, const char *city, const char *cityName) {
                const QString portCode = child(n, port), name = child(n, portName);
                // The city pair is used when both the port code and the port name are empty; a
                // port name without a code still counts as a port.
                if (portCode.isEmpty() && name.isEmpty())
                    return FindOrAddAirport(session, child(n, city), child(n, cityName));
                return FindOrAddAirport(session, portCode, name);
            };
            c->SetAirportID(airport("PORT1CODE", "PORT1NAME", "CITY1CODE", "CITY1NAME"));
            c->SetAirportToID(airport("PORT2CODE", "PORT2NAME", "CITY2CODE", "CITY2NAME"));
            c->SetCarrier(FindOrAddCarrier(session, child(n, "CARRIER"), c));
            c->SetNumFlight(TicketNumber(child(n, "REIS")));
            c->SetClass1(FindOrAddClass(session, child(n, "CLASS"), c));
            const QDate fly = sirenaDate(child(n, "FLYDATE"));
            c->SetDateOrig(fly.isValid() ? TDateTime::fromDate(fly) : sale->Dat());
            // Built on DateOrig, which must be set first. The value counts days, so 1430 adds
            // about 0.604 of a day; an unreadable time such as "99" leaves midnight.
            c->SetPTime(TDateTime(c->DateOrig().value + TicketTimeFraction(child(n, "FLYTIME"))));
            c->SetStatus(sale->ETicket() == 1 ? QStringLiteral("ET") : QStringLiteral("OK"));
            c->SetFareBasisCode(child(n, "BASICFARE"));
            // The element names run across the fields: NFARE goes to PSumFare and FARE to PSum.
            // FareFromCoupons later takes the sale's fares from these values.
            c->SetPSumFare(TicketNumber(child(n, "NFARE")));
            c->SetPSum(TicketNumber(child(n, "FARE")));
            bool ok = false;
            const int segment = child(n, "SEGNO").trimmed().toInt(&ok);
            // An unreadable SEGNO becomes 1, while void coupons are numbered by position. Segments
            // numbered "1" and "x" therefore give 1, 1, 3, 4.
            c->SetNumCoup(ok ? segment : 1);
            c->SetLoading(false);
        } else {
            c->SetTypeCoup(CouponVoid);
            c->SetNumCoup(i + 1);
        }
        // Outside the branches, because void coupons belong to the sale and are stored as well.
        c->SetScsSaleID(sale->GetID());
        SaveTicketRow(c);
    }
}

void LoadSirenaXml(TDMSession *session, const QString &fileName, const QByteArray &xmlText)
{
    TDotSeparatorScope dot;
    // Emptied for each file, so that messages of an earlier one do not reach the tickets of this
    // one.
    TicketLoadLog().clear();
    const XmlDocumentPtr doc =
        ParseTicketXml(xmlText.isEmpty() ? ReadTicketXmlFile(session, fileName) : xmlText, fileName);
    // The version stands on the root element and governs how the operation is read for all tickets
    // of the file.
    const QString version = XmlGetAttribute(xmlDocGetRootElement(doc.get()), QStringLiteral("version"));
    // An exception leaves the loop with earlier tickets already saved on the session; LoadFeedFile
    // rolls them back together with the failed one.
    for (xmlNodePtr ticket : XmlSelectNodes(doc.get(), QStringLiteral("/TICKETS/TICKET")))
        loadTicket(session, ticket, version);
}

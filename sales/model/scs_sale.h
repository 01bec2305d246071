// Sales (issued tickets) with their coupons, taxes, payments and source record, their lists,
// and the light in-memory report rows that procedures fill per currency.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <flow/flow_doc.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>

#include <memory>

class TpdBSODoc;
class TpdBSOType;
class TpdCurrency;
class TpdMol;
class TpdOrg;
class TpdPdr;
class TpdSaleList;
class TpdScsReestr;
class TpdScsReestrProverka;
class TpdScsTypebsoNum;
class TpdScsTypebsoNumList;
class TpdScsValidator;
Q_MOC_INCLUDE(<blanks/bso_doc.h>)
Q_MOC_INCLUDE(<blanks/bso_type.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_staff.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_reestr.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_reestr_proverka.h>)
Q_MOC_INCLUDE(<sales/model/scs_pd_validator.h>)

// Kinds of blank by the blank type's form.
enum class TTypeBlank { tbPas, tbBag, tbMCO, tbNone, tbGruz };

// One issued ticket or other strict-accountability blank: a document of the document flow.
class TpdSale : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    // blank and numbers
    Q_PROPERTY(QString KodAvia READ KodAvia WRITE SetKodAvia)
    Q_PROPERTY(double Cpn READ Cpn WRITE SetCpn)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(int Ch READ Ch WRITE SetCh)
    Q_PROPERTY(QString NumStr READ NumStr)
    Q_PROPERTY(QString SabreNum READ SabreNum WRITE SetSabreNum)
    Q_PROPERTY(int SabreCh READ SabreCh WRITE SetSabreCh)
    Q_PROPERTY(int ETicket READ ETicket WRITE SetETicket)
    Q_PROPERTY(TObjectID BsoTypeID READ BsoTypeID WRITE SetBsoTypeID)
    Q_PROPERTY(TpdBSOType *BsoType READ BsoType)
    Q_PROPERTY(QString BSOTypeName READ BSOTypeName)
    Q_PROPERTY(QString BSOTypeNameSimple READ BSOTypeNameSimple)
    Q_PROPERTY(int Alien READ Alien WRITE SetAlien)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
    Q_PROPERTY(TpdBSODoc *BsoDoc READ BsoDoc)
    Q_PROPERTY(QString NumRegDatReg READ NumRegDatReg)
    Q_PROPERTY(TPickObject *TicketStatus READ TicketStatus)
    Q_PROPERTY(int StatusImageIndex READ StatusImageIndex)
    Q_PROPERTY(int ProvStatus READ ProvStatus WRITE SetProvStatus)
    // operation and its links
    Q_PROPERTY(TObjectID TypeOperationID READ TypeOperationID WRITE SetTypeOperationID)
    Q_PROPERTY(TpdScsTypeOperation *TypeOperation READ TypeOperation)
    Q_PROPERTY(QString TypeOperationName READ TypeOperationName)
    Q_PROPERTY(QString KodOper READ KodOper WRITE SetKodOper)
    Q_PROPERTY(QString TypeService READ TypeService WRITE SetTypeService)
    Q_PROPERTY(int IsConj READ IsConj WRITE SetIsConj)
    Q_PROPERTY(TObjectID MainParentID READ MainParentID WRITE SetMainParentID)
    Q_PROPERTY(double MainParentCh READ MainParentCh)
    Q_PROPERTY(double MainParentCpn READ MainParentCpn)
    Q_PROPERTY(QString MainParentKodAvia READ MainParentKodAvia)
    Q_PROPERTY(QString MainParentNum READ MainParentNum)
    Q_PROPERTY(TpdSaleList *MainChildren READ MainChildren WRITE SetMainChildren STORED false)
    Q_PROPERTY(QString ConjTicket READ ConjTicket WRITE SetConjTicket)
    Q_PROPERTY(QString AirlTicketExchConj READ AirlTicketExchConj WRITE SetAirlTicketExchConj)
    Q_PROPERTY(double NumTicketExchConj READ NumTicketExchConj WRITE SetNumTicketExchConj)
    Q_PROPERTY(QString IssuedInConWith READ IssuedInConWith WRITE SetIssuedInConWith)
    Q_PROPERTY(QString ExchIssue READ ExchIssue WRITE SetExchIssue)
    Q_PROPERTY(QString OriginalIssue READ OriginalIssue WRITE SetOriginalIssue)
    Q_PROPERTY(QString NumOld READ NumOld WRITE SetNumOld)
    // parties and texts
    Q_PROPERTY(TObjectID OrgID READ OrgID WRITE SetOrgID)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString OrgName READ OrgName)
    Q_PROPERTY(QString WholeName READ WholeName)
    Q_PROPERTY(TObjectID PdrID READ PdrID WRITE SetPdrID)
    Q_PROPERTY(TpdPdr *Pdr READ Pdr)
    Q_PROPERTY(QString PdrName READ PdrName)
    Q_PROPERTY(TObjectID MolID READ MolID WRITE SetMolID)
    Q_PROPERTY(TpdMol *Mol READ Mol)
    Q_PROPERTY(QString MolName READ MolName)
    Q_PROPERTY(QString FioPass READ FioPass WRITE SetFioPass)
    Q_PROPERTY(QString NumIATA READ NumIATA WRITE SetNumIATA)
    Q_PROPERTY(TObjectID ValidatorID READ ValidatorID WRITE SetValidatorID)
    Q_PROPERTY(TpdScsValidator *Validator READ Validator)
    Q_PROPERTY(QString ValidatorName READ ValidatorName WRITE SetValidatorName)
    Q_PROPERTY(TObjectID AirportID READ AirportID WRITE SetAirportID)
    Q_PROPERTY(TpdAirport *Airport READ Airport)
    Q_PROPERTY(QString CityName READ CityName WRITE SetCityName)
    Q_PROPERTY(QString NumPlatf READ NumPlatf WRITE SetNumPlatf)
    Q_PROPERTY(QString NumBrone READ NumBrone WRITE SetNumBrone)
    Q_PROPERTY(QString FileSabre READ FileSabre WRITE SetFileSabre)
    Q_PROPERTY(QString PrPrint READ PrPrint WRITE SetPrPrint)
    Q_PROPERTY(QString ISI READ ISI WRITE SetISI)
    Q_PROPERTY(QString IT READ IT WRITE SetIT)
    Q_PROPERTY(QString EIT READ EIT WRITE SetEIT)
    Q_PROPERTY(QString PIT READ PIT WRITE SetPIT)
    Q_PROPERTY(QString TourCode READ TourCode WRITE SetTourCode)
    Q_PROPERTY(QString ROE READ ROE WRITE SetROE)
    Q_PROPERTY(QString TotalFC READ TotalFC WRITE SetTotalFC)
    Q_PROPERTY(QString TypePay READ TypePay WRITE SetTypePay)
    Q_PROPERTY(QString OrigDist READ OrigDist WRITE SetOrigDist)
    Q_PROPERTY(QString OrDest READ OrDest WRITE SetOrDest)
    Q_PROPERTY(QString Way READ Way)
    Q_PROPERTY(QString TarifLevelGr READ TarifLevelGr WRITE SetTarifLevelGr)
    Q_PROPERTY(QString TypeOplTxt READ TypeOplTxt WRITE SetTypeOplTxt)
    Q_PROPERTY(QString ProreitInfo READ ProreitInfo WRITE SetProreitInfo)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString Rem2 READ Rem2 WRITE SetRem2)
    Q_PROPERTY(QString SabreRem READ SabreRem WRITE SetSabreRem)
    Q_PROPERTY(QString Info1 READ Info1 WRITE SetInfo1)
    Q_PROPERTY(QString Info2 READ Info2 WRITE SetInfo2)
    Q_PROPERTY(QString Info3 READ Info3 WRITE SetInfo3)
    // money
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID CurFareDeclID READ CurFareDeclID WRITE SetCurFareDeclID)
    Q_PROPERTY(TpdCurrency *CurFareDecl READ CurFareDecl)
    Q_PROPERTY(QString CurFareDeclName READ CurFareDeclName)
    Q_PROPERTY(TObjectID CurFareID READ CurFareID WRITE SetCurFareID)
    Q_PROPERTY(TpdCurrency *CurFare READ CurFare)
    Q_PROPERTY(QString CurFareName READ CurFareName)
    Q_PROPERTY(double PsumFareDecl READ PsumFareDecl WRITE SetPsumFareDecl)
    Q_PROPERTY(double PSumFareDecl2 READ PSumFareDecl2 WRITE SetPSumFareDecl2)
    Q_PROPERTY(double KursFare READ KursFare WRITE SetKursFare)
    Q_PROPERTY(double PsumFare READ PsumFare WRITE SetPsumFare)
    Q_PROPERTY(double PsumFareReadonly READ PsumFareReadonly WRITE SetPsumFareReadonly)
    Q_PROPERTY(double PsumFareAlways READ PsumFareAlways)
    Q_PROPERTY(double Tax1 READ Tax1 WRITE SetTax1)
    Q_PROPERTY(double Tax2 READ Tax2 WRITE SetTax2)
    Q_PROPERTY(double TaxOther READ TaxOther WRITE SetTaxOther)
    Q_PROPERTY(double Tax4 READ Tax4 WRITE SetTax4)
    Q_PROPERTY(double PsumTax READ PsumTax WRITE SetPsumTax)
    Q_PROPERTY(double PsumTotal READ PsumTotal WRITE SetPsumTotal)
    Q_PROPERTY(double PsumTotalReadOnly READ PsumTotalReadOnly WRITE SetPsumTotalReadOnly)
    Q_PROPERTY(double PSumTotalKassir READ PSumTotalKassir)
    Q_PROPERTY(double Com READ Com WRITE SetCom)
    Q_PROPERTY(double PsumCom READ PsumCom WRITE SetPsumCom)
    Q_PROPERTY(double SumToPay READ SumToPay)
    Q_PROPERTY(double SumToPayKassir READ SumToPayKassir)
    Q_PROPERTY(double OneTaxInCur READ GetOneTaxInCur)
    Q_PROPERTY(double TwoTaxInCur READ GetTwoTaxInCur)
    Q_PROPERTY(double OneTaxInNde READ GetOneTaxInNde)
    Q_PROPERTY(double TwoTaxInNde READ GetTwoTaxInNde)
    Q_PROPERTY(double PSumSpKomis READ PSumSpKomis WRITE SetPSumSpKomis)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double RD READ RD WRITE SetRD)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double ExcessPiece READ ExcessPiece WRITE SetExcessPiece)
    Q_PROPERTY(double ExcessWeight READ ExcessWeight WRITE SetExcessWeight)
    Q_PROPERTY(double CountPass READ CountPass)
    Q_PROPERTY(QString AirlPassTicket READ AirlPassTicket WRITE SetAirlPassTicket)
    Q_PROPERTY(double NumPassTicket READ NumPassTicket WRITE SetNumPassTicket)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(double CourseReturn READ CourseReturn)
    Q_PROPERTY(double PSumTaxOnMCO READ PSumTaxOnMCO WRITE SetPSumTaxOnMCO)
    Q_PROPERTY(double PSumOtherCharges READ PSumOtherCharges WRITE SetPSumOtherCharges)
    Q_PROPERTY(QString SumInWorld READ SumInWorld STORED false)
    Q_PROPERTY(TObjectID SCurrencyID READ SCurrencyID WRITE SetSCurrencyID)
    Q_PROPERTY(TpdCurrency *SCurrency READ SCurrency)
    Q_PROPERTY(TObjectID SPayID READ SPayID WRITE SetSPayID)
    Q_PROPERTY(TpdTypePay *SPay READ SPay)
    Q_PROPERTY(double SPsum READ SPsum WRITE SetSPsum)
    // reports and registers
    Q_PROPERTY(TObjectID ReportID READ GetReportID WRITE SetReportID)
    Q_PROPERTY(TPDObject *Report READ GetReport)
    Q_PROPERTY(TObjectID ReportKassirID READ ReportKassirID)
    Q_PROPERTY(TObjectID ReportBuchID READ ReportBuchID)
    Q_PROPERTY(TObjectID ReestrEID READ ReestrEID WRITE SetReestrEID)
    Q_PROPERTY(TpdScsReestr *ReestrE READ ReestrE)
    Q_PROPERTY(QString Reestr READ GetReestr)
    Q_PROPERTY(QString ReestrShortName READ GetReestrShortName)
    Q_PROPERTY(TObjectID ScsReestrProverkaID READ ScsReestrProverkaID WRITE SetScsReestrProverkaID)
    Q_PROPERTY(TpdScsReestrProverka *ScsReestrProverka READ ScsReestrProverka)
    Q_PROPERTY(double NumPzInReestr READ NumPzInReestr WRITE SetNumPzInReestr)
    Q_PROPERTY(TObjectID IDGr READ IDGr)
    // settlement-file codes
    Q_PROPERTY(int CycType READ GetCycType)
    Q_PROPERTY(QString TransactionCode READ GetTransactionCode)
    Q_PROPERTY(int KodAgent READ KodAgent)
    Q_PROPERTY(QString RelatedCouponUseInd READ GetRelatedCouponUseInd)
    // child lists
    Q_PROPERTY(TpdSaleDetailList *DetailList READ GetDetailList)
    Q_PROPERTY(TpdTaxList *TaxList READ GetTaxList)
    Q_PROPERTY(TpdTaxDetailList *TaxDetailList READ GetTaxDetailList)
    Q_PROPERTY(TpdPayList *PayList READ GetPayList)
    Q_PROPERTY(TpdSaleAdvancedList *SaleAdvancedList READ GetSaleAdvancedList)
public:
    Q_INVOKABLE explicit TpdSale(TFWObject *owner = nullptr);
    // Single-sale constructors: the first row found is fetched into a new sale of the class;
    // no row leaves it new (id 0).
    static TpdSale *CreateByNumOld(TFWObject *owner, const QString &numOld, TObjectID saleId, TPDClass cls = nullptr);
    // With that blank number and airline code, other than the two sales.
    static TpdSale *CreateByNumKodAvia(TFWObject *owner, double num, const QString &kodAvia, TObjectID saleId,
                                       TObjectID otherSaleId, TPDClass cls = nullptr);
    // A cashier-side sale with that ticket number and airline code, other than the sale.
    static TpdSale *CreateSpBySabreNum(TFWObject *owner, const QString &sabreNum, const QString &kodAvia,
                                       TObjectID saleId);
    // A cashier-side sale whose Rem2 is the text.
    static TpdSale *CreateSpByRem2(TFWObject *owner, const QString &text);
    // With that blank number and operation type in the cashier's report.
    static TpdSale *CreateByNumInKassirReport(TFWObject *owner, double num, TObjectID typeOperationId,
                                              TObjectID reportId, TPDClass cls = nullptr);

    // blank and numbers
    SCS_TEXT(KodAvia, m_kodAvia)
    SCS_FLOAT(Cpn, m_cpn)
    double Num() const { return m_num; }
    // A new number of an idle sale is written into the invoice lines of its "IN" payments.
    void SetNum(double v);
    SCS_INT(Ch, m_ch)
    QString NumStr() const;
    QString SabreNum() const { return m_sabreNum; }
    // Outside loading and saving: a number of an airline prefix that serves as ticket and
    // blank number also sets Num and Ch.
    void SetSabreNum(const QString &v);
    int SabreCh() const { return m_sabreCh; }
    void SetSabreCh(int v);
    SCS_INT(ETicket, m_eTicket)
    SCS_REF(BsoType, TpdBSOType, m_bsoType)
    QString BSOTypeName();
    QString BSOTypeNameSimple();
    TTypeBlank TypeBlank();
    SCS_INT(Alien, m_alien)
    SCS_REF(BsoDoc, TpdBSODoc, m_bsoDoc)
    TObjectID DocID() const { return BsoDocID(); }
    void SetDocID(TObjectID v) { SetBsoDocID(v); }
    QString NumRegDatReg();
    TPickObject *TicketStatus() const { return m_ticketStatus; }
    int StatusImageIndex() const { return m_ticketStatus->ValueIndex(); }
    SCS_INT(ProvStatus, m_provStatus)
    // The seven texts of the ticket status, value index first.
    static const QStringList &TicketStatusNames();

    // operation and its links
    SCS_REF(TypeOperation, TpdScsTypeOperation, m_typeOperation)
    QString TypeOperationName();
    // The code of the operation (0 without one).
    int OperationCode();
    SCS_TEXT(KodOper, m_kodOper)
    SCS_TEXT(TypeService, m_typeService)
    SCS_INT(IsConj, m_isConj)
    TObjectID MainParentID() const { return m_mainParentId; }
    void SetMainParentID(TObjectID v);
    TpdSale *MainParent();
    double MainParentCh();
    double MainParentCpn();
    QString MainParentKodAvia();
    QString MainParentNum();
    TpdSaleList *MainChildren();
    // Only nil may be assigned: it frees the loaded list.
    void SetMainChildren(TpdSaleList *list);
    SCS_TEXT(ConjTicket, m_conjTicket)
    SCS_TEXT(AirlTicketExchConj, m_airlTicketExchConj)
    SCS_FLOAT(NumTicketExchConj, m_numTicketExchConj)
    SCS_TEXT(IssuedInConWith, m_issuedInConWith)
    SCS_TEXT(ExchIssue, m_exchIssue)
    SCS_TEXT(OriginalIssue, m_originalIssue)
    SCS_TEXT(NumOld, m_numOld)

    // parties and texts
    SCS_REF(Org, TpdOrg, m_org)
    QString OrgName();
    QString WholeName();
    SCS_REF(Pdr, TpdPdr, m_pdr)
    QString PdrName();
    TObjectID MolID() const;
    // Outside loading and saving: with no sub-division yet, takes the employee's.
    void SetMolID(TObjectID v);
    TpdMol *Mol();
    QString MolName();
    SCS_TEXT(FioPass, m_fioPass)
    SCS_TEXT(NumIATA, m_numIata)
    SCS_REF(Validator, TpdScsValidator, m_validator)
    SCS_TEXT(ValidatorName, m_validatorName)
    SCS_REF(Airport, TpdAirport, m_airport)
    SCS_TEXT(CityName, m_cityName)
    SCS_TEXT(NumPlatf, m_numPlatf)
    SCS_TEXT(NumBrone, m_numBrone)
    SCS_TEXT(FileSabre, m_fileSabre)
    SCS_TEXT(PrPrint, m_prPrint)
    SCS_TEXT(ISI, m_isi)
    SCS_TEXT(IT, m_it)
    SCS_TEXT(EIT, m_eit)
    SCS_TEXT(PIT, m_pit)
    SCS_TEXT(TourCode, m_tourCode)
    SCS_TEXT(ROE, m_roe)
    SCS_TEXT(TotalFC, m_totalFc)
    SCS_TEXT(TypePay, m_typePay)
    QString OrigDist() const { return m_origDist; }
    // Outside loading and saving: a text over 20 characters gives a notice and is cut to 20.
    void SetOrigDist(const QString &v);
    SCS_TEXT(OrDest, m_orDest)
    QString Way();
    SCS_TEXT(TarifLevelGr, m_tarifLevelGr)
    SCS_TEXT(TypeOplTxt, m_typeOplTxt)
    SCS_TEXT(ProreitInfo, m_proreitInfo)
    SCS_TEXT(Rem, m_rem)
    SCS_TEXT(Rem2, m_rem2)
    SCS_TEXT(SabreRem, m_sabreRem)
    SCS_TEXT(Info1, m_info1)
    SCS_TEXT(Info2, m_info2)
    SCS_TEXT(Info3, m_info3)

    // money
    // The setters of the money properties recalculate the dependent sums and write their
    // change-log entries only while the sale is idle; loading never recomputes anything.
    TDateTime Dat() const { return m_dat; }
    // Also takes the payment currency's rate on the new date.
    void SetDat(TDateTime v);
    TObjectID CurFareDeclID() const;
    // Recalculates with a fresh rate and logs the new fare currency.
    void SetCurFareDeclID(TObjectID v);
    TpdCurrency *CurFareDecl();
    QString CurFareDeclName();
    TObjectID CurFareID() const;
    // Refused ("Изменение невозможно. Напечатан чек!") once a fiscal check is printed for a
    // payment; else the payments, taxes and tax breakdown follow the new currency.
    void SetCurFareID(TObjectID v);
    TpdCurrency *CurFare();
    QString CurFareName();
    double PsumFareDecl() const { return m_psumFareDecl; }
    virtual void SetPsumFareDecl(double v);
    double PSumFareDecl2() const { return m_psumFareDecl2; }
    // Also copies the value into PsumFareDecl, without its side effects.
    void SetPSumFareDecl2(double v);
    double KursFare() const { return m_kursFare; }
    // A rate of 0 becomes 1; the taxes take the rate and the fare is recalculated.
    void SetKursFare(double v);
    double PsumFare() const { return m_psumFare; }
    virtual void SetPsumFare(double v);
    double PsumFareReadonly() const { return m_psumFareReadonly; }
    virtual void SetPsumFareReadonly(double v);
    double PsumFareAlways() const { return m_psumFare != 0 ? m_psumFare : m_psumFareDecl; }
    // Tax1, Tax2, TaxOther and Tax4 are stored rounded by the payment currency.
    double Tax1() const { return m_tax1; }
    void SetTax1(double v);
    double Tax2() const { return m_tax2; }
    void SetTax2(double v);
    double TaxOther() const { return m_taxOther; }
    void SetTaxOther(double v);
    double Tax4() const { return m_tax4; }
    void SetTax4(double v);
    SCS_FLOAT(PsumTax, m_psumTax)
    double PsumTotal() const { return m_psumTotal; }
    // While idle: rounded by the payment currency, and a change recalculates the payments.
    void SetPsumTotal(double v);
    double PsumTotalReadOnly() const { return m_psumTotalReadOnly; }
    void SetPsumTotalReadOnly(double v);
    double PSumTotalKassir();
    double Com() const { return m_com; }
    // A percent above 100 is refused (and stays stored); else PsumCom follows.
    void SetCom(double v);
    SCS_FLOAT(PsumCom, m_psumCom)
    double SumToPay() const { return m_psumTotal - m_psumCom; }
    double SumToPayKassir();
    SCS_FLOAT(PSumSpKomis, m_psumSpKomis)
    SCS_FLOAT(PercentNds, m_percentNds)
    double RD() const { return m_rd; }
    void SetRD(double v);
    double Rate() const { return m_rate; }
    void SetRate(double v);
    // With the excess-entry flag only one of the two may be other than 0.
    double ExcessPiece() const { return m_excessPiece; }
    void SetExcessPiece(double v);
    double ExcessWeight() const { return m_excessWeight; }
    void SetExcessWeight(double v);
    // Set by the excess-baggage entry while it edits the sale.
    bool ExcessEntry() const { return m_excessEntry; }
    void SetExcessEntry(bool v) { m_excessEntry = v; }
    virtual double GetCountPass();
    double CountPass() { return GetCountPass(); }
    SCS_TEXT(AirlPassTicket, m_airlPassTicket)
    SCS_FLOAT(NumPassTicket, m_numPassTicket)
    virtual double GetCourse() { return m_course; }
    double Course() { return GetCourse(); }
    void SetCourse(double v) { SetFloatField(m_course, v); }
    // The rate of the payment currency to the national currency on the date of the first
    // stored sale (code 1) with the same airline code and blank number; computed on each read.
    double CourseReturn();
    SCS_FLOAT(PSumTaxOnMCO, m_psumTaxOnMco)
    SCS_FLOAT(PSumOtherCharges, m_psumOtherCharges)
    // The declared fare in words with the fare currency's word forms, its fraction after
    // ". AND ", in upper case (the printed forms of the blank take it).
    QString SumInWorld();
    TObjectID SCurrencyID() const;
    // Also sets CurFareID, unless the sale is being loaded or copied.
    void SetSCurrencyID(TObjectID v);
    TpdCurrency *SCurrency();
    SCS_REF(SPay, TpdTypePay, m_sPay)
    double SPsum() const { return m_sPsum; }
    // Rounded by SCurrency; the fare and the totals take the value.
    void SetSPsum(double v);

    // calculations
    // With freshRate: the fare rate anew and fresh rates for every tax and payment; the total
    // again once the tax list has changed.
    void Recalc(bool freshRate);
    // PsumFare from the declared fare by the kind of blank, then the total.
    void RecalcFare();
    // PsumCom and the total from a new fare in the payment currency.
    void RecalcFromFare(double fare);
    // The tax columns from the taxes by their analytic kind, and the route into OrigDist.
    void RecalcTaxSums();
    double GetTaxOfKind(TTypeAnalitic kind);
    double GetTaxOfKindInNde(TTypeAnalitic kind);
    double GetOneTaxInCur() { return GetTaxOfKind(TTypeAnalitic::taOne); }
    double GetTwoTaxInCur() { return GetTaxOfKind(TTypeAnalitic::taTwo); }
    double GetOtherTaxesInCur() { return GetTaxOfKind(TTypeAnalitic::taOther) + GetTaxOfKind(TTypeAnalitic::taFive); }
    double GetOneTaxInNde() { return GetTaxOfKindInNde(TTypeAnalitic::taOne); }
    double GetTwoTaxInNde() { return GetTaxOfKindInNde(TTypeAnalitic::taTwo); }
    // For the settlement-file import: each stores its column directly, without side effects,
    // and returns it.
    double StoreTax1();
    double StoreTax2();
    double StoreTaxOther();

    // checks
    // The airline's prefix rows (all rows without an airline code), loaded once.
    TpdScsTypebsoNumList *GetNumberPrefixes();
    // The blank type from the blank number (byBlankNumber) or the ticket number; raises when
    // a search ran and found nothing.
    void DetectBsoType(bool byBlankNumber);
    void CheckNumbers();
    void CheckSabreNum();
    bool CheckBlankNumberType();
    bool ExistsSabreNum();
    bool ExistsDuplicate();
    // The payments against the total within the currency's divergence, compared in the
    // payment currency's digits.
    void CheckPaySum();
    bool CheckPaysAndCoupons();
    bool IsCheckPrinted(bool flag);
    bool HasUsableCoupon();
    bool HasCardPayment();
    bool HasExchangePayment();
    bool HasMissingCardData();
    // Every payment of a fiscal-check pay type takes the number and is saved.
    void SetCheckNumber(int number);

    // Puts the sale into the report (a TpdScsReport or TpdScsReportKassir, or nil): checks,
    // links, payment merges, defaults, cash rounding, tax columns, duplicate refusal, ticket
    // status, close and save. Nothing is committed here.
    void SaveToReport(TPDObject *report, const QString &className, bool skipDateCheck);

    // reports and registers
    virtual TObjectID GetReportID();
    // Outside loading and saving a change writes the change-log entry "Включение в отчет" and
    // sets the ticket status to 4.
    virtual void SetReportID(TObjectID v);
    // The report that owns the sale when it is an item of a report's list, else the
    // report (TpdScsReport) loaded by ReportID.
    virtual TPDObject *GetReport();
    // The class of the report that ReportID names.
    virtual QString ReportClassName() const { return QStringLiteral("TpdScsReport"); }
    TObjectID ReportKassirID() const { return m_reportKassirId; }
    TObjectID ReportBuchID() const { return m_reportBuchId; }
    // Filled by the mappers on load, never stored from here.
    void SetLoadedReports(TObjectID kassirId, TObjectID buchId)
    {
        m_reportKassirId = kassirId;
        m_reportBuchId = buchId;
    }
    TObjectID ReestrEID() const;
    // Outside loading and saving: refuses a register of another currency (the id stays set).
    void SetReestrEID(TObjectID v);
    TpdScsReestr *ReestrE();
    virtual QString GetReestr();
    virtual QString GetReestrShortName();
    SCS_REF(ScsReestrProverka, TpdScsReestrProverka, m_scsReestrProverka)
    SCS_FLOAT(NumPzInReestr, m_numPzInReestr)
    TObjectID IDGr() const { return GetID(); }

    // settlement-file codes
    QString GetTransactionCode();
    QString GetCouponUseInd(bool flag = false);
    QString GetRelatedCouponUseInd();
    int GetCycType();
    QString GetItineraryMark();
    int KodAgent() const { return 0; }
    static QString CouponLetter(int index, bool flag = false);
    static int CouponIndexOfLetter(const QString &letter);
    static QString RightAlign8(const QString &text);

    // numbers and texts
    // The check digit of Num with the coupon digit Cpn.
    int CalcCheckDigit() const;
    // The same for SabreNum read as a number (0 when it is not one).
    int CalcSabreCheckDigit() const;
    static int CheckDigit(double coupon, double number);
    // The fare basis codes of the first four coupons, each once.
    QString GetFareBasisSummary();
    // TypeOplTxt from the payments' pay types, then TarifLevelGr.
    void RefreshTypeOplTxt();
    // The route of the coupons; with withOrDest every flight coupon also sets OrDest.
    QString BuildRoute(bool allCoupons, bool withOrDest);
    QString GetRouteText() { return BuildRoute(true, false); }

    // child lists; a stored sale that is an item of a list of sales reads each kind of list
    // together with the sales around it (TpdSaleList::LoadChildLists)
    enum class TChildKind { Coupons, Taxes, TaxDetails, Pays, SourceFiles, MainChildren };
    virtual TpdSaleDetailList *GetDetailList();
    virtual TpdTaxList *GetTaxList();
    virtual TpdTaxDetailList *GetTaxDetailList();
    virtual TpdPayList *GetPayList();
    virtual TpdSaleAdvancedList *GetSaleAdvancedList();
    // The coupons of the sale and of its conjunction sales, loaded again.
    virtual TpdSaleDetailList *ReloadDetailList();
    virtual TpdTaxDetailList *ReloadTaxDetailList();
    void FreeDetailList();
    void FreeTaxList();
    bool CouponsChanged();
    bool TaxListChanged() const { return m_taxListChanged; }

    // -1 without a blank number; else takes the report's organisation and sub-division
    // (and a cashier's report's cashier); 0.
    int FillFromReport();
    // The operation type of the sale-process rule for the blank form and the process.
    void SetTypeOperationByService();
    // The other stored sale with the same airline code and blank number, owned and cached by
    // this sale; nil when there is none.
    TpdSale *GetOtherSaleByNum();
    void FreeOtherSale();
    // The national currency (setting CURRENCY), loaded once per sale.
    TpdCurrency *GetNdeCurrency();
    // Refuses while the sale's cashier report is in a report.
    virtual void CheckNotInKassirReport();

    // copies and lifecycle
    void Clear() override;
    void ClearForNewSale();
    void CopyFrom(TPDObject *source, bool byKey, bool asNew) override;
    // A new sale from an existing one.
    virtual void CopyDocument(TpdSale *source);
    // The next blank of a conjunction: the copy with Num + 1.
    void CopyAsNextBlank(TpdSale *source);
    void Delete() override;
    QVariant GetKodValue() const override;
    // A new id reaches the items of the loaded child lists, which refer to the sale by it.
    void IDChanged() override;
    // KodAvia, "_" and the blank type's letter code.
    QString DocKindKey();

protected:
    void onLineChanged(TPDObject *item, int code, int listKind);

private:
    TpdScsTypebsoNumList *prefixes();
    void logEdit(const QString &text);
    static QString floatText(double v);
    double roundFare(double v);
    void setTotalAndReadOnly(double total);
    void linkToReport(TPDObject *report, TObjectID saleId);
    TObjectID findBsoType(const QString &number, int mode, TpdScsTypebsoNum **row = nullptr);
    bool isTicketAndBlankNumber(const QString &number);
    void hookList(TPDList *list, int kind);
    friend class TpdSaleList;
    // The loaded child list of the kind (nil when not read yet); a new empty one stored as it;
    // the change handler the kind takes.
    TPDList *childList(TChildKind kind) const;
    TPDList *makeChildList(TChildKind kind);
    void dropChildList(TChildKind kind);
    void hookChildList(TChildKind kind);
    // Asks the list of sales that holds this sale to read the kind for its sales; false when
    // the sale is in no such list.
    bool childListFromOwner(TChildKind kind);

    QString m_kodAvia, m_sabreNum, m_kodOper, m_typeService, m_conjTicket, m_airlTicketExchConj, m_issuedInConWith,
        m_exchIssue, m_originalIssue, m_numOld, m_fioPass, m_numIata, m_validatorName, m_cityName, m_numPlatf,
        m_numBrone, m_fileSabre, m_prPrint, m_isi, m_it, m_eit, m_pit, m_tourCode, m_roe, m_totalFc, m_typePay,
        m_origDist, m_orDest, m_tarifLevelGr, m_typeOplTxt, m_proreitInfo, m_rem, m_rem2, m_sabreRem, m_info1, m_info2,
        m_info3, m_airlPassTicket;
    double m_cpn = 0, m_num = 0, m_numTicketExchConj = 0, m_psumFareDecl = 0, m_psumFareDecl2 = 0, m_kursFare = 0,
           m_psumFare = 0, m_psumFareReadonly = 0, m_tax1 = 0, m_tax2 = 0, m_taxOther = 0, m_tax4 = 0, m_psumTax = 0,
           m_psumTotal = 0, m_psumTotalReadOnly = 0, m_com = 0, m_psumCom = 0, m_psumSpKomis = 0, m_percentNds = 0,
           m_rd = 0, m_rate = 0, m_excessPiece = 0, m_excessWeight = 0, m_numPassTicket = 0, m_course = 0,
           m_psumTaxOnMco = 0, m_psumOtherCharges = 0, m_sPsum = 0, m_numPzInReestr = 0;
    int m_ch = 0, m_sabreCh = 0, m_eTicket = 0, m_alien = 0, m_provStatus = 0, m_isConj = 0;
    TDateTime m_dat;
    TPickObject *m_ticketStatus = nullptr;

    TObjectID m_bsoTypeId, m_bsoDocId, m_typeOperationId, m_mainParentId, m_orgId, m_pdrId, m_molId, m_validatorId,
        m_airportId, m_curFareDeclId, m_curFareId, m_sCurrencyId, m_sPayId, m_reportId, m_reportKassirId,
        m_reportBuchId, m_reestrEId, m_scsReestrProverkaId;
    TpdBSOType *m_bsoType = nullptr;
    TpdBSODoc *m_bsoDoc = nullptr;
    TpdScsTypeOperation *m_typeOperation = nullptr;
    TpdSale *m_mainParent = nullptr;
    TpdOrg *m_org = nullptr;
    TpdPdr *m_pdr = nullptr;
    TpdMol *m_mol = nullptr;
    TpdScsValidator *m_validator = nullptr;
    TpdAirport *m_airport = nullptr;
    TpdCurrency *m_curFareDecl = nullptr;
    TpdCurrency *m_curFare = nullptr;
    TpdCurrency *m_sCurrency = nullptr;
    TpdTypePay *m_sPay = nullptr;
    TPDObject *m_report = nullptr;
    TpdScsReestr *m_reestrE = nullptr;
    TpdScsReestrProverka *m_scsReestrProverka = nullptr;

    TpdSaleDetailList *m_detailList = nullptr;
    TpdTaxList *m_taxList = nullptr;
    TpdTaxDetailList *m_taxDetailList = nullptr;
    TpdPayList *m_payList = nullptr;
    TpdSaleAdvancedList *m_saleAdvancedList = nullptr;
    TpdSaleList *m_mainChildren = nullptr;
    TpdScsTypebsoNumList *m_prefixes = nullptr;
    TpdScsTypebsoNumList *m_numberPrefixes = nullptr;
    bool m_excessEntry = false;
    TpdSale *m_otherSale = nullptr;
    TpdCurrency *m_ndeCurrency = nullptr;
    bool m_taxListChanged = false;
    bool m_couponsChanged = false;
};

class TpdSaleList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleList(TFWObject *owner = nullptr);
    ~TpdSaleList() override;
    // The sales (code 1) and refunds (code 2) of the report to an airline, ordered by
    // settlement currency and operation type.
    static TpdSaleList *CreateSalesAndRefundsOfReport(TFWObject *owner, TPDClass itemClass, TObjectID reportId);
    // The sales of an airline report.
    static TpdSaleList *CreateByReportID(TFWObject *owner, TObjectID reportId, TPDClass itemClass = nullptr);
    // The conjunction and addition sales of a main sale.
    static TpdSaleList *CreateByMainSale(TFWObject *owner, TpdSale *mainSale);
    // The sales of an airline code and blank number.
    static TpdSaleList *CreateByKodAviaNum(TFWObject *owner, const QString &kodAvia, double num);
    // The sales of the period without a write-off document.
    static TpdSaleList *CreateNotWrittenOff(TFWObject *owner, TDateTime dateFrom, TDateTime dateTo);
    // The MCO blanks and the refunds of a cashier on a date in a payment currency.
    static TpdSaleList *CreateMcoOfCashier(TFWObject *owner, TDateTime dat, TObjectID molId, TObjectID currencyId);
    static TpdSaleList *CreateRefundsOfCashier(TFWObject *owner, TDateTime dat, TObjectID molId, TObjectID currencyId);
    // The sales of the session's working period.
    static TpdSaleList *CreateOfPeriod(TFWObject *owner);
    // The conjunction and addition sales whose main sale is the sale.
    static TpdSaleList *CreateMainChildren(TFWObject *owner, TpdSale *sale) { return CreateByMainSale(owner, sale); }
    // The sales whose cashier report is the report, as plain sales (the cashier-side view of
    // the same rows is TpdSaleSpList::CreateByReportKassirID).
    static TpdSaleList *CreateByKassirReport(TFWObject *owner, TObjectID reportId);
    static TpdSaleList *CreateByReport(TFWObject *owner, TPDClass itemClass, TObjectID reportId) { return CreateByReportID(owner, reportId, itemClass); }
    static TpdSaleList *CreateOfAirlineReport(TFWObject *owner, TPDClass itemClass, TObjectID reportId) { return CreateSalesAndRefundsOfReport(owner, itemClass, reportId); }
    // The sales whose TicketStatus is in the list (a text of indexes), with the extra condition.
    static TpdSaleList *CreateByTicketStatus(TFWObject *owner, const QString &statusList, const QString &condition,
                                             TPDClass itemClass = nullptr);
    // The sales matching the filled values (an empty ticket number, a zero blank number, a zero
    // date or cashier id are left out).
    static TpdSaleList *CreateBySearch(TFWObject *owner, TDateTime dateFrom, TDateTime dateTo, double num,
                                       const QString &sabreNum, TObjectID molId);
    // The sales held by a cashier's report, of the period, process and currency.
    static TpdSaleList *CreateKassirReportedOfPeriod(TFWObject *owner, TObjectID processId, TObjectID currencyId,
                                                     TDateTime dateFrom, TDateTime dateTo);
    // The sales of a date and currency with a payment of an invoice-creating pay type, less those
    // whose earlier invoice-creating payment (before the given one) is already on an invoice.
    static TpdSaleList *CreateForInvoice(TFWObject *owner, bool onlyNumbered, TDateTime dat, TObjectID currencyId,
                                         TObjectID payId);
    // The sales of the working period in the currency with an "IN" payment not yet filled or the given one.
    static TpdSaleList *CreateWithInFilter(TFWObject *owner, TObjectID currencyId, TObjectID payId);
    // The sales of a date and currency with an "IN" payment not yet filled.
    static TpdSaleList *CreateWithInNotInvoiced(TFWObject *owner, TDateTime dat, TObjectID currencyId);

    // Writes the document's id into DocID of the listed sales.
    static void SetWriteOffDoc(TpdSaleList *sales, TPDObject *doc);
    // Removes an airline report's sales with their children and unlinks its cashier reports.
    void DetachAirlineReport(TObjectID reportId);
    // Sets the organisation of every sale of a cashier's or airline report.
    void SetOrgOfReport(TObjectID orgId, TObjectID reportId);

    // True when a coupon has a carrier and every coupon with a carrier is flown by an airline of
    // the non-scheduled list.
    virtual bool IsTolvaneSale(TpdSale *sale);
    // Zeroes the sums, payments and taxes of every non-scheduled sale of the list; saves nothing.
    virtual void ZeroTolvaneSums();
    // Each sale's MolID from the blank-stock object that held its blank on its report's DatEnd;
    // then the whole list is saved.
    void AssignCashiersFromBlanks();
    // Writes the list's used blanks off into documents of the organisation or of the cashier;
    // false (rolled back) when a process is missing. A blank outside every pack raises and
    // leaves the rollback to the caller.
    bool CreateWriteOffDocs(TObjectID orgId, TDateTime dat);
    // Writes the blanks of the sales off from their packs into the document.
    static bool AddWriteOffLines(TpdSaleList *sales, TPDObject *doc, TDateTime dat, TObjectID orgId);
    static bool AddWriteOffLines(QList<TpdSale *> sales, TPDObject *doc, TDateTime dat, TObjectID orgId);
    // Fills and saves a cash-order money document of the sale.
    static void FillMoneyDoc(TpdSale *sale, bool perReport, TPDObject *moneyDoc);
    // Fills the line of the sale's cash payments (direction 1 incoming, 2 outgoing); a line with
    // a sum is saved and put into the document's lines.
    static void FillMoneyLine(TpdSale *sale, int direction, TPDObject *moneyDoc, TPDObject *line);
    TpdSale *GetItem(int index) override { return static_cast<TpdSale *>(TPDList::GetItem(index)); }

    // Reads one kind of child list for the stored sales of the list that have not read it, the
    // sale at the position and those after it (then those before it), ChildBatch sales a
    // query, and hands each sale its rows in the order the table gives them: a loop over the
    // sales' coupons costs a query per ChildBatch sales instead of one per sale. (Firebird 3
    // tests every row it reads against the whole id list, so a longer list costs more than
    // the queries it saves.)
    static constexpr int ChildBatch = 100;
    void LoadChildLists(TpdSale::TChildKind kind, int position = 0);

    // The paged read, for a list window that shows its first rows before the rest are read:
    // the sales of an airline report (of a cashier's report), of which the list holds the
    // first `firstRows` at once; the rest come from the same result, in the order the whole
    // read (CreateByReportID, CreateByKassirReport) gives them, as FetchMore or FetchAll asks.
    // A read still open when the session's transaction ends is read to its end first (its
    // result ends with the transaction). Rows are read as they stand when they are fetched.
    static TpdSaleList *CreatePagedByReportID(TFWObject *owner, TObjectID reportId, int firstRows,
                                              TPDClass itemClass = nullptr);
    static TpdSaleList *CreatePagedByKassirReport(TFWObject *owner, TObjectID reportId, int firstRows);
    // Whether the read has rows left to fetch.
    bool CanFetchMore() const;
    // Reads up to `rows` more sales onto the end of the list; the number read (0 at the end).
    // A failed fetch raises the database's error and ends the read: the list keeps the rows
    // read before it and IsComplete answers false.
    int FetchMore(int rows);
    // Reads every sale left.
    void FetchAll();
    // False while the paged read has rows left or after it failed.
    bool IsComplete() const;

    // What a list's totals need of every sale of a report, summed by the database rather than
    // read into objects: the number of sales and the sums of their fares and totals.
    struct TReportTotals
    {
        qint64 Count = 0;
        double PsumFare = 0;
        double PsumTotal = 0;
    };
    static TReportTotals TotalsOfReport(TFWObject *owner, TObjectID reportId);
    static TReportTotals TotalsOfKassirReport(TFWObject *owner, TObjectID reportId);

private:
    struct TPagedRead;
    template<class Open>
    static TpdSaleList *createPaged(TFWObject *owner, TPDClass itemClass, int firstRows, const Open &open);
    // Ends the paged read (broken: it failed before its end).
    void endPagedRead(bool broken);
    std::unique_ptr<TPagedRead> m_paged;
    bool m_pagedBroken = false;
};

// The cashier-side sale: its ReportID is its cashier report.
class TpdSaleSP : public TpdSale
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleSP(TFWObject *owner = nullptr) : TpdSale(owner) { }
    // Its report is the cashier's report.
    QString ReportClassName() const override { return QStringLiteral("TpdScsReportKassir"); }
    // A cashier-side sale may be deleted while its cashier's report holds it.
    void CheckNotInKassirReport() override { }
    // The first cashier-side sale of the process with that rem and total; new when none.
    static TpdSaleSP *CreateByProcessRemTotal(TFWObject *owner, const QString &rem, TObjectID flowProcessInId,
                                              double psumTotal);
    // The sale (operation code 1 or 5) of the reservation-system number; new when none.
    static TpdSaleSP *CreateBySabreNum(TFWObject *owner, const QString &sabreNum);
    // Removes the sales of a cashier report (see ISqlSaleSP::DeleteKassirReportSales).
    static void DeleteByKassirReport(TFWObject *owner, TObjectID reportKassirId);
    // AirportID and NumPlatf from the last coupon's arrival; when that airport is empty, the
    // arrival of the last coupon that has one. Nothing happens without coupons.
    void UpdateAirport();
    void UpdateAirport(TpdSaleDetailList *coupons);
    // As the plain sale, then PSumFareDecl2 takes the value too.
    void SetPsumFareDecl(double v) override;
    // Turns this sale into the refund of the source: its numbers and texts, taxes, tax lines
    // and coupons (flown and void coupons become refunded and unused), the total into the
    // payments, the refund operation, blank type and process, and the status "sent for payment".
    // Fails without a refund operation type or a process for it.
    void FillRefundFrom(TpdSale *source);
};

// The short ticket dialog's simple payment: the fields filled from the sale ...
void FillSimplePayment(TpdSale *sale, bool fromCurFare);
// ... and written back: the payment (Mode 0) or the fare currency (otherwise), the operation
// type (3 for Mode 1, else 1 for a non-negative sum that is no refund, else 2) and the totals.
void ApplySimplePayment(TpdSale *sale, int mode, bool asRefund);
// Puts the sale into the inspector's register of the settings when its (main sale's) operation
// type and every payment's pay type are the settings' ones; else fails naming them.
void PutIntoInspectorRegister(TpdSale *sale);

// The list of cashier-side sales.
class TpdSaleSpList : public TpdSaleList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleSpList(TFWObject *owner = nullptr) : TpdSaleList(owner)
    {
        SetPDClass(&TpdSaleSP::staticMetaObject);
    }
    // The sales of a cashier report, as cashier-side sales.
    static TpdSaleSpList *CreateByReportKassirID(TFWObject *owner, TObjectID reportKassirId);
    TpdSaleSP *GetItem(int index) override { return static_cast<TpdSaleSP *>(TpdSaleList::GetItem(index)); }
    TpdSaleSP *GetCurrent() const { return static_cast<TpdSaleSP *>(TPDList::GetCurrent()); }
};

// The inspector's sale: its ReportID is its inspector report.
class TpdSaleProv : public TpdSale
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleProv(TFWObject *owner = nullptr) : TpdSale(owner) { }
    // Every sale leaves the inspector report and loses its check status.
    static void ClearReportProv(TFWObject *owner, TObjectID reportProvId);
    // Fetches the first sale of the number (and operation type, when not 0) in the report;
    // true when a row was read.
    bool LoadByNumInReportProv(double num, TObjectID reportProvId, TObjectID typeOperationId);
};

// The list of inspector sales.
class TpdSaleProvList : public TpdSaleList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSaleProvList(TFWObject *owner = nullptr) : TpdSaleList(owner)
    {
        SetPDClass(&TpdSaleProv::staticMetaObject);
    }
    static TpdSaleProvList *CreateByReportProv(TFWObject *owner, TObjectID reportProvId);
    static TpdSaleProvList *CreateRegisteredUnchecked(TFWObject *owner, TObjectID reportProvId);
    static TpdSaleProvList *CreateUnchecked(TFWObject *owner, TObjectID reportProvId);
    static TpdSaleProvList *CreateChecked(TFWObject *owner, TObjectID reportProvId);
    // The sales of the airline code, organisation, sub-division and period (whole days) that are
    // in no other inspector report; they are put into the report (report_prov_id) as they are read.
    static TpdSaleProvList *CreateForReportProv(TFWObject *owner, const QString &kodAvia, TObjectID orgId,
                                                TObjectID pdrId, TObjectID reportProvId, TDateTime datBeg,
                                                TDateTime datEnd);
    TpdSaleProv *GetItem(int index) override { return static_cast<TpdSaleProv *>(TpdSaleList::GetItem(index)); }
};

// A light report row: never stored; procedures fill and read its sums per currency.
class TpdScsSale : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrencyId READ GetCurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TObjectID TypeOperationId READ GetTypeOperationId WRITE SetTypeOperationId)
    Q_PROPERTY(int OperationCode MEMBER OperationCode)
    Q_PROPERTY(double SaleTotal MEMBER SaleTotal)
    Q_PROPERTY(double SaleCom MEMBER SaleCom)
    Q_PROPERTY(double SaleComCur MEMBER SaleComCur)
    Q_PROPERTY(double RefundTotal MEMBER RefundTotal)
    Q_PROPERTY(double RefundCom MEMBER RefundCom)
    Q_PROPERTY(double RefundComCur MEMBER RefundComCur)
public:
    Q_INVOKABLE explicit TpdScsSale(TFWObject *owner = nullptr) : TPDObject(owner) { }

    // The row is never stored: a new value is kept without marking the row modified.
    TObjectID GetCurrencyId() const { return CurrencyId; }
    void SetCurrencyId(TObjectID value)
    {
        if (CurrencyId != value)
            CurrencyId = value;
    }
    TObjectID GetTypeOperationId() const { return TypeOperationId; }
    void SetTypeOperationId(TObjectID value)
    {
        if (TypeOperationId != value)
            TypeOperationId = value;
    }

    TObjectID CurrencyId;
    TObjectID TypeOperationId;
    int OperationCode = 0;
    // Sales: total, commission and the commission in the agreement's commission currency.
    double SaleTotal = 0;
    double SaleCom = 0;
    double SaleComCur = 0;
    // Refunds: the same.
    double RefundTotal = 0;
    double RefundCom = 0;
    double RefundComCur = 0;
};

// A report row with the fare and tax figures as well.
class TpdScsSaleEx : public TpdScsSale
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Билеты для отчета")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(double PsumFare MEMBER PsumFare)
    Q_PROPERTY(double Tax1 MEMBER Tax1)
    Q_PROPERTY(double Tax2 MEMBER Tax2)
    Q_PROPERTY(double TaxOther MEMBER TaxOther)
public:
    Q_INVOKABLE explicit TpdScsSaleEx(TFWObject *owner = nullptr) : TpdScsSale(owner) { }

    double PsumFare = 0;
    double Tax1 = 0;
    double Tax2 = 0;
    double TaxOther = 0;
};

class TpdScsSaleList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSaleList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdScsSale::staticMetaObject);
    }
    TpdScsSale *GetItem(int index) override { return static_cast<TpdScsSale *>(TPDList::Item(index)); }
    TpdScsSale *GetCurrent() const { return static_cast<TpdScsSale *>(TPDList::GetCurrent()); }
};

class TpdScsSaleExList : public TpdScsSaleList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSaleExList(TFWObject *owner = nullptr) : TpdScsSaleList(owner)
    {
        SetPDClass(&TpdScsSaleEx::staticMetaObject);
    }
    TpdScsSaleEx *GetItem(int index) override { return static_cast<TpdScsSaleEx *>(TPDList::Item(index)); }
    TpdScsSaleEx *GetCurrent() const { return static_cast<TpdScsSaleEx *>(TPDList::GetCurrent()); }
};

// The abstract description of a document to be paid.
#include "fin_money_doc_pay.h"

#include "fin_settings.h"

#include <core/base/fw_exceptions.h>

namespace {

// Being noreturn, it lets the functions below that have a result type end without a return
// statement.
[[noreturn]] void payMustBeDefined(const char *name)
{
    throw EFWError(QStringLiteral("The function ") + QLatin1String(name) + QStringLiteral(" must be defined"));
}

} // namespace

TObjectID TpdFinMoneyDocPay::FinArticleID()
{
    payMustBeDefined("FinArticleID");
}

TpdEmployes *TpdFinMoneyDocPay::MolSrc()
{
    payMustBeDefined("MolSrc");
}

TpdEmployes *TpdFinMoneyDocPay::MolTgt()
{
    payMustBeDefined("MolTgt");
}

TObjectID TpdFinMoneyDocPay::MoneyProcessID()
{
    // IsMoneyIn is virtual, so a kind that supplies only that function already gets the right
    // process here. Without it this call fails too, and the error names IsMoneyIn rather than
    // MoneyProcessID.
    return IsMoneyIn() ? GetFinMoneyDocIn(GetSession()) : GetFinMoneyDocOut(GetSession());
}

TObjectID TpdFinMoneyDocPay::ProcessID()
{
    payMustBeDefined("ProcessID");
}

TpdOrg *TpdFinMoneyDocPay::OrgSobstv()
{
    payMustBeDefined("OrgSobstv");
}

double TpdFinMoneyDocPay::PSumMoneyRest()
{
    payMustBeDefined("PSumMoneyRest");
}

// Reader and writer fail separately: a kind that supplies only PSumMoneyRest still raises when the
// property is written. The same holds for the other pairs below.
void TpdFinMoneyDocPay::SetPSumMoneyRest(double)
{
    payMustBeDefined("SetPSumMoneyRest");
}

TDateTime TpdFinMoneyDocPay::Dat()
{
    payMustBeDefined("Dat");
}

double TpdFinMoneyDocPay::Course()
{
    payMustBeDefined("Course");
}

TpdCurrency *TpdFinMoneyDocPay::Currency()
{
    payMustBeDefined("Currency");
}

TpdMoneyControl *TpdFinMoneyDocPay::MoneyControl()
{
    payMustBeDefined("MoneyControl");
}

TpdOrg *TpdFinMoneyDocPay::Org()
{
    payMustBeDefined("Org");
}

double TpdFinMoneyDocPay::PSumMoneyAll()
{
    payMustBeDefined("PSumMoneyAll");
}

double TpdFinMoneyDocPay::PSumMoneyOpl()
{
    payMustBeDefined("PSumMoneyOpl");
}

void TpdFinMoneyDocPay::SetPSumMoneyAll(double)
{
    payMustBeDefined("SetPSumMoneyAll");
}

void TpdFinMoneyDocPay::SetPSumMoneyOpl(double)
{
    payMustBeDefined("SetPSumMoneyOpl");
}

double TpdFinMoneyDocPay::PsumSNdsCurr()
{
    payMustBeDefined("PsumSNdsCurr");
}

void TpdFinMoneyDocPay::SetPsumSNdsCurr(double)
{
    payMustBeDefined("SetPsumSNdsCurr");
}

QString TpdFinMoneyDocPay::GetPaymentText(TpdFinMoneyDoc2 *)
{
    // Returns empty text instead of raising, so a kind with no payment text need not override it.
    return QString();
}

bool TpdFinMoneyDocPay::IsMoneyIn()
{
    payMustBeDefined("IsMoneyIn");
}

// Not declared as a property in the header, so it is reached by a C++ call, not by property name.
int TpdFinMoneyDocPay::GetPayKind()
{
    payMustBeDefined("GetPayKind");
}

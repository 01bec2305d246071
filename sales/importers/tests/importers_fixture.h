// The ticket sale model's test database with the importers registered, the named texts of the
// airports and the check lines loaded, and the user's notices, balloons and choosers caught.
#pragma once

#include <sales/model/tests/sales_fixture.h>

#include <sales/importers/ticket_blank.h>

#include <core/base/fw_tray.h>
#include <core/system/sys_pd_routines.h>

#include <QStringList>
#include <QVariant>

#include <memory>

class TpdPay;
class TpdSale;
class TpdSaleDetail;
class TpdTax;
class TpdTaxDetail;

namespace zelmar::testing {

// Rows every test of the importers finds: the currency code "D" of USD, airports, classes, the
// organisation groups and the carrier parameter "KOD".
constexpr qint64 Msq = 9941, Svo = 9942, Led = 9943, MinskBy = 9944, MinskUs = 9945;
constexpr qint64 PayCard = 9886;

class ImportersTest : public SalesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new sale of the blank type (4 coupons on Type555) dated 10 March 2026, USD fare and
    // payment currency.
    std::unique_ptr<TpdSale> newSale(qint64 type = Type555, TPDClass cls = nullptr);
    static TpdSaleDetail *coupon(TpdSale *s, int num, int type, const QString &carrier = QString(),
                                 const QString &fareBasis = QString());
    static TpdTax *box(TpdSale *s, qint64 type, double sum);
    static TpdTaxDetail *detail(TpdSale *s, qint64 type, double sum, int pd = 0);
    static TpdPay *pay(TpdSale *s, qint64 type, double sum);

    // A copy of the file in the feed folder, written two minutes ago; its path.
    static QString copyToFeed(const QString &source, const QString &folder);
    // Whether the loader error log holds an entry of the kind.
    static bool errorLogHas(const QString &kind);

    // What the user was shown: ShowInfo texts and balloons ("title|text").
    QStringList shown;
    QStringList balloons;
    // What the choosers were asked ("book|key|caption|initial|condition") and answer: the value
    // answered (invalid: nothing chosen).
    QStringList asked;
    QList<QVariant> answers;

private:
    TShowInfoHandler m_info;
    TTrayHintNotifier m_tray;
    TScsChooseFromNsiHook m_choose;
};

} // namespace zelmar::testing

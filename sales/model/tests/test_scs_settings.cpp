// The ticket-sale module's settings: kinds, scopes, object settings and the numerator value.
#include "sales_fixture.h"

#include <sales/model/scs_agent_pd_common.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_reestr_proverka.h>
#include <sales/model/scs_pd_type_operation.h>

#include <core/model/dmsession.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <QLocale>

#include <functional>

using namespace zelmar::testing;

namespace {

// Looks at the constants table by SQL beside the typed Get and Set functions, so a test can tell
// which row was written, not only that the value reads back.
class ScsSettings : public SalesTest
{
protected:
    // The indication and user id of the key's row, "none" without one.
    QString rowOf(const char *key)
    {
        // The two columns are joined as indication, slash, user id: "1/77" is a row of user 77,
        // "0/" a row whose user is null. The key goes into the SQL text unescaped, so it must hold
        // no quote.
        const QVariant indication =
            value(QStringLiteral("select indication from constants where kod = '%1'").arg(QLatin1String(key)));
        if (!indication.isValid())
            return QStringLiteral("none");
        const QVariant user =
            value(QStringLiteral("select user_id from constants where kod = '%1'").arg(QLatin1String(key)));
        return indication.toString() + QLatin1Char('/') + (user.isNull() ? QString() : QString::number(user.toLongLong()));
    }
    // The row id is derived from the number: current 41 gives id 9741, so two sequences with the
    // same number in one test would collide. The caller owns the returned object.
    TpdSequences *addSequence(const QString &name, int current)
    {
        exec(QStringLiteral("insert into sequences (id, name, fvalue, ftype) values (%1, '%2', %3, 0)")
                 .arg(9700 + current)
                 .arg(name)
                 .arg(current));
        // The session reads numerators in a transaction of its own.
        session->Commit();
        // The static_cast holds because the object is created from the meta object of that very
        // class.
        auto *sequence = static_cast<TpdSequences *>(
            TPDObject::CreateById(&TpdSequences::staticMetaObject, session, id(9700 + current)));
        return sequence;
    }
};

// A missing switch counts as local, like "-1": the three Sabre keys then go to the user's row, and
// with "0" to the global one.
TEST_F(ScsSettings, LocalKeysFollowIsSabreLocal)
{
    const struct
    {
        const char *isSabreLocal; // none: no row
        const char *row;
    } cases[] = {{nullptr, "1/77"}, {"-1", "1/77"}, {"0", "0/"}};
    for (const auto &c : cases) {
        // SQL goes past the cache, so it has to be cleared too; otherwise values of the previous
        // round could still answer.
        exec(QStringLiteral("delete from constants"));
        session->ConstantsCache().Clear();
        // The switch is set before the three setters, because it decides which row they write.
        if (c.isSabreLocal)
            SetConstValue(session, QStringLiteral("IS_SABRE_LOCAL"), QLatin1String(c.isSabreLocal));
        std::unique_ptr<TpdSequences> sequence(addSequence(QStringLiteral("SABRE_TKT"), 41));
        // 4405559999 is above 4294967295, so the number would not survive a passage through a
        // 32-bit integer.
        SetScsSabreNumEnd(session, 4405559999);
        SetScsSabreSequence(session, sequence.get());
        SetScsKassirNumSequence(session, sequence.get());
        for (const char *key : {"SABRE_NUM_END", "SABRE_SEQUENCE", "KASSIR_NUM"})
            EXPECT_EQ(rowOf(key), QLatin1String(c.row)) << key << ' ' << (c.isSabreLocal ? c.isSabreLocal : "none");
        // Cleared once more, so that the getters below read the stored rows and not what the
        // setters left in memory.
        session->ConstantsCache().Clear();
        EXPECT_EQ(GetScsSabreNumEnd(session), 4405559999.0);
        EXPECT_EQ(GetScsSabreSequence(session)->Name(), QStringLiteral("SABRE_TKT"));
        EXPECT_EQ(GetScsSabreSequenceValue(session), 41.0);
        // addSequence committed the row, so it is deleted and committed here; the next round
        // inserts id 9741 again.
        exec(QStringLiteral("delete from sequences where id = 9741"));
        session->Commit();
    }
    // Keys of the user scope are always the user's, global ones never.
    SetScsSabrePrinter(session, QStringLiteral("EPSON LQ-2180"));
    SetScsKodAgenta(session, QStringLiteral("7654321"));
    // The last round left IS_SABRE_LOCAL at "0", so a user row here shows that the printer does
    // not depend on that switch.
    EXPECT_EQ(rowOf("SABRE_PRINTER"), QStringLiteral("1/77"));
    EXPECT_EQ(rowOf("KOD_AGENTA"), QStringLiteral("0/"));
}

// Each reader wraps one typed getter into a QVariant, so flags, integers, numbers and ids share a
// table. The texts include ones that fit no kind, such as "abc" or "x", which read as false or
// zero.
TEST_F(ScsSettings, TextsReadByKind)
{
    using Reader = std::function<QVariant(TDMSession *)>;
    const Reader flag = [](TDMSession *s) { return QVariant(GetScsChangeMol(s)); };
    // This kind of flag takes "1" alone as true: "-1" and "True", both true for CHANGE_MOL, are
    // false here.
    const Reader flag01 = [](TDMSession *s) { return QVariant(GetScsTwoNumbersCheck(s)); };
    // Differs from CHANGE_MOL in its default: without a row it is true, while an unreadable text
    // is still false.
    const Reader sabreLocal = [](TDMSession *s) { return QVariant(GetScsIsSabreLocal(s)); };
    const Reader integer = [](TDMSession *s) { return QVariant(GetScsBspFormat(s)); };
    const Reader number = [](TDMSession *s) { return QVariant(GetScsPercentNds(s)); };
    const Reader id = [](TDMSession *s) { return QVariant(GetScsOrgCash(s).toInt()); };
    const struct
    {
        const char *key;
        const char *text; // none: no row
        Reader read;
        QVariant expected;
    } cases[] = {
        {"CHANGE_MOL", "-1", flag, true},
        {"CHANGE_MOL", "1", flag, true},
        {"CHANGE_MOL", "True", flag, true},
        {"CHANGE_MOL", "0", flag, false},
        {"CHANGE_MOL", "abc", flag, false},
        {"CHANGE_MOL", nullptr, flag, false},
        {"TWO_NUMBERS_CHECK", "-1", flag01, false},
        {"TWO_NUMBERS_CHECK", "1", flag01, true},
        {"TWO_NUMBERS_CHECK", "True", flag01, false},
        {"IS_SABRE_LOCAL", nullptr, sabreLocal, true},
        {"IS_SABRE_LOCAL", "0", sabreLocal, false},
        {"IS_SABRE_LOCAL", "abc", sabreLocal, false},
        {"BSP_FORMAT", "2", integer, 2},
        {"BSP_FORMAT", "DOS", integer, 0},
        {"PERCENT_NDS", "0,5", number, 0.5},
        {"PERCENT_NDS", "0.5", number, 0.5},
        {"PERCENT_NDS", "20", number, 20.0},
        {"PERCENT_NDS", "x", number, 0.0},
        {"ORG_CASH", "9884", id, 9884},
        {"ORG_CASH", "", id, 0},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("delete from constants"));
        // The text is inserted by SQL, past the setters, so that it is stored exactly as the table
        // has it. A null text means no row, whereas an empty one still makes a row.
        if (c.text)
            exec(QStringLiteral("insert into constants (id, kod, indication, fvalue) values (1, '%1', 0, '%2')")
                     .arg(QLatin1String(c.key), QLatin1String(c.text)));
        session->ConstantsCache().Clear();
        EXPECT_EQ(c.read(session), c.expected) << c.key << ' ' << (c.text ? c.text : "none");
    }
}

TEST_F(ScsSettings, ValuesWrittenAsTheyRead)
{
    // A comma locale on the workstation does not change the stored number.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back as soon as the number is
    // written.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
    SetScsMaxIsp(session, 12.5);
    QLocale::setDefault(before);
    EXPECT_EQ(GetConstValue(session, QStringLiteral("MAX_ISP")), QStringLiteral("12.5"));
    SetScsChangeMol(session, true);
    SetScsCanMultiSelect(session, true);
    SetScsOrgAccount(session, id(Agency));
    SetScsSabreKassir(session, QStringLiteral("A7"));
    session->ConstantsCache().Clear();
    // The two flags are stored differently, "-1" and "1". The form matters: a reader that knows
    // only "1" would take "-1" for false.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("CHANGE_MOL")), QStringLiteral("-1"));
    EXPECT_EQ(GetConstValue(session, QStringLiteral("CAN_MULTI_SELECT")), QStringLiteral("1"));
    EXPECT_EQ(GetScsMaxIsp(session), 12.5);
    EXPECT_TRUE(GetScsChangeMol(session));
    EXPECT_TRUE(GetScsCanMultiSelect(session));
    EXPECT_EQ(GetScsOrgAccount(session), id(Agency));
    EXPECT_EQ(GetScsSabreKassir(session), QStringLiteral("A7"));
    // An empty text deletes the row.
    SetScsSabreKassir(session, QString());
    EXPECT_EQ(rowOf("SABRE_KASSIR"), QStringLiteral("none"));
}

// The getter hands out an object that stays at one address while the setting changes, so a pointer
// taken earlier shows the new value. The test does not delete it.
TEST_F(ScsSettings, ObjectSettingsKeptBySession)
{
    TpdProcessIn *kassir = GetScsFlowKassir(session);
    EXPECT_EQ(kassir->GetID(), TObjectID());
    std::unique_ptr<TpdProcessIn> sabre(
        static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, session, id(ProcSabreE))));
    SetScsFlowKassir(session, sabre.get());
    // The getter still gives the first object, not the one passed in: the setter carries the
    // choice over, and the caller goes on owning its argument.
    EXPECT_EQ(GetScsFlowKassir(session), kassir);
    EXPECT_EQ(kassir->GetID(), id(ProcSabreE));
    std::unique_ptr<TpdProcessIn> amadeus(
        static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, session, id(ProcAmadeus))));
    SetScsFlowKassir(session, amadeus.get());
    EXPECT_EQ(GetScsFlowKassir(session), kassir);
    EXPECT_EQ(kassir->Kod(), QStringLiteral("AMADEUS"));
    // A null argument is ignored and does not clear the setting: AMADEUS stays, both at once and
    // after the cache is cleared.
    SetScsFlowKassir(session, nullptr);
    EXPECT_EQ(GetScsFlowKassir(session)->GetID(), id(ProcAmadeus));
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetScsFlowKassir(session)->GetID(), id(ProcAmadeus));

    // Each kind of object comes back of its class, empty without a row.
    EXPECT_EQ(GetScsTypePayProv(session)->GetID(), TObjectID());
    EXPECT_EQ(GetScsReestrProv(session)->GetID(), TObjectID());
    EXPECT_EQ(GetScsFlowDopUslugi(session)->GetID(), TObjectID());
    std::unique_ptr<TpdScsTypeOperation> refund(TpdScsTypeOperation::CreateByCode(session, 2));
    SetScsProvTypeOperation(session, refund.get());
    // An object setting is stored as the id in text form, so a plain text write is enough for the
    // typed getter to find the process.
    SetConstValue(session, QStringLiteral("REFUND_INVOICE"), QString::number(ProcAmadeus));
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetScsProvTypeOperation(session)->Code(), 2);
    EXPECT_EQ(GetScsRefundInvoice(session)->Kod(), QStringLiteral("AMADEUS"));
    // A stored id whose row is gone gives an empty object.
    SetConstValue(session, QStringLiteral("FLOW_AN"), QStringLiteral("123456"));
    EXPECT_EQ(GetScsFlowAn(session)->GetID(), TObjectID());
}

// Switching the scope only changes which row is read. Neither row is copied or deleted, so the
// user's 100 is back once the switch is local again.
TEST_F(ScsSettings, SabreSequenceFollowsTheScope)
{
    EXPECT_EQ(GetScsSabreSequence(session)->GetID(), TObjectID());
    EXPECT_EQ(GetScsSabreSequenceValue(session), 0.0);
    std::unique_ptr<TpdSequences> global(addSequence(QStringLiteral("SABRE_GLOBAL"), 17));
    // Written with SetConstValue, because the typed setter would choose the user's row while the
    // switch has no row.
    SetConstValue(session, QStringLiteral("SABRE_SEQUENCE"), IDToStr(global->GetID()));
    SetScsSabreNumEnd(session, 100);

    // Per user (no IS_SABRE_LOCAL row): the user has no numerator yet.
    EXPECT_EQ(GetScsSabreSequence(session)->GetID(), TObjectID());
    SetScsIsSabreLocal(session, false);
    // The numerator's lines went, the user's last number kept its own.
    TConstantsCache &cache = session->ConstantsCache();
    // In the cache a global value stands under the bare key, a user's one under the key, a tab and
    // the user id.
    EXPECT_FALSE(cache.Contains(QStringLiteral("SABRE_SEQUENCE")));
    EXPECT_FALSE(cache.Contains(QStringLiteral("SABRE_SEQUENCE\t77")));
    EXPECT_TRUE(cache.Contains(QStringLiteral("SABRE_NUM_END\t77")));
    EXPECT_EQ(GetScsSabreSequence(session)->Name(), QStringLiteral("SABRE_GLOBAL"));
    EXPECT_EQ(GetScsSabreSequenceValue(session), 17.0);
    // Only the user's row holds 100; the global scope has no row for this key, hence zero.
    EXPECT_EQ(GetScsSabreNumEnd(session), 0.0);
    SetScsIsSabreLocal(session, true);
    EXPECT_EQ(GetScsSabreSequence(session)->GetID(), TObjectID());
    EXPECT_EQ(GetScsSabreNumEnd(session), 100.0);
}

TEST_F(ScsSettings, IsOldBlankReadsTheDefaultSession)
{
    SetConstValue(session, QStringLiteral("IS_OLD_BLANK"), QStringLiteral("-1"));
    session->Commit();
    SetConstValue(second, QStringLiteral("IS_OLD_BLANK"), QStringLiteral("0"));
    second->Commit();
    // The session passed to the getter sees "0" itself, so the true below cannot have come from
    // it.
    EXPECT_EQ(GetConstValue(second, QStringLiteral("IS_OLD_BLANK")), QStringLiteral("0"));
    EXPECT_TRUE(GetScsIsOldBlank(second));
}

} // namespace

// Blank types, the small blank reference books and the five settings on Firebird.
#include <core/base/tests/core_test_util.h>
#include "blanks_fixture.h"

#include <blanks/bso_nsi.h>
#include <blanks/bso_settings.h>
#include <blanks/bso_type.h>

#include <core/model/dmsession.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_registry.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_params.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <QPointer>

using namespace zelmar::testing;

namespace {

// Checks blank types, write-off reasons, document kinds, blank forms and five stored settings
// against a Firebird database. Each test works on the session and seeded rows of BlanksTest and
// compares getters with literal values or with a direct SQL read. failureText turns a refusal into
// its message, or an empty text when nothing was refused, and statementsDuring shows whether a
// getter went to the database. After a raw SQL update the object is loaded, or the constants cache
// cleared, before the check.
class BsoNsiTest : public BlanksTest
{ };

} // namespace

// The steps share one object, so each one checks that the code is rebuilt from both current parts.
// The slash stays when the letters are empty: clearing TKT in the last step gives /555.
TEST_F(BsoNsiTest, KodFollowsTheLetterAndAirlineCodesWhileIdle)
{
    TpdBSOType type(session);
    const struct
    {
        const char *codeSim;
        const char *kodAvia;
        const char *kod;
    } steps[] = {{"", "SU", "/SU"}, {"TKT", "SU", "TKT/SU"}, {"TKT", "555", "TKT/555"}, {"", "555", "/555"}};
    for (const auto &s : steps) {
        type.SetCodeSim(QString::fromUtf8(s.codeSim));
        type.SetKodAvia(QString::fromUtf8(s.kodAvia));
        EXPECT_EQ(type.Kod(), QString::fromUtf8(s.kod)) << s.codeSim << "/" << s.kodAvia;
    }
    // A row read keeps its stored code, whatever its parts say.
    exec(QStringLiteral("update bso_type set kod = 'OLD' where type_id = 9853"));
    // The object is loaded after the update, and reading must not rebuild the code: the parts TKT
    // and 777 would make TKT/777, yet OLD is kept.
    const auto stored = load<TpdBSOType>(Type777);
    EXPECT_EQ(stored->Kod(), QStringLiteral("OLD"));
    EXPECT_EQ(stored->CodeSim(), QStringLiteral("TKT"));
    EXPECT_EQ(stored->KodAvia(), QStringLiteral("777"));
}

TEST_F(BsoNsiTest, TheKeyValueIsTheNumericCode)
{
    // The key may come as text or as a number. The composed text TKT/555 is what Kod() gives, not
    // a key, so it finds nothing, and an object that found nothing has the id 0.
    const struct
    {
        QVariant key;
        bool found;
        qint64 id;
    } cases[] = {{QStringLiteral("12"), true, TypeTkt}, {13, true, TypeMco}, {QStringLiteral("99"), false, 0},
                 {QStringLiteral("TKT/555"), false, 0}};
    for (const auto &c : cases) {
        TpdBSOType type(session);
        EXPECT_EQ(type.LoadByKodValue(c.key), c.found) << c.key.toString().toStdString();
        EXPECT_EQ(type.GetID().toInt(), c.id) << c.key.toString().toStdString();
    }
    TpdBSOType type(session);
    type.SetCode(12);
    EXPECT_EQ(type.GetKodValue(), QVariant(12));
}

TEST_F(BsoNsiTest, ACodeThatAnotherTypeGivesIsRefused)
{
    TpdBSOType type(session);
    // Lower-case letters still collide with the stored TKT/555, so a difference in case does not
    // make a code unique.
    type.SetCodeSim(QStringLiteral("tkt"));
    type.SetKodAvia(QStringLiteral("555"));
    EXPECT_EQ(failureText([&] { type.CheckKod(); }), QStringLiteral("Код не уникален."));
    type.SetKodAvia(QStringLiteral("SU"));
    EXPECT_EQ(failureText([&] { type.CheckKod(); }), QString());
    // the stored type itself is no duplicate of its own code
    const auto stored = load<TpdBSOType>(TypeTkt);
    EXPECT_EQ(failureText([&] { stored->CheckKod(); }), QString());
}

TEST_F(BsoNsiTest, TheFormIdIsReadWithoutLoadingTheForm)
{
    // A raw pointer is held because the deletion below is itself a step of the test. The form id
    // is checked before BSOForm() is called, while no form is loaded yet.
    auto *type = static_cast<TpdBSOType *>(TPDObject::CreateById(&TpdBSOType::staticMetaObject, session, id(TypeMco)));
    const QStringList sent = statementsDuring([&] { EXPECT_EQ(type->GetBSOFormID(), id(3)); });
    EXPECT_TRUE(sent.isEmpty()) << sent.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(type->CountCoupon(), 1);
    // the form a type loaded is its own and goes with it
    QPointer<TpdBSOForm> form = type->BSOForm();
    EXPECT_EQ(type->BSOFormName(), QStringLiteral("Ордер разных сборов (MCO)"));
    EXPECT_EQ(type->GetBSOFormID(), id(3));
    EXPECT_EQ(type->OrgName(), QStringLiteral("АВИАКОМПАНИЯ 555"));
    delete type;
    // QPointer turns null when its QObject is destroyed, so this proves that deleting the type
    // deleted the form.
    EXPECT_TRUE(form.isNull());
}

TEST_F(BsoNsiTest, TheTypesOfAnAirlineComeFromTheNamedQuery)
{
    std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdBSOTypeList::staticMetaObject, session,
                                                           &TpdBSOType::staticMetaObject, QVariant::fromValue(id(Airline)),
                                                           QStringLiteral("OrgID"), QStringLiteral("CreateByOrgId")));
    // The order counts too, since QList equality compares position by position. The first row,
    // TypeTkt with the code 12, is also the current one.
    EXPECT_EQ(idsOf(list.get()), (QList<qint64> {TypeTkt, TypeMco}));
    EXPECT_EQ(static_cast<TpdBSOTypeList *>(list.get())->Current()->Code(), 12);
}

TEST_F(BsoNsiTest, TheSmallBooksStoreTheirRows)
{
    // the captions of the registered classes
    EXPECT_EQ(PDClassCaption(QStringLiteral("TpdBSOType")), QStringLiteral("Типы БСО"));
    EXPECT_EQ(PDClassCaption(QStringLiteral("TpdReasonWOff")), QStringLiteral("Билет"));
    // the write-off reason of sold tickets is found by its code
    {
        TpdReasonWOff reason(session);
        reason.SetKod(QStringLiteral("1"));
        reason.SetName(QStringLiteral("Продажа билета"));
        reason.Save();
    }
    TpdReasonWOff found(session);
    ASSERT_TRUE(found.LoadByKodValue(QStringLiteral("1")));
    EXPECT_EQ(found.Name(), QStringLiteral("Продажа билета"));
    // the document kinds are system data with their names; a kind names its numerator
    const struct
    {
        qint64 id;
        const char *name;
        const char *numerator;
    } kinds[] = {{1, "Поступление на организацию", "BSO_IN_1"}, {6, "Оприходование на организацию", ""},
                 {-5, "Списание БСО с подразделения", ""},
                 {-8, "Выбитие БСО на подразделение другой организации", ""}};
    for (const auto &k : kinds) {
        const auto kind = load<TpdBsoDocType>(k.id);
        EXPECT_EQ(kind->Name(), QString::fromUtf8(k.name)) << k.id;
        EXPECT_EQ(kind->SequencesName(), QString::fromUtf8(k.numerator)) << k.id;
    }
    // Eight ids from -8 to -1 and six from 1 to 6 make 14, so a missing kind shows here although
    // only four are loaded above.
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_type where ID between -8 and 6 and ID <> 0")).toInt(),
              14);
    QString caption;
    EXPECT_TRUE(TpdBsoDocType(session).GetPropertyCaption(QStringLiteral("Name"), caption));
    EXPECT_EQ(caption, QStringLiteral("Наименование"));
    // a kind written back keeps its numerator
    {
        auto kind = load<TpdBsoDocType>(-7);
        kind->SetSequencesID(id(9861));
        kind->Save();
    }
    // The column is read back by SQL, so the check does not rest on the object's own copy.
    EXPECT_EQ(value(QStringLiteral("select sequences_id from bso_doc_type where ID = -7")).toInt(), 9861);
    // a blank form
    {
        TpdBSOForm form(session);
        form.SetName(QStringLiteral("Багажная квитанция"));
        form.Save();
        EXPECT_EQ(value(QStringLiteral("select name from bso_form where ID = ") + IDToStr(form.GetID())).toString(),
                  QStringLiteral("Багажная квитанция"));
    }
}

TEST_F(BsoNsiTest, SettingsReadAnUnsetOrInvalidValueAsZero)
{
    using Getter = TObjectID (*)(TDMSession *);
    using Setter = void (*)(TDMSession *, TObjectID);
    const struct
    {
        const char *key;
        Getter get;
        Setter set;
    } settings[] = {{"BSO1", GetBsoExtInFlowTypeID, SetBsoExtInFlowTypeID},
                    {"BSO2", GetBsoMoveInFlowTypeID, SetBsoMoveInFlowTypeID},
                    {"BSO3", GetBsoMoveOutFlowTypeID, SetBsoMoveOutFlowTypeID},
                    {"BSO4", GetBsoWOffFlowTypeID, SetBsoWOffFlowTypeID},
                    {"BSO5", GetBsoOtherOutFlowTypeID, SetBsoOtherOutFlowTypeID}};
    // All five are read before the first is written, so a row made by a setter cannot hide a wrong
    // default.
    for (const auto &s : settings)
        EXPECT_EQ(s.get(session), TObjectID()) << s.key;
    for (const auto &s : settings) {
        s.set(session, id(12345));
        EXPECT_EQ(s.get(session), id(12345)) << s.key;
    }
    // another session reads what the first wrote; an invalid text reads 0
    session->Commit();
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    EXPECT_EQ(GetBsoMoveOutFlowTypeID(other), id(12345));
    // The texts are no number, a number beyond the 64-bit range and nothing at all.
    for (const char *text : {"abc", "99999999999999999999999", ""}) {
        exec(QStringLiteral("update constants set fvalue = '") + QString::fromLatin1(text)
             + QStringLiteral("' where upper(kod) = 'BSO3'"));
        // The raw update does not pass through the setter, so the cached constant is dropped;
        // otherwise the getter could still answer 12345.
        session->ConstantsCache().Clear();
        EXPECT_EQ(GetBsoMoveOutFlowTypeID(session), TObjectID()) << text;
    }
    // a second read is answered from the session's cache
    GetBsoWOffFlowTypeID(session);
    // The call above fills the cache that the loop cleared, so this one must send no statement.
    EXPECT_TRUE(statementsDuring([&] { GetBsoWOffFlowTypeID(session); }).isEmpty());
}

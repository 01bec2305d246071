// The settings store on Firebird: rows, the session cache and the typed accessors.
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>

#include <core/model/dmsession.h>
#include <core/base/fw_ids.h>
#include <core/sql/sql_params.h>

using zelmar::testing::DbTest;

namespace {

class ConstantsTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterConstantsClasses();
        SetMainSession(session);
        ConstantsCurrentUserID() = TObjectID::fromInt(77);
        selectListener.Listen(
            [this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
                if (text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                    ++selects;
            });
    }
    void TearDown() override
    {
        selectListener.Stop();
        ConstantsEncoding() = TConstantsEncoding();
        SetMainSession(nullptr);
        DbTest::TearDown();
    }
    int rows(const QString &where)
    {
        return scalar(QStringLiteral("select count(*) from constants where ") + where).toInt();
    }
    int selects = 0;
    TSQLMonitorListener selectListener;
};

} // namespace

TEST_F(ConstantsTest, WriteReadAndDeleteRows)
{
    QScopedPointer<TpdConstantsList> list(TpdConstantsList::CreateForUser(session, TObjectID::fromInt(77)));
    list->WriteValue(QStringLiteral("K"), QStringLiteral("global"), 0);
    list->WriteValue(QStringLiteral("K"), QStringLiteral("mine"), 1);
    session->Commit();
    EXPECT_EQ(rows(QStringLiteral("kod = 'K'")), 2);
    EXPECT_EQ(rows(QStringLiteral("user_id = 77 and indication = 1")), 1);

    QScopedPointer<TpdConstantsList> again(TpdConstantsList::CreateForUser(session, TObjectID::fromInt(77)));
    EXPECT_EQ(again->ReadValue(QStringLiteral("K"), 0), QStringLiteral("global"));
    EXPECT_EQ(again->ReadValue(QStringLiteral("K"), 1), QStringLiteral("mine"));
    EXPECT_EQ(again->ReadValue(QStringLiteral("k"), 0), QString()); // exact key

    // "00.00.0000" deletes a row, and adds nothing where there is none.
    again->WriteValue(QStringLiteral("K"), QStringLiteral("00.00.0000"), 1);
    again->WriteValue(QStringLiteral("NEW"), QStringLiteral("00.00.0000"), 0);
    session->Commit();
    EXPECT_EQ(rows(QStringLiteral("kod = 'K'")), 1);
    EXPECT_EQ(rows(QStringLiteral("kod = 'NEW'")), 0);
}

TEST_F(ConstantsTest, CacheCostsOneQueryPerKey)
{
    SetConstValue(session, QStringLiteral("ORG_NAME"), QStringLiteral("Зелмар"));
    session->Commit();
    session->ConstantsCache().Clear();
    selects = 0;
    EXPECT_EQ(GetConstValue(session, QStringLiteral("ORG_NAME")), QStringLiteral("Зелмар"));
    EXPECT_EQ(GetConstValue(session, QStringLiteral("org_name")), QStringLiteral("Зелмар"));
    EXPECT_EQ(selects, 1);
    // A key without a row is asked again at every call.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("MISSING")), QString());
    EXPECT_EQ(GetConstValue(session, QStringLiteral("MISSING")), QString());
    EXPECT_EQ(selects, 3);

    // Writing an empty value deletes the row and the cache line.
    SetConstValue(session, QStringLiteral("ORG_NAME"), QString());
    session->Commit();
    EXPECT_EQ(rows(QStringLiteral("kod = 'ORG_NAME'")), 0);
    EXPECT_FALSE(session->ConstantsCache().Contains(QStringLiteral("ORG_NAME")));
}

TEST_F(ConstantsTest, UserValuesAndTheGlobalFallback)
{
    SetConstStr(QStringLiteral("LinkerPath"), QStringLiteral("/global"));
    session->Commit();
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetUserOrGlobalConstStr(QStringLiteral("LinkerPath")), QStringLiteral("/global"));

    session->ConstantsCache().Clear();
    SetUserConstStr(QStringLiteral("LinkerPath"), QStringLiteral("/mine"));
    session->Commit();
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetUserOrGlobalConstStr(QStringLiteral("LinkerPath")), QStringLiteral("/mine"));
}

TEST_F(ConstantsTest, TypedAccessors)
{
    EXPECT_EQ(GetDateWork(session).value, 0);
    EXPECT_EQ(GetDateClose(session).value, NoDate);
    EXPECT_EQ(GetDefaultFont(session), 8);

    SetDateWork(session, TDateTime(-5));
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'DATE_WORK'")).toString(),
              QStringLiteral("30.12.1899"));
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetDateWork(session).value, 0);

    const TDateTime day = TDateTime::fromDate(QDate(2026, 12, 15));
    SetDateWork(session, day);
    EXPECT_EQ(GetDateWork(session), day);

    // A closing date written under its key is not seen through the accessor's own line.
    SetDateClose(session, TDateTime::fromDate(QDate(2026, 1, 1)));
    SetConstStr(QStringLiteral("DATE_CLOSE"), QStringLiteral("01.02.2026"));
    EXPECT_EQ(GetDateClose(session), TDateTime::fromDate(QDate(2026, 1, 1)));

    SetConstStr(QStringLiteral("OPEN_FORMS"), QStringLiteral("2"));
    EXPECT_TRUE(GetConstBool(QStringLiteral("OPEN_FORMS")));
    EXPECT_FALSE(GetOpenForms(session));

    SetIncObjectID(session, 100);
    EXPECT_EQ(fwids::IdStep(), 100);
    SetUseSeparateID(session, 1);
    EXPECT_EQ(fwids::UseSeparateId(), 1);
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetIncObjectID(session), 100);
    EXPECT_EQ(GetUseSeparateID(session), 1);
}

TEST_F(ConstantsTest, ObjectsAndEncodedValues)
{
    // An unset key caches "0" and an empty object of the class.
    TFWObject *obj = GetConstObject(session, QStringLiteral("ORG"), &TpdConstants::staticMetaObject);
    ASSERT_TRUE(obj);
    EXPECT_EQ(session->ConstantsCache().Value(QStringLiteral("ORG")), QStringLiteral("0"));
    EXPECT_EQ(GetConstObject(session, QStringLiteral("ORG"), &TpdConstants::staticMetaObject), obj);

    ConstantsEncoding().isEncodedKey = [](const QString &key) { return key == QLatin1String("SECRET"); };
    ConstantsEncoding().encode = [](const QString &v) -> QString { return QStringLiteral("enc:") + v; };
    ConstantsEncoding().decode = [](const QString &v) -> QString { return v.mid(4); };
    SetConstValue(session, QStringLiteral("SECRET"), QStringLiteral("pass"));
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'SECRET'")).toString(), QStringLiteral("enc:pass"));
    EXPECT_EQ(scalar(QStringLiteral("select is_encoded from constants where kod = 'SECRET'")).toInt(), 1);
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("SECRET")), QStringLiteral("pass"));
}

// The settings store on Firebird: rows, the session cache and the typed accessors.
#include <core/base/tests/core_test_util.h>
#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>

#include <core/model/dmsession.h>
#include <core/base/fw_ids.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_secrets.h>
#include <core/sql/sd_query.h>

#include <functional>
#include <memory>

using zelmar::testing::DbTest;

namespace {

// Each test runs with its own session set as the main session and user 77 as the current one.
// Accessors that take no session, such as SetConstStr or GetUserConstStr, therefore work on the
// same rows as the calls that are given the session.
class ConstantsTest : public DbTest
{
protected:
    // The base SetUp must come first, as session is used right after it. The encoding hooks are
    // copied before a test can replace them, so that TearDown can put them back.
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterConstantsClasses();
        savedEncoding = ConstantsEncoding();
        SetMainSession(session);
        ConstantsCurrentUserID() = TObjectID::fromInt(77);
        // Counts statements whose text begins with SELECT in either case. A statement with leading
        // blanks would not be counted. The counter runs from here on, so a test that checks it
        // sets selects to 0 just before the part it measures.
        selectListener.Listen(
            [this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
                if (text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
                    ++selects;
            });
    }
    // The listener goes first because its callback holds this. The encoding hooks, the key folder
    // and the main session are reached through global functions and would reach the next test if
    // they were left changed. TearDown also runs after a failed ASSERT, so a test need not restore
    // them itself.
    void TearDown() override
    {
        selectListener.Stop();
        ConstantsEncoding() = savedEncoding;
        SetSecretsKeyFolder(QString());
        SetMainSession(nullptr);
        DbTest::TearDown();
    }
    // The condition is pasted into the statement as it stands, so callers pass literal SQL with
    // its own quotes.
    int rows(const QString &where)
    {
        return scalar(QStringLiteral("select count(*) from constants where ") + where).toInt();
    }
    int selects = 0;
    TConstantsEncoding savedEncoding;
    TSQLMonitorListener selectListener;
};

} // namespace

// The last argument of WriteValue and ReadValue selects the row: 0 is the global value, 1 the
// value of the list's user. Both kinds may exist under one key, hence two rows for K.
TEST_F(ConstantsTest, WriteReadAndDeleteRows)
{
    QScopedPointer<TpdConstantsList> list(TpdConstantsList::CreateForUser(session, TObjectID::fromInt(77)));
    list->WriteValue(QStringLiteral("K"), QStringLiteral("global"), 0);
    list->WriteValue(QStringLiteral("K"), QStringLiteral("mine"), 1);
    session->Commit();
    EXPECT_EQ(rows(QStringLiteral("kod = 'K'")), 2);
    EXPECT_EQ(rows(QStringLiteral("user_id = 77 and indication = 1")), 1);

    // A second list is created after the commit, so the values below come from the table and not
    // from what the first list holds in memory.
    QScopedPointer<TpdConstantsList> again(TpdConstantsList::CreateForUser(session, TObjectID::fromInt(77)));
    EXPECT_EQ(again->ReadValue(QStringLiteral("K"), 0), QStringLiteral("global"));
    EXPECT_EQ(again->ReadValue(QStringLiteral("K"), 1), QStringLiteral("mine"));
    // The list compares keys with regard to case. The cached accessor GetConstValue does not: in
    // the next test org_name finds ORG_NAME.
    EXPECT_EQ(again->ReadValue(QStringLiteral("k"), 0), QString()); // exact key

    // "00.00.0000" deletes a row, and adds nothing where there is none.
    again->WriteValue(QStringLiteral("K"), QStringLiteral("00.00.0000"), 1);
    again->WriteValue(QStringLiteral("NEW"), QStringLiteral("00.00.0000"), 0);
    session->Commit();
    // Of the two rows of K only the user's is deleted, which leaves 2 - 1 = 1: the marker acts on
    // the row chosen by the last argument and not on the whole key.
    EXPECT_EQ(rows(QStringLiteral("kod = 'K'")), 1);
    EXPECT_EQ(rows(QStringLiteral("kod = 'NEW'")), 0);
}

TEST_F(ConstantsTest, CacheCostsOneQueryPerKey)
{
    SetConstValue(session, QStringLiteral("ORG_NAME"), QStringLiteral("Зелмар"));
    session->Commit();
    // The cache is emptied so that the first read has to go to the table, and the counter is
    // zeroed last so that queries made by the write above are left out.
    session->ConstantsCache().Clear();
    selects = 0;
    EXPECT_EQ(GetConstValue(session, QStringLiteral("ORG_NAME")), QStringLiteral("Зелмар"));
    // The same key in lower case is answered from the line that the first read left, so the count
    // stays at 1.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("org_name")), QStringLiteral("Зелмар"));
    EXPECT_EQ(selects, 1);
    // A key without a row is asked again at every call.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("MISSING")), QString());
    EXPECT_EQ(GetConstValue(session, QStringLiteral("MISSING")), QString());
    // One query for ORG_NAME plus two for MISSING gives 3. Only keys that have a row save queries,
    // so an unset key read in a loop costs a query each time.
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
    // User 77 has no row for this key yet, so the global value is returned.
    EXPECT_EQ(GetUserOrGlobalConstStr(QStringLiteral("LinkerPath")), QStringLiteral("/global"));

    session->ConstantsCache().Clear();
    SetUserConstStr(QStringLiteral("LinkerPath"), QStringLiteral("/mine"));
    session->Commit();
    // Emptying the cache between the write and the read makes the choice between the two rows
    // depend on the table alone. Both rows exist by now, and the user's one wins.
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetUserOrGlobalConstStr(QStringLiteral("LinkerPath")), QStringLiteral("/mine"));
}

TEST_F(ConstantsTest, TypedAccessors)
{
    // With no rows in the table each accessor gives its own default: date zero for the working
    // date, NoDate for the closing date and 8 for the font. The two dates differ, so a caller
    // cannot test both for "not set" in the same way.
    EXPECT_EQ(GetDateWork(session).value, 0);
    EXPECT_EQ(GetDateClose(session).value, NoDate);
    EXPECT_EQ(GetDefaultFont(session), 8);

    // A date before day zero is raised to day zero, whose text is 30.12.1899. The row thus holds a
    // normal date, and reading it back gives 0.
    SetDateWork(session, TDateTime(-5));
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'DATE_WORK'")).toString(),
              QStringLiteral("30.12.1899"));
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetDateWork(session).value, 0);

    const TDateTime day = TDateTime::fromDate(QDate(2026, 12, 15));
    SetDateWork(session, day);
    // Read without emptying the cache: the setter has to replace the 0 that the read above has
    // just left there.
    EXPECT_EQ(GetDateWork(session), day);

    // A closing date written under its key is not seen through the accessor's own line.
    SetDateClose(session, TDateTime::fromDate(QDate(2026, 1, 1)));
    SetConstStr(QStringLiteral("DATE_CLOSE"), QStringLiteral("01.02.2026"));
    EXPECT_EQ(GetDateClose(session), TDateTime::fromDate(QDate(2026, 1, 1)));

    SetConstStr(QStringLiteral("OPEN_FORMS"), QStringLiteral("2"));
    // The same text "2" is true for GetConstBool but false for GetOpenForms, which accepts only
    // the integer 1. The two cannot be exchanged for such a key.
    EXPECT_TRUE(GetConstBool(QStringLiteral("OPEN_FORMS")));
    EXPECT_FALSE(GetOpenForms(session));

    // The setter also passes the step on to fwids at once, with no read in between. After the
    // cache is emptied below, the same numbers come back from the rows, so both places must be
    // kept in step.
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
    // A second call returns the same pointer, so the object is shared between callers. That is why
    // the test does not delete it.
    EXPECT_EQ(GetConstObject(session, QStringLiteral("ORG"), &TpdConstants::staticMetaObject), obj);

    // The hooks are replaced by plain ones whose effect is visible in the row: "pass" is stored as
    // "enc:pass", and decode cuts off the first four characters again. Keys other than SECRET stay
    // in the clear.
    ConstantsEncoding().isEncodedKey = [](const QString &key) { return key == QLatin1String("SECRET"); };
    ConstantsEncoding().encode = [](const QString &v, const QString &) -> QString { return QStringLiteral("enc:") + v; };
    ConstantsEncoding().decode = [](const QString &v, const QString &) -> QString { return v.mid(4); };
    SetConstValue(session, QStringLiteral("SECRET"), QStringLiteral("pass"));
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'SECRET'")).toString(), QStringLiteral("enc:pass"));
    EXPECT_EQ(scalar(QStringLiteral("select is_encoded from constants where kod = 'SECRET'")).toInt(), 1);
    // Without this the read could be answered from the cache and decode would not be tried.
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("SECRET")), QStringLiteral("pass"));
}

TEST_F(ConstantsTest, KeysAndValuesTheColumnsCannotHoldAreRefusedNotCut)
{
    // Exactly 2000 characters is the longest value accepted, so the limit itself must pass and
    // come back whole.
    const QString fits(2000, QLatin1Char('v'));
    SetConstValue(session, QStringLiteral("LONG"), fits);
    session->Commit();
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("LONG")), fits);

    // 1 + 50 = 51 characters, one more than a key may have.
    const QString longKey = QStringLiteral("K") + QString(50, QLatin1Char('x'));
    const struct
    {
        QString key;
        QString value;
        QString message;
    } cases[] = {
        {QStringLiteral("LONG"), QString(2500, QLatin1Char('w')),
         QStringLiteral("Значение настройки LONG длиннее 2000 символов: настройка не сохранена.")},
        {longKey, QStringLiteral("1"),
         QStringLiteral("Имя настройки ") + longKey + QStringLiteral(" длиннее 50 символов: настройка не сохранена.")},
    };
    for (const auto &c : cases) {
        // The second round would show a first refusal that left something behind and so let the
        // same write through or changed its message.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(zelmar::testing::failureText([&] { SetConstValue(session, c.key, c.value); }), c.message);
            EXPECT_EQ(zelmar::testing::failureText([&] { SetUserConstValue(session, c.key, c.value, TObjectID::fromInt(77)); }),
                      c.message);
        }
    }
    // The commit after the refused writes brings out anything they may have left in the
    // transaction, so the checks below would see it.
    session->Commit();
    // The stored value and its cache line stay as they were; the long key left no row.
    EXPECT_EQ(GetConstValue(session, QStringLiteral("LONG")), fits);
    // The search is by the beginning of the key, so it would also find a row whose key had been
    // cut to 50 characters.
    EXPECT_EQ(rows(QStringLiteral("kod starting with 'Kxxx'")), 0);
    // The read before this one may be served by the cache; the one after it must come from the
    // table. Both have to give the old value.
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("LONG")), fits);
}

TEST_F(ConstantsTest, GlobalAndPerUserValuesOfOneKeyKeepLinesOfTheirOwn)
{
    QScopedPointer<TpdConstantsList> list(TpdConstantsList::CreateForUser(session, TObjectID::fromInt(77)));
    list->WriteValue(QStringLiteral("PRINTER"), QStringLiteral("global"), 0);
    list->WriteValue(QStringLiteral("PRINTER"), QStringLiteral("mine"), 1);
    // A third row of the same key, for user 78, shows that values of two users are kept apart as
    // well, and not just the global one from the user's.
    QScopedPointer<TpdConstantsList> other(TpdConstantsList::CreateForUser(session, TObjectID::fromInt(78)));
    other->WriteValue(QStringLiteral("PRINTER"), QStringLiteral("theirs"), 1);
    session->Commit();

    // Either order of first reads gives each its own value.
    for (bool globalFirst : {true, false}) {
        // Each round starts with an empty cache. With one line per key the value read first would
        // be returned to the later readers too: "global" to user 77 in the first round, "mine" to
        // the global read in the second.
        session->ConstantsCache().Clear();
        if (globalFirst)
            EXPECT_EQ(GetConstStr(QStringLiteral("PRINTER")), QStringLiteral("global"));
        EXPECT_EQ(GetUserConstStr(QStringLiteral("PRINTER")), QStringLiteral("mine"));
        EXPECT_EQ(GetUserConstValue(session, QStringLiteral("PRINTER"), TObjectID::fromInt(78)), QStringLiteral("theirs"));
        EXPECT_EQ(GetConstStr(QStringLiteral("PRINTER")), QStringLiteral("global"));
        EXPECT_EQ(GetUserOrGlobalConstStr(QStringLiteral("PRINTER")), QStringLiteral("mine"));
    }
    // Writing one leaves the other's line alone.
    SetUserConstStr(QStringLiteral("PRINTER"), QStringLiteral("new mine"));
    EXPECT_EQ(GetConstStr(QStringLiteral("PRINTER")), QStringLiteral("global"));
    SetConstStr(QStringLiteral("PRINTER"), QStringLiteral("new global"));
    EXPECT_EQ(GetUserConstStr(QStringLiteral("PRINTER")), QStringLiteral("new mine"));

    // The same for objects.
    SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("0"));
    TFWObject *global = GetConstObject(session, QStringLiteral("ORG"), &TpdConstants::staticMetaObject);
    // The same key and class are asked for user 77. A different pointer means that the object kept
    // for the global value is not handed out for the user's.
    TFWObject *mine = GetUserConstObject(session, QStringLiteral("ORG"), &TpdConstants::staticMetaObject,
                                         TObjectID::fromInt(77));
    EXPECT_NE(global, mine);
}

// The text is converted to an integer and compared with 1. Blanks, a plus sign and leading zeros
// do no harm, so "01" and " 1 " are set. "1.0" and "yes" are not integers, and "2" is an integer
// but not 1.
TEST_F(ConstantsTest, FlagsThatTakeOnlyOneReadTheTextAsAnInteger)
{
    const struct
    {
        const char *text;
        bool set;
    } cases[] = {{"1", true}, {"01", true}, {" 1 ", true}, {"+1", true}, {"2", false}, {"0", false},
                 {"1.0", false}, {"yes", false}, {"true", false}};
    for (const auto &c : cases) {
        // The cache is not emptied between the cases, so each accessor also has to notice the new
        // text instead of repeating its answer for the case before.
        SetConstStr(QStringLiteral("OPEN_FORMS"), QString::fromLatin1(c.text));
        SetConstStr(QStringLiteral("USE_REVERSE_COURSE"), QString::fromLatin1(c.text));
        SetConstStr(QStringLiteral("PRINT_FR_OTHER_TEXT"), QString::fromLatin1(c.text));
        EXPECT_EQ(GetOpenForms(session), c.set) << c.text;
        EXPECT_EQ(GetUseReverseCourse(session), c.set) << c.text;
        EXPECT_EQ(GetPrintFrOtherText(session), c.set) << c.text;
    }
}

TEST_F(ConstantsTest, AWorkDateOfZeroOrLessIsDateZeroAtOnceAndAfterTheCacheIsEmptied)
{
    int notified = 0;
    // The hook is called on each SetDateWork, hence 3 at the end, although the second and third
    // writes store the same day zero as the first.
    OnWorkDateChange() = [&notified] { ++notified; };
    // -700000 days from 30.12.1899 would fall before the year 1, which a dd.mm.yyyy text cannot
    // express. It becomes day zero like the other two.
    for (double day : {-5.0, 0.0, -700000.0}) {
        SetDateWork(session, TDateTime(day));
        EXPECT_EQ(GetDateWork(session).value, 0) << day;
        session->Commit();
        // The condition on user_id shows that the working date is stored in the row of the current
        // user, 77.
        EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'DATE_WORK' and user_id = 77")).toString(),
                  QStringLiteral("30.12.1899"));
        session->ConstantsCache().Clear();
        EXPECT_EQ(GetDateWork(session).value, 0) << day;
    }
    EXPECT_EQ(notified, 3);
    // The hook refers to the local counter, so it must be removed before the function returns.
    OnWorkDateChange() = nullptr;
}

TEST_F(ConstantsTest, MarkedValuesAreStoredEncryptedAndOlderFormsAreRead)
{
    // Only the choice of keys is replaced here. The encode and decode hooks stay as registered, so
    // this test goes through the real encryption.
    ConstantsEncoding().isEncodedKey = [](const QString &key) { return key.endsWith(QLatin1String("_PASS")); };
    SetConstValue(session, QStringLiteral("SMTP_PASS"), QStringLiteral("почта-123"));
    session->Commit();
    const QString stored = scalar(QStringLiteral("select fvalue from constants where kod = 'SMTP_PASS'")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("enc2:"))) << stored.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select is_encoded from constants where kod = 'SMTP_PASS'")).toInt(), 1);
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("SMTP_PASS")), QStringLiteral("почта-123"));

    // Values an older program kept: in the reversible text encoding, and in the clear before the
    // key was marked. Each reads as it was and is encrypted when it is written next.
    const auto encrypt = ConstantsEncoding().encode;
    // For one write the older encoding takes the place of encryption, so that MAIL_PASS gets a row
    // in the old form. The real hook is put back straight afterwards, before anything else is
    // written.
    ConstantsEncoding().encode = [](const QString &v, const QString &) { return EncodeText(v); };
    SetUserConstValue(session, QStringLiteral("MAIL_PASS"), QStringLiteral("старый"), TObjectID::fromInt(77));
    ConstantsEncoding().encode = encrypt;
    // With no key marked, FTP_PASS is stored in the clear. The mark is set again below, which
    // leaves a clear row under a marked key.
    ConstantsEncoding().isEncodedKey = nullptr;
    SetConstValue(session, QStringLiteral("FTP_PASS"), QStringLiteral("open"));
    ConstantsEncoding().isEncodedKey = [](const QString &key) { return key.endsWith(QLatin1String("_PASS")); };
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select fvalue from constants where kod = 'MAIL_PASS'")).toString(),
              EncodeText(QStringLiteral("старый")));
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetUserConstStr(QStringLiteral("MAIL_PASS")), QStringLiteral("старый"));
    EXPECT_EQ(GetConstStr(QStringLiteral("FTP_PASS")), QStringLiteral("open"));
    // The text written is the one already stored, yet the row must change from the old form to the
    // encrypted one. Skipping a write because the value is equal would leave it in the old form
    // for good.
    SetUserConstStr(QStringLiteral("MAIL_PASS"), QStringLiteral("старый"));
    SetConstStr(QStringLiteral("FTP_PASS"), QStringLiteral("open"));
    session->Commit();
    for (const char *key : {"MAIL_PASS", "FTP_PASS"}) {
        const QString now = scalar(QStringLiteral("select fvalue from constants where kod = '%1'").arg(QLatin1String(key))).toString();
        EXPECT_TRUE(now.startsWith(QLatin1String("enc2:"))) << key;
        EXPECT_EQ(scalar(QStringLiteral("select is_encoded from constants where kod = '%1'").arg(QLatin1String(key))).toInt(), 1);
    }
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetUserConstStr(QStringLiteral("MAIL_PASS")), QStringLiteral("старый"));
    EXPECT_EQ(GetConstStr(QStringLiteral("FTP_PASS")), QStringLiteral("open"));

    // A value bound to its row does not read in another: copied from FTP_PASS to MAIL_PASS of
    // user 77, or to the global SMTP_PASS.
    const auto exec = [&](const QString &sql) {
        // Runs SQL past the settings store: neither the encoding nor the cache learns of the
        // change. That is why the cache is emptied after each use.
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(sql);
        q->ExecSQL();
    };
    exec(QStringLiteral("update constants set fvalue = (select fvalue from constants where kod = 'FTP_PASS') "
                        "where kod in ('MAIL_PASS', 'SMTP_PASS')"));
    session->Commit();
    session->ConstantsCache().Clear();
    // The source row still decrypts, so the failures that follow are due to the move to another
    // row and not to the key.
    EXPECT_EQ(GetConstStr(QStringLiteral("FTP_PASS")), QStringLiteral("open"));
    // The two lambdas have different types; wrapping them in std::function lets one list hold
    // both.
    for (const auto &read : {std::function<void()>([&] { GetUserConstStr(QStringLiteral("MAIL_PASS")); }),
                             std::function<void()>([&] { GetConstStr(QStringLiteral("SMTP_PASS")); })})
        EXPECT_TRUE(zelmar::testing::failureText(read).startsWith(QStringLiteral("Не удалось расшифровать секрет")));
    // An older unbound value still reads, once, and is bound when it is written next.
    const QString unbound = EncryptSecret(QStringLiteral("прежний"));
    // EncryptSecret with the text alone has no row to bind to and gives the prefix enc1, while the
    // store writes enc2. The prefix tells the reader which form it has.
    ASSERT_TRUE(unbound.startsWith(QLatin1String("enc1:")));
    exec(QStringLiteral("update constants set fvalue = '%1' where kod = 'SMTP_PASS'").arg(unbound));
    session->Commit();
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstStr(QStringLiteral("SMTP_PASS")), QStringLiteral("прежний"));
    // The length message of an encrypted value gives the limit of the text it may hold.
    const int limit = SecretPlainLimit(ConstantsValueSize);
    // Encrypted text is longer than its source, so a marked key takes fewer characters than the
    // column holds. One character above the limit is refused, and the limit itself passes below.
    EXPECT_EQ(zelmar::testing::failureText([&] { SetConstValue(session, QStringLiteral("LONG_PASS"), QString(limit + 1, u'x')); }),
              QStringLiteral("Значение настройки LONG_PASS длиннее %1 символов: настройка не сохранена.").arg(limit));
    SetConstValue(session, QStringLiteral("LONG_PASS"), QString(limit, u'x'));
    session->Commit();
    session->ConstantsCache().Clear();
    EXPECT_EQ(GetConstValue(session, QStringLiteral("LONG_PASS")), QString(limit, u'x'));

    // Without a key file that can be made, the value is refused and nothing is stored.
    SetSecretsKeyFolder(programFolder() + QStringLiteral("/missing"));
    EXPECT_TRUE(zelmar::testing::failureText([&] { SetConstValue(session, QStringLiteral("NEW_PASS"), QStringLiteral("x")); })
                    .startsWith(QStringLiteral("Не удалось создать файл ключа шифрования")));
    // Committed so that a row left by the failed write would be counted.
    session->Commit();
    EXPECT_EQ(rows(QStringLiteral("kod = 'NEW_PASS'")), 0);
    EXPECT_FALSE(session->ConstantsCache().Contains(QStringLiteral("NEW_PASS")));
}

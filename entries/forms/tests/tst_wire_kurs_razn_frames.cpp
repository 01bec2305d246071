// The currency and account frames of an exchange-rate-difference document on a real database:
// "Добавить" opens the reference book as a chooser of several records given the ids in the list,
// each new record is saved at once and the grid shows it; "Удалить" removes the current row.
#include <entries/forms/entries_forms.h>
#include <entries/forms/frame_wire_kurs_razn.h>
#include <entries/model/entries_model.h>
#include <entries/model/wire_kurs_razn_doc.h>
#include <flow/flow.h>
#include <forms/lists/nsi_select.h>
#include <refbooks/refbooks.h>
#include <forms/tests/list_form_fixture.h>
#include <testing/widget_test.h>

#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QTest>

using namespace zelmar::testing;

// Drives both frames on a test database with the chooser replaced by a handler. init fills the
// reference tables, saves a document with USD as its one currency and installs the handler. A test
// sets the answer before it triggers aInsert; the handler records the choice and the ids it was
// given, then returns that answer as the user's pick. The tests compare the row counts in the
// tables and what the dataset shows.
class TestWireKursRaznFrames : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestWireKursRaznFrames() : ListFormFixture(QStringLiteral("wire_kurs_razn_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void chosenCurrenciesAreSavedAtOnceAndShown();
    void chosenAccountsShowTheirDifferenceAccounts();

private:
    // Counts the document's rows in the given table through the session itself, so rows saved but
    // not yet committed count too.
    int count(const QString &table);
    std::unique_ptr<TpdWireKursRaznDoc> doc;
    // Gathers the choices of all chooser calls since init, while the ids below are those of the
    // last call.
    QList<TNsiChoice> choices;
    QVariantList given;
    // What the handler returns as the user's pick; it has to be set before the action is
    // triggered.
    QVariant answer;
};

void TestWireKursRaznFrames::init()
{
    // If this fails, the macro leaves init and Qt Test does not run the test function, so the
    // steps below can count on a session.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterEntriesWindows();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterEntriesModelClasses();
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/entries/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // The four difference accounts are all different, so a mix-up of debit and credit, or of the
    // two articles, would show in the comparison.
    for (const char *row : {
             "insert into currency (currency_id, kod, name, nde, round_to, koef) values (1, 'BYN', 'Рубль', 'Н', 2, 1)",
             "insert into currency (currency_id, kod, name, round_to, koef) values (2, 'USD', 'Доллар США', 2, 1)",
             "insert into currency (currency_id, kod, name, round_to, koef) values (3, 'EUR', 'Евро', 2, 1)",
             "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, account_kr_debet, "
             "account_kr_credit) values (401, 'Валютный счёт', '52', 0, 0, '91.1', '91.2')",
             "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, account_kr_debet, "
             "account_kr_credit) values (404, 'Переводы в пути', '57', 0, 0, '91.3', '91.4')",
         })
        exec(QString::fromUtf8(row));
    doc.reset(new TpdWireKursRaznDoc(session()));
    doc->SetDat(TDateTime::fromDate(QDate(2024, 3, 31)));
    doc->SetDatAccount(TDateTime::fromDate(QDate(2024, 3, 31)));
    doc->SetNum(3);
    (new TpdFinKursRaznDocCurr(doc->GetCurrencies()))->SetCurrencyId(TObjectID::fromInt(2));
    // Saving the document also stores the USD row created on its currency list; the currency test
    // relies on this when it expects two rows after adding one.
    doc->Save();
    session()->Commit();
    choices.clear();
    SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        given = value.toList();
        value = answer;
        return true;
    });
}

void TestWireKursRaznFrames::cleanup()
{
    // The handler captures this test object, so it is removed before the object's data goes.
    SetSelectFromNsiHandler({});
    // The document was made on the environment's session and has to go before the environment is
    // dropped.
    doc.reset();
    dropEnv();
}

int TestWireKursRaznFrames::count(const QString &table)
{
    std::unique_ptr<TSDQuery> q(session()->NewQuery());
    q->SetSQL(QStringLiteral("select count(*) from %1 where fin_kurs_razn_doc_id = %2").arg(table).arg(doc->GetID().toInt()));
    q->Open();
    return q->FieldValue(0).toInt();
}

void TestWireKursRaznFrames::chosenCurrenciesAreSavedAtOnceAndShown()
{
    TFrameWireKursRaznCur frame;
    frame.resize(500, 200);
    frame.SetList(doc->GetCurrencies());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The user picks USD again and EUR: USD is in the list already.
    answer = QVariantList {QVariant(QVariantList {2, QStringLiteral("USD")}), QVariant(QVariantList {3, QStringLiteral("EUR")})};
    frame.Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices.at(0).NodeNum, 6009);
    QVERIFY(choices.at(0).MultiChoice);
    QCOMPARE(given.size(), 1);
    // The chooser got the one currency the document had, as a TObjectID.
    QCOMPARE(given.at(0).value<TObjectID>(), TObjectID::fromInt(2));
    // USD is skipped and EUR added: 1 + 1 = 2 rows, where a missing check for present ids would
    // give 3.
    QCOMPARE(count(QStringLiteral("fin_kurs_razn_doc_curr")), 2);
    QCOMPARE(frame.FDataset()->RecordCount(), 2);
    saveScreenshot(&frame, QStringLiteral("wire_kurs_razn_cur_frame"));
    // "Удалить" on the first row.
    frame.AskDelete = false;
    frame.FDataset()->First();
    // With the question switched off the delete runs without a dialog and reaches the table: 2 − 1
    // = 1 row.
    frame.DeleteExecute();
    QCOMPARE(count(QStringLiteral("fin_kurs_razn_doc_curr")), 1);
}

void TestWireKursRaznFrames::chosenAccountsShowTheirDifferenceAccounts()
{
    TFrameWireKursRaznAccount frame;
    frame.resize(600, 200);
    frame.SetList(doc->GetAccounts());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    answer = QVariantList {QVariant(QVariantList {401, QStringLiteral("52")}), QVariant(QVariantList {404, QStringLiteral("57")})};
    frame.Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(choices.at(0).NodeNum, 12002);
    // The new document has no accounts, so the chooser is given no ids and both picks become rows.
    QVERIFY(given.isEmpty());
    QCOMPARE(count(QStringLiteral("fin_kurs_razn_doc_account")), 2);
    QCOMPARE(frame.FDataset()->RecordCount(), 2);
    frame.FDataset()->First();
    // AddExecute sets just the article's id on the row, so 91.1 and 91.2 can come only through the
    // article 401, picked first.
    QCOMPARE(frame.FDataset()->FieldValue(QStringLiteral("BalanceArticle.KRDebetAcc")).toString(), QStringLiteral("91.1"));
    QCOMPARE(frame.FDataset()->FieldValue(QStringLiteral("BalanceArticle.KRKreditAcc")).toString(), QStringLiteral("91.2"));
    saveScreenshot(&frame, QStringLiteral("wire_kurs_razn_account_frame"));
}

QTEST_MAIN(TestWireKursRaznFrames)
#include "tst_wire_kurs_razn_frames.moc"

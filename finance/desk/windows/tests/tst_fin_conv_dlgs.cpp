// The currency conversion, sale and purchase dialogs on a real database, driven through their
// widgets: the sum bought as the rates give it, the sides of the purchase, the own-organisation
// chooser, the checks before saving and "Новый документ".
#include <finance/desk/windows/fin_conv_dlgs.h>
#include <finance/desk/windows/finance_desk_windows.h>

#include <finance/model/fin_pd_money_doc.h>

#include <flow/flow.h>
#include <flow/flow_doc.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

namespace {

// BYN national; USD and EUR with the rates of 1 January 2026 that each case stores; cashier
// 9501, own organisation 9301 (listed among the own ones), counterparty 9302.
const char *const Rows[] = {
    "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1)",
    "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9102, 'EUR', 'Евро', NULL, 2, 1)",
    "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-01-01', 9101, 2, 2.5, 1)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2026-01-01', 9102, 2, 3.0, 1)",
    "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9203, '2026-01-01', 9104, 2, 1.0, 1)",
    "insert into employes (id, tabnum, kod) values (9501, '1', '1')",
    "insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя')",
    "insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа')",
    "insert into main_org (main_org_id, org_id) values (61, 9301)",
};

// Shortens the object ids in the cases, which refer to the numbers written in Rows.
TObjectID id(qint64 v)
{
    return TObjectID::fromInt(v);
}

} // namespace

// A case stores a conversion with makeConv(), opens one of the dialog classes on it with open(),
// types through typeAndLeave() and reads the outcome with stored(). Yes/No questions and reference
// book choices do not open windows: handlers set in init() record them and reply from the fields
// below. Since stored() reads committed data, a case ends the session's transaction itself before
// checking what was saved.
class TestFinConvDlgs : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFinConvDlgs() : ListFormFixture(QStringLiteral("fin_conv_dlgs_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theSumBoughtFollowsTheSumAndTheTargetRate_data();
    void theSumBoughtFollowsTheSumAndTheTargetRate();
    void thePurchaseShowsWhatWasBoughtOnTheFirstSide();
    void theOwnOrganisationIsChosenAmongTheOwnOnes();
    void aMissingCurrencyStopsTheSave();
    void aNegativeRemainderOnlyAsks_data();
    void aNegativeRemainderOnlyAsks();
    void aNewDocumentCommitsTheFirstAndStartsAnother();

private:
    // A stored, committed conversion in work: 100 USD sold for the target currency (none for 0).
    TObjectID makeConv(double psum, qint64 currTo);
    // The dialog of the class on the stored conversion, shown.
    std::unique_ptr<TFormFinMoneyConvDlg> open(const QMetaObject *cls, TObjectID docId, int mode = TParamsEdit::mdEdit);
    // Types the text into the edit as the user does and leaves it with Tab.
    static void typeAndLeave(QLineEdit *edit, const QString &text);
    double stored(const QString &column, TObjectID docId);

    // The document under the open dialog. It is declared before m_params, which points to it, so
    // the parameters are destroyed first.
    std::unique_ptr<TpdFinMoneyConv> m_doc;
    std::unique_ptr<TParamsEdit> m_params;
    // Texts of the Yes/No questions in the order asked; an empty list shows that nothing was
    // asked.
    QStringList questions;
    // The reply to every Yes/No question until a case changes it; false stands for No.
    bool answer = false;
    // The requests made to the reference book chooser, kept so that a case can check the book
    // number and the filter.
    QList<TNsiChoice> choices;
    // The value the chooser hands back; while it is invalid the chooser acts as if the user had
    // cancelled.
    QVariant chosen;
    // Number of the last document made. It grows through the whole run, so each conversion that
    // makeConv() creates gets a number of its own.
    double lastNum = 0;
};

// Besides the database and class registration, this puts in place what the dialogs calculate with:
// the currencies and their rates, BYN as the national currency, and rates read in national units.
void TestFinConvDlgs::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceDeskWindows();
    for (const char *folder : {"/forms/texts/", "/refbooks/sql/", "/finance/model/sql/", "/flow/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // Currencies come before their rates and the organisation before its main_org entry. The
    // literals hold Cyrillic text, hence fromUtf8().
    for (const char *row : Rows)
        exec(QString::fromUtf8(row));
    SetNdeCurrencyID(session(), id(9104));
    // Off is the starting point for every case; only the data-driven rate case switches it on.
    SetUseReverseCourse(session(), false);
    session()->Commit();
    // Qt Test runs all cases on one object, so records left by the previous case have to be
    // cleared here.
    questions.clear();
    answer = false;
    choices.clear();
    // Takes the place of the question window: the text is noted and the prepared answer returned
    // at once, so no case blocks on it.
    SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
    // Returning false leaves the value untouched, as a cancelled choice does; true passes on the
    // prepared id.
    SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        choices << choice;
        if (!chosen.isValid())
            return false;
        value = chosen;
        return true;
    });
}

// The handlers capture this object, so they are taken off first. The parameters then go before the
// document they point to, and the document before the environment whose session it uses.
void TestFinConvDlgs::cleanup()
{
    SetAskYesNoHandler({});
    SetSelectFromNsiHandler({});
    m_params.reset();
    m_doc.reset();
    dropEnv();
}

// Makes the sold side always USD with cashier 9501. The date of 15 January lies after the rates of
// 1 January 2026, so those are the rates in force for it.
TObjectID TestFinConvDlgs::makeConv(double psum, qint64 currTo)
{
    std::unique_ptr<TpdFinMoneyConv> doc(new TpdFinMoneyConv(session()));
    doc->TypeOpl()->SetValueIndex(0);
    doc->SetStatus(FlowStatus::InWork);
    doc->SetNum(++lastNum);
    doc->SetDat(TDateTime::fromDate(QDate(2026, 1, 15)));
    doc->SetCurrencyId(id(9101));
    doc->SetMolSrcId(id(9501));
    if (currTo)
        doc->SetCurrToID(id(currTo));
    doc->SetPsum(psum);
    doc->SetModified(true);
    doc->Save();
    // The commit sets the state that a later Rollback() returns to: whatever a dialog writes
    // afterwards can be dropped while this document remains.
    session()->Commit();
    return doc->GetID();
}

// Loads the document afresh into the fixture and builds the dialog of the given class on it. Null
// comes back when the object made is no conversion dialog or its window never shows.
std::unique_ptr<TFormFinMoneyConvDlg> TestFinConvDlgs::open(const QMetaObject *cls, TObjectID docId, int mode)
{
    m_doc.reset(new TpdFinMoneyConv(session()));
    m_doc->Load(docId);
    m_params.reset(new TParamsEdit(m_doc.get(), mode, session()));
    std::unique_ptr<TFormBaseDB> made(TFormBaseDB::CreateWithParams(cls, m_params.get(), QStringLiteral("DEF")));
    std::unique_ptr<TFormFinMoneyConvDlg> dlg(qobject_cast<TFormFinMoneyConvDlg *>(made.release()));
    if (!dlg)
        return dlg;
    // The details are loaded before the window is shown, so a case finds the fields filled as soon
    // as it gets the dialog.
    dlg->LoadDetails();
    dlg->show();
    if (!QTest::qWaitForWindowExposed(dlg.get()))
        dlg.reset();
    return dlg;
}

// The selection makes the typed text replace the old value instead of adding to it. Tab then moves
// the focus away, which is the moment the dialog takes over the value and recalculates.
void TestFinConvDlgs::typeAndLeave(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// The column goes into the text because an identifier cannot be bound, while the id is bound as a
// parameter. A null column reads as 0.
double TestFinConvDlgs::stored(const QString &column, TObjectID docId)
{
    return plain(QStringLiteral("select %1 from fin_money_doc where money_doc_id = ?").arg(column),
                 {QVariant::fromValue(docId.toInt())})
        .toDouble();
}

void TestFinConvDlgs::theSumBoughtFollowsTheSumAndTheTargetRate_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<double>("bought");
    QTest::addColumn<double>("boughtAt2");
    // off: 100 USD × 2.5 = 250 BYN ÷ 3.0 = 83.33 EUR; at 2.0 250 ÷ 2 = 125
    QTest::newRow("rates in national units") << false << 83.33 << 125.0;
    // on: 100 USD ÷ 2.5 = 40 BYN × 3.0 = 120 EUR; at 2.0 40 × 2 = 80
    QTest::newRow("USE_REVERSE_COURSE") << true << 120.0 << 80.0;
}

// Starts from a document with no sum and no target currency, so that everything calculated comes
// from the steps below. Both inputs of the calculation are tried: first the sum is entered, then
// the rate is changed with the sum left alone.
void TestFinConvDlgs::theSumBoughtFollowsTheSumAndTheTargetRate()
{
    QFETCH(bool, reverse);
    QFETCH(double, bought);
    QFETCH(double, boughtAt2);
    SetUseReverseCourse(session(), reverse);
    session()->Commit();
    const TObjectID docId = makeConv(0, 0);
    std::unique_ptr<TFormFinMoneyConvDlg> dlg = open(&TFormFinMoneyConvDlgOrg::staticMetaObject, docId);
    QVERIFY(dlg);
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Продажа валюты")));
    QCOMPARE(dlg->lbFrom->text(), QStringLiteral("Продали"));
    QCOMPARE(dlg->lbTo->text(), QStringLiteral("Купили"));
    QVERIFY(!dlg->DBGrid()->isVisibleTo(dlg.get()));

    // the currency bought from book 6009
    chosen = QVariant::fromValue(id(9102));
    QTest::mouseClick(dlg->edCurrTo->button(0), Qt::LeftButton);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].NodeNum, 6009);
    QCOMPARE(dlg->edCurrTo->text(), QStringLiteral("EUR"));
    // Choosing EUR also brings in its stored rate of 3.0 without the user typing it.
    QCOMPARE(dlg->Conv()->CourseTo(), 3.0);

    typeAndLeave(dlg->edPsum, QStringLiteral("100"));
    // 250 ÷ 3 is 83.333…, and the field shows it rounded to two places, 83.33.
    QCOMPARE(dlg->edPsumTo->text().toDouble(), bought);
    QVERIFY2(dlg->Conv()->GetModified(), "leaving the sum saves and keeps the modified mark");
    typeAndLeave(dlg->edCourseTo, QStringLiteral("2"));
    QCOMPARE(dlg->edPsumTo->text().toDouble(), boughtAt2);
    saveScreenshot(dlg.get(), QStringLiteral("fin_conv_sale") + (reverse ? QStringLiteral("_reverse") : QString()));

    // nothing in the cash desk: selling 100 leaves −100, the question answered No saves
    answer = false;
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    // The whole list is compared, so a second question would fail the case as surely as a missing
    // one.
    QCOMPARE(questions, QStringList {QStringLiteral("Остаток в кассе отрицательный!\rВернуться к редактированю?")});
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    // OK leaves the transaction open here; without this commit the checks below would still read
    // the values makeConv() stored.
    session()->Commit();
    QCOMPARE(stored(QStringLiteral("psum"), docId), 100.0);
    // The sum bought is kept in psum_nds and the sum sold in psum.
    QCOMPARE(stored(QStringLiteral("psum_nds"), docId), boughtAt2);
    QCOMPARE(stored(QStringLiteral("course_to"), docId), 2.0);
}

// This dialog class swaps the two sides: edPsum shows and edits the sum bought, which the document
// keeps as PsumNds, and edPsumTo shows the sum sold. Only the display changes, the document keeps
// its meaning.
void TestFinConvDlgs::thePurchaseShowsWhatWasBoughtOnTheFirstSide()
{
    // 100 USD sold for EUR at 2.5 and 3.0: 83.33 EUR bought
    const TObjectID docId = makeConv(100, 9102);
    std::unique_ptr<TFormFinMoneyConvDlg> dlg = open(&TFormFinMoneyConvDlgOrgIn::staticMetaObject, docId);
    QVERIFY(dlg);
    saveScreenshot(dlg.get(), QStringLiteral("fin_conv_purchase"));
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Покупка валюты")));
    QCOMPARE(dlg->lbFrom->text(), QStringLiteral("Продали"));
    // the first side (the row under "Продали") holds the currency and sum bought
    QCOMPARE(dlg->edCurrTo->geometry().top(), dlg->edPsum->geometry().top());
    // The swap is one of position as well: the currency bought stands above the currency sold.
    QVERIFY(dlg->edCurrTo->geometry().top() < dlg->edpCurrency->geometry().top());
    QCOMPARE(dlg->edCurrTo->text(), QStringLiteral("EUR"));
    QCOMPARE(dlg->edPsum->text().toDouble(), 83.33);
    QCOMPARE(dlg->edpCurrency->text(), QStringLiteral("USD"));
    QCOMPARE(dlg->edPsumTo->text().toDouble(), 100.0);
    // the user types what was bought
    typeAndLeave(dlg->edPsum, QStringLiteral("90"));
    QCOMPARE(dlg->Conv()->PsumNds(), 90.0);
    // The sum sold stays at 100, so what is typed on the first side does not flow back into it.
    QCOMPARE(dlg->Conv()->Psum(), 100.0);
}

void TestFinConvDlgs::theOwnOrganisationIsChosenAmongTheOwnOnes()
{
    const TObjectID docId = makeConv(100, 9102);
    std::unique_ptr<TFormFinMoneyConvDlg> dlg = open(&TFormFinMoneyConvDlgOrg::staticMetaObject, docId);
    QVERIFY(dlg);
    QVERIFY(dlg->edOrgSobstv->isVisibleTo(dlg.get()));
    // 9301 is the only organisation that Rows lists in main_org; 9302 falls outside the condition
    // checked below.
    chosen = QVariant::fromValue(id(9301));
    QTest::mouseClick(dlg->edOrgSobstv->button(0), Qt::LeftButton);
    QCOMPARE(choices.size(), 1);
    QCOMPARE(choices[0].NodeNum, 6001);
    QCOMPARE(choices[0].KeyFields, QStringLiteral("ID"));
    QCOMPARE(choices[0].Condition, QStringLiteral(" org_id in (select org_id from main_org)"));
    // the book keeps names in upper case
    QCOMPARE(dlg->edOrgSobstv->text(), QStringLiteral("СВОЯ"));
    QCOMPARE(dlg->Conv()->OrgSobstvID(), id(9301));

    // the plain conversion has no own-organisation field
    std::unique_ptr<TFormFinMoneyConvDlg> plainDlg = open(&TFormFinMoneyConvDlg::staticMetaObject, docId, TParamsEdit::mdView);
    QVERIFY(plainDlg);
    QVERIFY(plainDlg->windowTitle().startsWith(QStringLiteral("Конвертация")));
    QCOMPARE(plainDlg->lbFrom->text(), QStringLiteral("Из"));
    QCOMPARE(plainDlg->lbTo->text(), QStringLiteral("В"));
    QVERIFY(!plainDlg->edOrgSobstv->isVisibleTo(plainDlg.get()));
}

// The currency check has to come before the remainder question: the message appears, nothing is
// asked and the dialog stays open.
void TestFinConvDlgs::aMissingCurrencyStopsTheSave()
{
    const TObjectID docId = makeConv(100, 0);
    std::unique_ptr<TFormFinMoneyConvDlg> dlg = open(&TFormFinMoneyConvDlg::staticMetaObject, docId);
    QVERIFY(dlg);
    typeAndLeave(dlg->edPsum, QStringLiteral("50"));
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Валюты не заполнены.")});
    QVERIFY(questions.isEmpty());
    QVERIFY(dlg->isVisible());
    // Drops the 50, which leaving the field had already written inside the transaction, so the
    // committed 100 stands.
    session()->Rollback();
    QCOMPARE(stored(QStringLiteral("psum"), docId), 100.0);
}

void TestFinConvDlgs::aNegativeRemainderOnlyAsks_data()
{
    QTest::addColumn<bool>("back");
    QTest::addColumn<double>("psum");
    // "Yes" ends in a rollback, so the sum of makeConv() remains; "No" lets the typed 70 through.
    QTest::newRow("Yes returns to editing") << true << 100.0;
    QTest::newRow("No saves") << false << 70.0;
}

// A negative remainder is no bar to saving. The question asks whether to go back to editing, so
// Yes keeps the dialog open and No completes the save.
void TestFinConvDlgs::aNegativeRemainderOnlyAsks()
{
    QFETCH(bool, back);
    QFETCH(double, psum);
    const TObjectID docId = makeConv(100, 9102);
    std::unique_ptr<TFormFinMoneyConvDlg> dlg = open(&TFormFinMoneyConvDlg::staticMetaObject, docId);
    QVERIFY(dlg);
    typeAndLeave(dlg->edPsum, QStringLiteral("70"));
    // 70 USD out of an empty cash desk: the remainder is −70.00
    QCOMPARE(dlg->edpSumInKassa->text(), QStringLiteral("-70.00"));
    answer = back;
    QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
    QCOMPARE(questions.size(), 1);
    QCOMPARE(dlg->isVisible(), back);
    // The case finishes the transaction as each answer calls for; stored() would not see the 70
    // without the commit.
    if (back)
        session()->Rollback();
    else
        session()->Commit();
    QCOMPARE(stored(QStringLiteral("psum"), docId), psum);
}

// Page Down stands for "Новый документ": it saves and commits the current conversion, then puts a
// new one into the same window. Cancelling afterwards must concern the second document alone.
void TestFinConvDlgs::aNewDocumentCommitsTheFirstAndStartsAnother()
{
    const TObjectID docId = makeConv(100, 9102);
    std::unique_ptr<TFormFinMoneyConvDlg> dlg = open(&TFormFinMoneyConvDlgOrg::staticMetaObject, docId);
    QVERIFY(dlg);
    typeAndLeave(dlg->edPsum, QStringLiteral("40"));
    // Selling 40 from an empty cash desk leaves −40, so the remainder question has to be answered
    // No for the save to go on.
    answer = false;
    QTest::keyClick(dlg.get(), Qt::Key_PageDown);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QVERIFY(dlg->isVisible());
    // the first one is committed: another attachment reads it
    QCOMPARE(stored(QStringLiteral("psum"), docId), 40.0);
    // Conv() is read again because the dialog now works on another document than the one it was
    // opened with.
    TpdFinMoneyConv *next = dlg->Conv();
    QVERIFY(next);
    QVERIFY(next->HasID());
    QVERIFY(next->GetID() != docId);
    QCOMPARE(dlg->GetEditMode(), int(TParamsEdit::mdInsert));
    QVERIFY(next->GetModified());
    // The target currency is carried over from the first document, so the user need not choose it
    // again.
    QCOMPARE(next->CurrToID(), id(9102));
    saveScreenshot(dlg.get(), QStringLiteral("fin_conv_new_document"));
    // Cancel drops the second one and keeps the first: the save question answered No
    bool asked = false;
    // The save question is a real message box that blocks inside the click below, so its answer is
    // queued beforehand. The timer fires in the box's own event loop and presses No there.
    QTimer::singleShot(0, this, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = true;
            box->button(QMessageBox::No)->click();
        }
    });
    QTest::mouseClick(dlg->btnCancel(), Qt::LeftButton);
    // Guards the checks that follow: they mean something only if the question really appeared and
    // was answered.
    QVERIFY(asked);
    // Ends the session's open transaction, so that nothing of the second document can remain when
    // its id is looked up.
    session()->Rollback();
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_money_doc where money_doc_id = ?"),
                   {QVariant::fromValue(next->GetID().toInt())})
                 .toInt(),
             0);
    QCOMPARE(stored(QStringLiteral("psum"), docId), 40.0);
}

// Creates the application object and runs the cases; the .moc include must stay, as the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestFinConvDlgs)
#include "tst_fin_conv_dlgs.moc"

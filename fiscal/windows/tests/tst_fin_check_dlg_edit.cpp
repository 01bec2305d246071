// A payment check edited in its dialog on a real database: the dialog works on a copy of the
// check that stands for the same row, so OK stores the change into the check itself, and no
// second check, no new lines and no other acceptance or date.
#include <fiscal/windows/fiscal_windows.h>
#include <fiscal/windows/fin_check_dlg.h>

#include <finance/model/fin_check.h>
#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <sales/model/sales_model.h>
#include <sales/reports/sales_reports.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include <forms/base/params_edit.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <testing/widget_test.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

class TestFinCheckDlgEdit : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestFinCheckDlgEdit() : FiscalWindowsFixture(QStringLiteral("fin_check_dlg_edit_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void editingACheckStoresTheCheckItself();
};

void TestFinCheckDlgEdit::init()
{
    QVERIFY2(makeFiscalEnv(FiscalSqlFolders,
                           {
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id, form) VALUES (7001, 'CHK', 'Чеки', 9801, 'TFormFinCheckDlg')",
                           },
                           [] {
                               RegisterSalesModelClasses();
                               RegisterSalesReportsClasses();
                           }),
             qPrintable(env->errorString()));
    TDMSession *s = env->session();
    // A copy rule would date the check by the work day: the check is of another day.
    SetDateWork(s, TDateTime::fromDate(QDate(2024, 3, 12)));
    s->Commit();
    captureMessages();
}

void TestFinCheckDlgEdit::cleanup()
{
    releaseMessages();
    dropEnv();
}

void TestFinCheckDlgEdit::editingACheckStoresTheCheckItself()
{
    TDMSession *s = env->session();
    TpdFinCheck stored(s);
    stored.SetFlowProcessInID(TObjectID::fromInt(7001));
    stored.SetStatus(FlowStatus::InWork);
    stored.SetDat(TDateTime::fromDate(QDate(2024, 3, 5)));
    stored.SetNum(15);
    stored.SetCurrencyId(TObjectID::fromInt(9902));
    stored.SetCurrencyPayId(TObjectID::fromInt(9902));
    stored.SetCoursePay(1);
    stored.SetTypeOplIndex(0);
    stored.SetAccepted(500);
    auto *line = static_cast<TpdFinCheckLine *>(stored.Lines()->AddNew());
    line->SetName(QStringLiteral("Билет"));
    line->SetNum(QStringLiteral("2105551234"));
    line->SetPsum(40);
    line->SetPsumPay(40);
    stored.Save();
    s->Commit();
    const TObjectID id = stored.GetID();

    // The list opens the stored check in its dialog for editing.
    TpdFinCheck check(s);
    check.Load(id);
    TParamsEdit params(&check, TParamsEdit::mdEdit, s);
    auto form = showDialog<TFormFinCheckDlg>(&params);
    QVERIFY(form);
    QCOMPARE(form->WorkingCopy()->GetID(), id);
    QCOMPARE(form->DatasetHead()->RecordCount(), 1);
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);

    // The payment currency typed over (roubles instead of dollars), then OK.
    QLineEdit *payCurrency = form->PayCurrencyEdit();
    QCOMPARE(payCurrency->text(), QStringLiteral("USD"));
    payCurrency->setFocus();
    payCurrency->selectAll();
    QTest::keyClicks(payCurrency, QStringLiteral("BYR"));
    QTest::keyClick(payCurrency, Qt::Key_Return);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QTest::mouseClick(form->btnOk(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    s->Commit();

    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_line")).toInt(), 1);
    const QVariantList row {id.toInt()};
    QCOMPARE(plain(QStringLiteral("select cur_pay_id from fin_check where fin_check_id = ?"), row).toInt(), 9901);
    QCOMPARE(plain(QStringLiteral("select Accepted from fin_check where fin_check_id = ?"), row).toDouble(), 500.0);
    QCOMPARE(plain(QStringLiteral("select dat from fin_check where fin_check_id = ?"), row).toDate(), QDate(2024, 3, 5));
    QCOMPARE(plain(QStringLiteral("select status from fin_check where fin_check_id = ?"), row).toInt(), 1);
    // The caller's check holds what was stored.
    QCOMPARE(check.GetID(), id);
    QCOMPARE(check.Accepted(), 500.0);
    QCOMPARE(check.Dat().toDate(), QDate(2024, 3, 5));
}

QTEST_MAIN(TestFinCheckDlgEdit)
#include "tst_fin_check_dlg_edit.moc"

// The inspector's report list on a real database, driven through its widgets: "Сформировать
// номера" with a sale out of any register, the question when the positions are there already,
// the numbering within each register; the return of a processed sale to the differences with
// the renumbering of its register, all or nothing (screenshots in the build folder).
#include "scs_reports_windows_fixture.h"

#include <sales/reports/windows/scs_report_prov_forms.h>

#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_prov.h>

#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

constexpr int Process = 9550;
constexpr int Report = 9601;
constexpr int ReestrR = 9411;
constexpr int ReestrS = 9412;

// A sale of the inspector report: register (0: none), check status and position.
QString provSale(int id, int reestr, int status, int position)
{
    return QStringLiteral("INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, "
                          "dat, report_prov_id, scs_reestr_proverka_id, prov_status, num_pz_in_reestr, owner) VALUES (%1, 1, '555', "
                          "%2, '%2', 9861, 9881, '2024-03-05', 9601, %3, %4, %5, 'ADMIN')")
        .arg(id)
        .arg(5550000000LL + id)
        .arg(reestr ? QString::number(reestr) : QStringLiteral("null"))
        .arg(status)
        .arg(position);
}

} // namespace

class TestScsReportProvForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsReportProvForms() : ListFormFixture(QStringLiteral("scs_report_prov_forms")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void aSaleWithoutARegisterIsRefused();
    void numberedAlreadyAsksAndNoKeepsThem();
    void positionsRunWithinEachRegister();
    void aReturnedSaleMovesTheRestOfItsRegisterDown();
    void aFailingRenumberingLeavesEveryPositionAsItWas();

private:
    std::unique_ptr<TFormScsReportProv> openList();
    void execAll(const QStringList &rows);
    // "id:position:status" of the report's sales in the order of ids, as committed; in the
    // working session's transaction when told.
    QString positions(bool working = false);
    QStringList errors() const { return env->messages(); }

    TpdTree *node = nullptr;
    std::unique_ptr<TParamsDBGrid> params;
};

void TestScsReportProvForms::init()
{
    QVERIFY2(MakeScsReportsEnv(*this), qPrintable(env->errorString()));
    node = env->addNode(env->testFolderId(), QStringLiteral("Отчёт проверяющего"), 10110, QStringLiteral("TFormScsReportProv"),
                        QStringLiteral("scs_.bpl"));
    env->reloadTree();
    exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, pd_class, tree_id, tree_num, is_loged, not_close, is_mark_delete, is_auto) "
                        "VALUES (%1, 'PROV', 'Отчет проверяющего', 'TpdScsReportProv', %2, 10110, 0, 0, 0, 0)")
             .arg(Process)
             .arg(IDToStr(node->GetID())));
    execAll({QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, kod_avia, org_id, num, dat_begin, dat_end, "
                            "kol_bso, status, flow_process_in_id, owner) VALUES (%1, '555', 9884, 1, '2024-03-01', '2024-03-31', 0, 1, %2, 'ADMIN')")
                 .arg(Report)
                 .arg(Process),
             QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9411, 1, 'R', 'Реестр R')"),
             QStringLiteral("INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9412, 2, 'S', 'Реестр S')")});
    session()->Commit();
    env->clearMessages();
}

void TestScsReportProvForms::cleanup()
{
    params.reset();
    node = nullptr;
    dropEnv();
}

std::unique_ptr<TFormScsReportProv> TestScsReportProvForms::openList()
{
    params = std::make_unique<TParamsDBGrid>();
    params->TreeNode = node;
    std::unique_ptr<TFormScsReportProv> list(static_cast<TFormScsReportProv *>(
        TFormBaseDBGrid::CreateWithParams(&TFormScsReportProv::staticMetaObject, params.get(), QStringLiteral("DEF"))));
    list->resize(1000, 400);
    list->show();
    if (!QTest::qWaitForWindowExposed(list.get()))
        return nullptr;
    return list;
}

void TestScsReportProvForms::execAll(const QStringList &rows)
{
    for (const QString &row : rows)
        exec(row);
}

QString TestScsReportProvForms::positions(bool working)
{
    const QString sql = QStringLiteral("select list(x, ' ') from (select scs_sale_id || ':' || cast(coalesce(num_pz_in_reestr, 0) as integer) "
                                "|| ':' || coalesce(prov_status, 0) as x from scs_sale where report_prov_id = 9601 order by scs_sale_id)");
    if (!working)
        return plain(sql).toString();
    std::unique_ptr<TSDQuery> query(session()->NewQuery());
    query->SetSQL(sql);
    query->Open();
    const QString text = query->FieldValue(0).toString();
    query->Close();
    return text;
}

void TestScsReportProvForms::aSaleWithoutARegisterIsRefused()
{
    execAll({provSale(9701, ReestrR, 1, 0), provSale(9702, 0, 0, 0)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    saveScreenshot(list.get(), QStringLiteral("scs_report_prov_list"));
    QCOMPARE(list->windowTitle(), QStringLiteral("Отчёт проверяющего"));
    QCOMPARE(list->RowCount(), 1);
    list->pmMakeNums->trigger();
    QCOMPARE(errors(), (QStringList {QStringLiteral("Не всем билетам присвоен реестр!")}));
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:0:1 9702:0:0"));
}

void TestScsReportProvForms::numberedAlreadyAsksAndNoKeepsThem()
{
    execAll({provSale(9701, ReestrR, 1, 7), provSale(9702, ReestrR, 1, 9)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    QString asked;
    answerModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    list->pmMakeNums->trigger();
    QCOMPARE(asked, QStringLiteral("Номера уже сформированы, пересчитать?"));
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:7:1 9702:9:1"));
    // Yes numbers them again
    answerModal([&](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    list->pmMakeNums->trigger();
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:1:1 9702:2:1"));
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
}

void TestScsReportProvForms::positionsRunWithinEachRegister()
{
    // R holds 9701, 9703, 9705 and S 9702, 9704, in ids mixed: R 1-3, S 1-2; 9706 is in R but
    // not processed and keeps no position
    execAll({provSale(9701, ReestrR, 1, 0), provSale(9702, ReestrS, 1, 0), provSale(9703, ReestrR, 1, 0),
             provSale(9704, ReestrS, 1, 0), provSale(9705, ReestrR, 1, 0), provSale(9706, ReestrR, 0, 0)});
    session()->Commit();
    auto list = openList();
    QVERIFY(list);
    list->pmMakeNums->trigger();
    QVERIFY2(errors().isEmpty(), qPrintable(errors().join(u'|')));
    session()->Rollback();
    QCOMPARE(positions(), QStringLiteral("9701:1:1 9702:1:1 9703:2:1 9704:2:1 9705:3:1 9706:0:0"));
}

void TestScsReportProvForms::aReturnedSaleMovesTheRestOfItsRegisterDown()
{
    // R 1-5 and S 1-2 (S's 3 must not move); position 3 of R goes back to the differences
    execAll({provSale(9701, ReestrR, 1, 1), provSale(9702, ReestrR, 1, 2), provSale(9703, ReestrR, 1, 3),
             provSale(9704, ReestrR, 1, 4), provSale(9705, ReestrR, 1, 5), provSale(9706, ReestrS, 1, 3),
             provSale(9707, ReestrS, 1, 4)});
    session()->Commit();
    std::unique_ptr<TpdScsReportProv> report(new TpdScsReportProv(session()));
    report->Load(TObjectID::fromInt(Report));
    TpdSaleProvList *checked = report->GetCheckedSales();
    QCOMPARE(checked->Count(), 7);
    TpdSaleProv *third = nullptr;
    for (int i = 0; i < checked->Count(); ++i)
        if (checked->GetItem(i)->GetID() == TObjectID::fromInt(9703))
            third = checked->GetItem(i);
    QVERIFY(third);
    report->ReturnCheckedSale(third);
    session()->Commit();
    QCOMPARE(positions(), QStringLiteral("9701:1:1 9702:2:1 9703:0:0 9704:3:1 9705:4:1 9706:3:1 9707:4:1"));
    // it is in a register unchecked now: a difference
    QCOMPARE(report->GetUncheckedSales()->Count(), 1);
    QCOMPARE(report->GetCheckedSales()->Count(), 6);
}

void TestScsReportProvForms::aFailingRenumberingLeavesEveryPositionAsItWas()
{
    // the move of position 5 to 4 fails: the sale taken out and position 4 moved to 3 are
    // taken back with it
    execAll({provSale(9701, ReestrR, 1, 1), provSale(9702, ReestrR, 1, 2), provSale(9703, ReestrR, 1, 3),
             provSale(9704, ReestrR, 1, 4), provSale(9705, ReestrR, 1, 5)});
    session()->Commit();
    env->session()->ExecDDL(QStringLiteral("CREATE EXCEPTION scs_test_renumber 'renumbering refused by the test'"));
    env->session()->ExecDDL(QStringLiteral("CREATE TRIGGER scs_test_renumber_t FOR scs_sale BEFORE UPDATE AS BEGIN "
                        "IF (NEW.scs_sale_id = 9705 AND NEW.num_pz_in_reestr = 4) THEN EXCEPTION scs_test_renumber; END"));
    session()->Commit();
    std::unique_ptr<TpdScsReportProv> report(new TpdScsReportProv(session()));
    report->Load(TObjectID::fromInt(Report));
    TpdSaleProvList *checked = report->GetCheckedSales();
    TpdSaleProv *third = nullptr;
    for (int i = 0; i < checked->Count(); ++i)
        if (checked->GetItem(i)->GetID() == TObjectID::fromInt(9703))
            third = checked->GetItem(i);
    QVERIFY(third);
    bool failed = false;
    try {
        report->ReturnCheckedSale(third);
    } catch (...) {
        failed = true;
    }
    QVERIFY(failed);
    // read in the same transaction: nothing of the return is left
    QCOMPARE(positions(true), QStringLiteral("9701:1:1 9702:2:1 9703:3:1 9704:4:1 9705:5:1"));
    QCOMPARE(report->GetCheckedSales()->Count(), 5);
}

QTEST_MAIN(TestScsReportProvForms)
#include "tst_scs_report_prov_forms.moc"

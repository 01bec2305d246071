// The blank reports of a period on a real database, driven through their widgets: the movement
// list, the order registers, the book and the card, the two write-off acts, the history of a
// number, the two summary sheets and the pack tree with its repair keys. Printed reports are
// checked by the engine's text dump (against golden files for the summaries) and the PDF's text.
#include <blanks/windows/bso_move_report_forms.h>
#include <blanks/windows/bso_nsi_forms.h>
#include <blanks/windows/bso_report_support.h>
#include <blanks/windows/bso_windows.h>
#include <blanks/windows/tests/bso_report_testing.h>

#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>
#include <blanks/bso_results.h>
#include <blanks/bso_settings.h>

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/windows/reports_windows.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_org_frames.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <flow/flow.h>
#include <flow/windows/flow_windows.h>

#include <forms/params/filter_frames.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

using namespace zelmar::testing;

namespace bsomove {

namespace {

// February 2024 (a leap year). The own agency 20 with the desks 4 (Ivanov, 31) and 7 (Petrov,
// 32); the airlines 3 (numeric code 421) and 9 (555); the agents 11 "АГЕНТ ЯКОРЬ" and 12 "АГЕНТ
// АЛЬФА". Blank types 5 of 421 and 6 of 555, both "TKT 4к". The settings BSO1 to BSO5 name the
// process types 71 to 75; arrivals run under the process 81 (type 71), write-offs under 84 (74).
// Packs of 25.01: 4212345000-4212345099 of 421 (Ivanov) and of 555 (Petrov), 6000-6099 of agent
// 11 and 7000-7099 of agent 12; of 05.02: 8000-8099 of 421 (Petrov). In February the write-offs
// No 1 of 10.02 (Ivanov: 4212345000-4212345004), No 2 of 12.02 (agent 11: 6000-6001) and No 3
// of 15.02 (agent 12: 7000-7002), and the move No 4 of 20.02 from Ivanov to Petrov
// (4212345010-4212345019).
const char *const Rows[] = {
    "INSERT INTO org (org_id, name) VALUES (3, 'АВИАКОМПАНИЯ 421')",
    "INSERT INTO org (org_id, name) VALUES (9, 'АВИАКОМПАНИЯ 555')",
    "INSERT INTO org (org_id, name) VALUES (11, 'АГЕНТ ЯКОРЬ')",
    "INSERT INTO org (org_id, name) VALUES (12, 'АГЕНТ АЛЬФА')",
    "INSERT INTO org (org_id, name) VALUES (20, 'АГЕНТСТВО')",
    "INSERT INTO org_params (org_params_id, name_rus, param, order_num, type_edit, fl_close, fl_readonly, fl_composite,"
    " kod) VALUES (61, 'Цифровой код', 'KodDigital', 1, 0, 0, 0, 0, 'KODDIGITAL')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (62, 61, 3, '421')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (63, 61, 9, '555')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (4, 'Касса 4', 20)",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (7, 'Касса 7', 20)",
    "INSERT INTO people (id, name) VALUES (21, 'Иванов И.И.')",
    "INSERT INTO people (id, name) VALUES (22, 'Петров П.П.')",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (31, 21, 4, 1)",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (32, 22, 7, 1)",
    "INSERT INTO currency (currency_id, kod, name) VALUES (42, 'BYN', 'Белорусский рубль')",
    "INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (5, 'TKT 4к/421', 12, 'TKT 4к', 'Билет 421', 1, 4, '421', 3)",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (6, 'TKT 4к/555', 13, 'TKT 4к', 'Билет 555', 1, 4, '555', 9)",
    "INSERT INTO flow_type (flow_type_id, name) VALUES (71, 'Внешнее поступление БСО')",
    "INSERT INTO flow_type (flow_type_id, name) VALUES (72, 'Поступление от перемещения')",
    "INSERT INTO flow_type (flow_type_id, name) VALUES (73, 'Выбытие на перемещение')",
    "INSERT INTO flow_type (flow_type_id, name) VALUES (74, 'Списание БСО')",
    "INSERT INTO flow_type (flow_type_id, name) VALUES (75, 'Прочее выбытие БСО')",
    "INSERT INTO flow_process_in (id, name, flow_type_id) VALUES (81, 'Поступление БСО', 71)",
    "INSERT INTO flow_process_in (id, name, flow_type_id) VALUES (84, 'Списание БСО', 74)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount,"
    " doc_type_id) VALUES (101, 2, 81, 11, '2024-01-25', 3, 4, 31, 100, 1)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount,"
    " doc_type_id) VALUES (102, 2, 81, 12, '2024-01-25', 9, 7, 32, 100, 1)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pcount, doc_type_id)"
    " VALUES (103, 2, 81, 13, '2024-01-25', 3, 200, 4)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount,"
    " doc_type_id) VALUES (104, 2, 81, 14, '2024-02-05', 3, 7, 32, 100, 1)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pdr_src_id, mol_src_id, pcount,"
    " doc_type_id) VALUES (111, 2, 84, 1, '2024-02-10', 20, 4, 31, 5, -3)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pcount, doc_type_id)"
    " VALUES (112, 2, 84, 2, '2024-02-12', 11, 2, -4)",
    "INSERT INTO bso_doc (doc_id, status, flow_process_in_id, num_reg, dat_reg, org_id, pcount, doc_type_id)"
    " VALUES (113, 2, 84, 3, '2024-02-15', 12, 3, -4)",
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_src_id, mol_src_id, pdr_tgt_id, mol_tgt_id,"
    " pcount, doc_type_id) VALUES (114, 2, 4, '2024-02-20', 20, 4, 31, 7, 32, 10, -1)",
};

// One seeded row of bso_obj. A 0 in org, pdr or mol means "no such link": init() writes it as SQL
// NULL, so a pack held by an agent has neither a desk nor a person.
struct TPack
{
    int id;
    const char *kod;
    // Blank numbers need 64 bits: 4212345000 is beyond the largest signed 32-bit value,
    // 2147483647.
    qint64 start, end;
    int type, doc;
    const char *created;
    int org, pdr, mol;
};

// Packs 201 and 202 carry the same numbers under different airline codes on purpose, so a report
// that looks up a number without regard to the code shows the wrong pack. The doc values are the
// doc_id of arrival documents in Rows, which therefore have to be inserted first.
const TPack Packs[] = {
    {201, "421", 4212345000, 4212345099, 5, 101, "2024-01-25", 20, 4, 31},
    {202, "555", 4212345000, 4212345099, 6, 102, "2024-01-25", 20, 7, 32},
    {203, "421", 6000, 6099, 5, 103, "2024-01-25", 11, 0, 0},
    {204, "421", 7000, 7099, 5, 103, "2024-01-25", 12, 0, 0},
    {205, "421", 8000, 8099, 5, 104, "2024-02-05", 20, 7, 32},
};

TObjectID oid(qint64 whole) { return TObjectID::fromInt(whole); }
// Dates default to February 2024, the month under test; day(1, 3) is 1 March, used where a date
// just past the period is wanted.
TDateTime day(int d, int m = 2) { return TDateTime::fromDate(QDate(2024, m, d)); }

// Exports the report already prepared in the form's preview to a PDF and reads its text back. The
// callers here switch to PageTemplate first. The PDF lives in a temporary folder that disappears
// on return, so the text has to be extracted inside this function.
QString printed(TFormBaseReport *form)
{
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    TRRenderer::exportPdf(form->Preview()->report(), pdf);
    return BsoPdfText(pdf);
}

// The dump of the form's prepared report, compared with the golden file of the data folder; a
// differing dump is left beside the screenshots.
bool sameAsGolden(TFormBaseReport *form, const QString &name, QString &dump)
{
    // The dump goes out through the reference even when the comparison fails, so the caller can
    // print it as the failure message.
    dump = form->Preview()->report().dump();
    QFile golden(sourceDir() + QStringLiteral("/blanks/windows/tests/data/") + name + QStringLiteral(".dump"));
    // A golden file that is absent or unreadable counts as a difference, so a new report fails
    // until its file is added, and the dump written below can serve as the starting point.
    const bool same = golden.open(QIODevice::ReadOnly) && QString::fromUtf8(golden.readAll()) == dump;
    if (!same) {
        QFile made(saveScreenshot(form, name) + QStringLiteral(".dump"));
        // Failing to write the file does not stop anything: the function still returns false and
        // the caller still has the dump.
        if (made.open(QIODevice::WriteOnly))
            made.write(dump.toUtf8());
    }
    return same;
}

// Reads one property of each row by its name and returns the values as text, in list order. A name
// the class does not have gives empty strings and no error, so comparing with expected values
// tells more than comparing sizes.
QStringList fieldOf(TPDList *list, const char *property)
{
    QStringList values;
    // A null list is taken as an empty one, so a form without data fails a comparison rather than
    // crashing the test.
    for (int i = 0; list && i < list->Count(); ++i)
        values << list->Item(i)->property(property).toString();
    return values;
}

} // namespace

// Each slot runs between init() and cleanup(), so it starts from a newly seeded database and may
// change rows, settings or messages without affecting the others. A helper placed under the slots
// section would be run as a test of its own, which is why addBooks() and issue() are declared
// apart.
class TestBsoMoveReports : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestBsoMoveReports() : ListFormFixture(QStringLiteral("bso-move-reports")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void registrations();
    void writeOffActOfFebruaryInALeapYear();
    void writeOffActByAgentsAndByPersons();
    void bookRequiresAPerson();
    void cardOfAllTypes();
    void movementListByPersonsAndOfOneDay();
    void orderRegisterEmptiesTheDisabledFrame();
    void historyOfANumberIsOfTheTypedAirline();
    void packTreeOfANumber();
    void packTreeRepairKeys();
    void movementSummary();
    void writeOffSummaryOfAMonth();

private:
    void addBooks();
    void issue(int pack, int doc, const QMetaObject *docClass, const QString &ranges);
    // Canned choices for the reference books, keyed by the book's tree number (6003 for persons,
    // for example), with a record of the calls made. It is created at the end of init() and
    // released before the environment.
    std::unique_ptr<TBsoNsiAnswers> nsi;
};

// Builds the whole scenario in a fixed order: rows, packs, settings, own agency and working date,
// and then the issues, which run through the real document classes. The child packs are thus made
// by the program's own splitting code instead of being inserted by hand.
void TestBsoMoveReports::init()
{
    // A failed check here makes Qt Test skip the slot, so no test runs against a half-built
    // database.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    PrepareBsoReportWindows();
    for (const char *row : Rows)
        exec(QString::fromUtf8(row));
    // Turns the 0 of TPack into the SQL word NULL; the result is put into the statement without
    // quotes.
    const auto nullable = [](int v) { return v ? QString::number(v) : QStringLiteral("NULL"); };
    // Markers %7, %8 and %12 occur twice, and arg() fills both places: the creation date and
    // document double as the arrival ones, and both sums are equal because the rate is 1. A pack's
    // count includes both ends: 4212345099 - 4212345000 + 1 = 100 blanks, at 2 each a sum of 200.
    for (const TPack &p : Packs)
        exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create,"
                            " doc_create_id, dat_in, doc_in_id, org_id, pdr_id, mol_id, currency_id, kurs, psum_cur,"
                            " psum_nde) VALUES (%1, '%2', %3, %4, %5, %6, '%7', %8, '%7', %8, %9, %10, %11, 42, 1, %12,"
                            " %12)")
                 .arg(p.id)
                 .arg(QLatin1String(p.kod))
                 .arg(p.start)
                 .arg(p.end)
                 .arg(p.end - p.start + 1)
                 .arg(p.type)
                 .arg(QLatin1String(p.created))
                 .arg(p.doc)
                 .arg(nullable(p.org), nullable(p.pdr), nullable(p.mol))
                 .arg((p.end - p.start + 1) * 2));
    TDMSession *session = env->session();
    // The same currency, 42, that the packs were inserted with.
    SetNdeCurrencyID(session, oid(42));
    SetBsoExtInFlowTypeID(session, oid(71));
    SetBsoMoveInFlowTypeID(session, oid(72));
    SetBsoMoveOutFlowTypeID(session, oid(73));
    SetBsoWOffFlowTypeID(session, oid(74));
    SetBsoOtherOutFlowTypeID(session, oid(75));
    // Agency 20 owns both desks, 4 and 7. It is loaded from the database before being made the
    // session's current organisation.
    TpdOrg own(session);
    own.Load(oid(20));
    SetCurrentOrg(session, &own);
    // The working date is the last day of the leap February, later than each seeded document, the
    // last of which is dated 20.02.
    SetDateWork(session, day(29));
    // Pack 201 is split by this issue into 4212345000-4212345004 and the rest,
    // 4212345005-4212345099. The later move has to start from that rest, so this call must come
    // before the search below.
    issue(201, 111, &TpdBSODocOutWOffPdr::staticMetaObject, QStringLiteral("4212345000-4212345004"));
    issue(203, 112, &TpdBSODocOutWOffOrg::staticMetaObject, QStringLiteral("6000-6001"));
    issue(204, 113, &TpdBSODocOutWOffOrg::staticMetaObject, QStringLiteral("7000-7002"));
    std::unique_ptr<TpdBSOObjList> children(TpdBSOObjList::CreateChildren(session, oid(201)));
    // The rest gets its id during the split, so it is found by its first number, 4212345005. Zero
    // stands for "not found" and is caught by the check after the loop.
    int restId = 0;
    for (int i = 0; i < children->Count(); ++i)
        if (children->Items(i)->StartNum() == 4212345005)
            restId = children->Items(i)->GetID().toInt();
    QVERIFY(restId != 0);
    // Moving ten blanks out of the middle of the rest leaves three packs below it:
    // 4212345005-4212345009, 4212345010-4212345019 and 4212345020-4212345099. The pack tree and
    // movement summary tests count on these ranges.
    issue(restId, 114, &TpdBSODocOutPdr::staticMetaObject, QStringLiteral("4212345010-4212345019"));
    // Ends the transaction with the issues in it before a form is opened or a test queries the
    // tables.
    session->Commit();
    nsi = std::make_unique<TBsoNsiAnswers>();
    // The tests compare the complete message list with an exact one, so a message left over from
    // the setup would make them fail.
    env->clearMessages();
}

// Releases in the reverse order of init(): the canned answers first, then the environment they
// were set up in.
void TestBsoMoveReports::cleanup()
{
    nsi.reset();
    dropEnv();
}

// Issues the given ranges of a pack by a document seeded in Rows. Both objects are loaded anew
// from the database and freed on return; what remains is the change made in the session, which
// init() commits. docClass has to derive from TpdBSODoc and to suit the document, since the cast
// is unchecked: the write-offs use separate classes for a desk and for an agent.
void TestBsoMoveReports::issue(int pack, int doc, const QMetaObject *docClass, const QString &ranges)
{
    std::unique_ptr<TpdBSOObj> from(
        static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), oid(pack))));
    std::unique_ptr<TpdBSODoc> by(static_cast<TpdBSODoc *>(TPDObject::CreateById(docClass, env->session(), oid(doc))));
    // The last argument is the own agency, 20, in each call, also for packs 203 and 204, which
    // agents 11 and 12 hold.
    from->IssueRanges(by.get(), ranges, oid(20));
}

// Adds the reference books to the test tree under the numbers that nsi->answers uses as keys.
// Tests that choose an organisation, a person or a blank type call it before creating their form;
// the others do without it. The tree is reloaded once, after the last node.
void TestBsoMoveReports::addBooks()
{
    env->addNode(env->testFolderId(), QStringLiteral("Организации"), 6001, QStringLiteral("TFormOrg"));
    env->addNode(env->testFolderId(), QStringLiteral("Подразделения"), 6002, QStringLiteral("TFormPdr"));
    env->addNode(env->testFolderId(), QStringLiteral("МОЛы"), 6003, QStringLiteral("TFormMol"));
    env->addNode(env->testFolderId(), QStringLiteral("Типы БСО"), 6025, QStringLiteral("TFormBsoType"));
    env->reloadTree();
}

void TestBsoMoveReports::registrations()
{
    // Class name, tree number and caption of each form. The caption is checked twice, in the class
    // descriptions and as the window title, so changing it in one place alone fails the test. Two
    // of the write-off acts share a caption and differ by class and tree number.
    const struct
    {
        const char *cls;
        int tree;
        const char *caption;
    } cases[] = {
        {"TFormBsoRepMove", 51016, "Ведомость движения БСО"},
        {"TFormBsoRepOrder", 51049, "Реестр приходных (расходных) ордеров"},
        {"TFormBsoRepBuck", 51046, "Приходно-расходная книга по учёту бланков строгой отчётности"},
        {"TFormBsoRepCard", 51027, "Карточка-справка"},
        {"TFormBsoRepWOff", 51089, "Акт на списание использованных БСО"},
        {"TFormBsoRepWOff2", 10010, "Акт на списание использованных БСО"},
        {"TFormRepNum", 6044, "Движение бланка"},
        {"TFormBsoMoveResult", 10008, "Итоговая ведомость движения БСО"},
        {"TFormBsoRepOutResult", 10009, "Итоговая ведомость списанных бланков за период"},
        {"TFormBsoRepNumMovement", 51017, "Перемещения БСО"},
    };
    for (const auto &c : cases) {
        TFormClass cls = LookupFormClass(QLatin1String(c.cls));
        QVERIFY2(cls, c.cls);
        QCOMPARE(TFormBase::GetTreeNum(cls), c.tree);
        QCOMPARE(TFormBase::GetModuleName(cls), QStringLiteral("bso_.bpl"));
        // A description has the form "class=caption", for example "TFormRepNum=Движение бланка".
        QVERIFY2(FormClassDescriptions().contains(QLatin1String(c.cls) + QLatin1Char('=') + QString::fromUtf8(c.caption)),
                 c.cls);
        // Creating the form by its class proves that the registration leads to a form that can be
        // built, not merely to a name.
        std::unique_ptr<TFormBase> form(TFormBase::CreateWithKey(cls, nullptr, QString()));
        QCOMPARE(form->windowTitle(), QString::fromUtf8(c.caption));
    }
    // The two summaries show rows of their own data classes, whose rows the summary tests cast to
    // or read by property name; meta-objects are compared by address.
    QCOMPARE(TFormBase::GetPDClass(&TFormBsoMoveResult::staticMetaObject), &TpdBsoObjMoveResult::staticMetaObject);
    QCOMPARE(TFormBase::GetPDClass(&TFormBsoRepOutResult::staticMetaObject), &TpdBsoObjOutResult::staticMetaObject);
}

// Follows the act from a refused start to a printed page: an empty period, the month taken from
// the report date, then the rows, the report variables, the PDF and the stored setting.
void TestBsoMoveReports::writeOffActOfFebruaryInALeapYear()
{
    TFormBsoRepWOff form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // no month: "Неверная дата!"
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Неверная дата!")});
    // leaving the report date sets the month and the year
    form.aDate->setFocus();
    // The date is typed as digits and left with Tab, because it is leaving the field that fills in
    // the month and the year. The 15th is an arbitrary day: the period still becomes the whole
    // month.
    QTest::keyClicks(form.aDate, QStringLiteral("15022024"));
    QTest::keyClick(form.aDate, Qt::Key_Tab);
    QCOMPARE(form.cbMonth->currentText(), QStringLiteral("Февраль"));
    QCOMPARE(form.seYear->value(), 2024);
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.PeriodBegin(), day(1));
    // The 29th shows that the month's end is computed for the year in the field and not taken from
    // a fixed table of 28 days.
    QCOMPARE(form.PeriodEnd(), day(29));
    // The rows stand in ascending order of number; sorted as text, 4212345000 would come before
    // 6000. The range 4212345010-4212345019 is absent because it was moved and not written off.
    QCOMPARE(fieldOf(form.DataList(), "StartNum"), (QStringList {"6000", "7000", "4212345000"}));
    QVariant value;
    QVERIFY(form.frReportGetValue(QStringLiteral("Period"), value));
    QCOMPARE(value.toString(), QStringLiteral("Февраль  2024 г."));
    QVERIFY(form.frReportGetValue(QStringLiteral("AllCount"), value));
    // 5 blanks of Ivanov, 2 of agent 11 and 3 of agent 12.
    QCOMPARE(value.toInt(), 10);
    const QString text = printed(&form);
    // In the PDF text the month and the year are looked for separately, so the double space
    // between them does not matter here; the dump check below does include it.
    for (const char *part : {"Февраль", "2024 г.", "4212345004", "Всего списано бланков: 10"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
    QVERIFY(form.Preview()->report().dump().contains(QStringLiteral("за Февраль  2024 г.")));
    saveScreenshot(&form, QStringLiteral("bso_rep_woff"));
    // the settings are kept with the form
    QCOMPARE(form.StoredValue(QStringLiteral("Config/Month")).toInt(), 1);
}

void TestBsoMoveReports::writeOffActByAgentsAndByPersons()
{
    TFormBsoRepWOff2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form opens in the mode by persons: button 0 stands for persons and button 1 for agents,
    // and the list of the other kind is hidden.
    QVERIFY(form.lbMol->isVisible() && !form.lbOrg->isVisible());
    // The dates are set in reverse to get the refusal; the form has to accept them once they are
    // put right.
    form.DateBegin->SetDate(day(29));
    form.DateEnd->SetDate(day(1));
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Начальная дата больше конечной!")});
    form.DateBegin->SetDate(day(1));
    form.DateEnd->SetDate(day(29));
    // by agents: the rows by organisation name
    QTest::mouseClick(form.rgChoice->button(1), Qt::LeftButton);
    QVERIFY(!form.lbMol->isVisible() && form.lbOrg->isVisible());
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.ReportMode, 2);
    // Agent 12 comes first although its act is the later one (No 3 of 15.02 against No 2 of
    // 12.02), so the order can only be by name.
    QCOMPARE(fieldOf(form.DataList(), "GroupValue"), (QStringList {"АГЕНТ АЛЬФА", "АГЕНТ ЯКОРЬ"}));
    QVariant value;
    QVERIFY(form.frReportGetValue(QStringLiteral("GroupName"), value));
    QCOMPARE(value.toString(), QStringLiteral("Агентом"));
    QVERIFY(form.frReportGetValue(QStringLiteral("PDListNum"), value));
    QCOMPARE(value.toInt(), 2);
    QVERIFY(form.frReportGetValue(QStringLiteral("AllSum"), value));
    // Five blanks, 2 + 3, at 2 each make 10. The rest of the text, after the number, is left open.
    QVERIFY2(value.toString().startsWith(QStringLiteral("10 ")), qPrintable(value.toString()));
    const QString dump = form.Preview()->report().dump();
    QVERIFY2(dump.contains(QStringLiteral("Агентом")) && dump.indexOf(QStringLiteral("АГЕНТ АЛЬФА"))
                 < dump.indexOf(QStringLiteral("АГЕНТ ЯКОРЬ")),
             qPrintable(dump));
    saveScreenshot(&form, QStringLiteral("bso_rep_woff2_agents"));
    // by persons
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    QTest::mouseClick(form.rgChoice->button(0), Qt::LeftButton);
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.ReportMode, 1);
    // One group is left: Ivanov's. The agents' packs have no person, and Petrov wrote nothing off.
    QCOMPARE(fieldOf(form.DataList(), "GroupValue"), (QStringList {"Иванов И.И."}));
    QVERIFY(form.frReportGetValue(QStringLiteral("GroupName"), value));
    QCOMPARE(value.toString(), QStringLiteral("МОЛом"));
    QVERIFY(form.Preview()->report().dump().contains(QStringLiteral("МОЛом")));
}

// The book cannot be made without a person. The test first provokes the refusal, then chooses
// Ivanov through the keyboard, narrows the types and checks that the person's name reaches the
// heading.
void TestBsoMoveReports::bookRequiresAPerson()
{
    addBooks();
    TFormBsoRepBuck form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DateBegin->SetDate(day(1));
    form.DateEnd->SetDate(day(29));
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не выбран МОЛ!")});
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
    // The answer holds one chosen row in the order of the key fields asked for, "Name;ID": first
    // the name, then the id. The type list below takes plain ids instead, so 5 and 6 there are two
    // chosen rows.
    nsi->answers.insert(6003, QVariantList {QStringLiteral("Иванов И.И."), 31});
    form.edpMol->setFocus();
    QTest::keyClick(form.edpMol, Qt::Key_F2);
    QCOMPARE(nsi->calls.last().KeyFields, QStringLiteral("Name;ID"));
    QCOMPARE(form.edpMol->MolId(), oid(31));
    QCOMPARE(form.edpMol->text(), QStringLiteral("Иванов И.И."));
    // Delete keeps the book's person
    QTest::keyClick(form.edpMol, Qt::Key_Delete);
    QCOMPARE(form.edpMol->MolId(), oid(31));
    // deleting takes the focused type only
    nsi->answers.insert(6025, QVariantList {5, 6});
    form.lbType->Add();
    QTreeWidget *types = form.lbType->Tree();
    types->selectAll();
    // Both types are selected, and NoUpdate moves the focus to the second without changing the
    // selection. Removing by selection would empty the list; removing by focus leaves "Билет 421".
    types->setCurrentItem(types->topLevelItem(1), 0, QItemSelectionModel::NoUpdate);
    form.lbType->RemoveSelected();
    QCOMPARE(form.lbType->Names(), QStringList {QStringLiteral("Билет 421")});
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QVariant period;
    QVERIFY(form.frReportGetValue(QStringLiteral("Period"), period));
    // The heading is one value with a line break inside it, so in the PDF text only its second
    // line is looked for.
    QCOMPARE(period.toString(), QStringLiteral("период с 01.02.2024 по 29.02.2024\r\n(МОЛ Иванов И.И.)."));
    QVERIFY(!fieldOf(form.DataList(), "StartNum").isEmpty());
    const QString text = printed(&form);
    QVERIFY2(text.contains(QStringLiteral("(МОЛ Иванов И.И.).")), qPrintable(text));
    saveScreenshot(&form, QStringLiteral("bso_rep_buck"));
}

// The person is optional here, unlike in the book: the card is first made with nothing chosen,
// then with two types and a person who was chosen and cleared again.
void TestBsoMoveReports::cardOfAllTypes()
{
    addBooks();
    TFormBsoRepCard form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DateBegin->SetDate(day(1));
    form.DateEnd->SetDate(day(29));
    // no person, no type: everyone's card of every type
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.TypeText(), QStringLiteral("Все."));
    QVERIFY(form.Preview()->report().dump().contains(QStringLiteral("Все.")));
    QVERIFY(form.DataList()->Count() > 0);
    saveScreenshot(&form, QStringLiteral("bso_rep_card"));
    // a type chosen, then the person cleared by Delete
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    nsi->answers.insert(6025, QVariantList {5, 6});
    form.lbType->Add();
    nsi->answers.insert(6003, QVariantList {QStringLiteral("Петров П.П."), 32});
    form.edpMol->Choose();
    QTest::keyClick(form.edpMol, Qt::Key_Delete);
    // Delete leaves an empty id, which the form accepts. In the book the same key keeps the
    // person, so the two fields must not be made to behave alike.
    QCOMPARE(form.edpMol->MolId(), TObjectID());
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // Both existing types are chosen, yet the heading lists them by name: "Все." stands for an
    // empty choice and not for a complete one.
    QCOMPARE(form.TypeText(), QStringLiteral("Билет 421, Билет 555"));
}

// Covers two ways into the same form: by hand, with a filter by person and a period, and through
// ShowReport() with a person and a single day given as parameters.
void TestBsoMoveReports::movementListByPersonsAndOfOneDay()
{
    addBooks();
    {
        TFormBsoRepMove form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.cbDetail->isChecked());
        QTest::mouseClick(form.rgFilter->button(2), Qt::LeftButton);
        // The filter choice enables the list that belongs to it and disables the other two.
        QVERIFY(form.lbMol->isEnabled() && !form.lbOrg->isEnabled() && !form.FramePdr->isEnabled());
        nsi->answers.insert(6003, QVariantList {31});
        form.lbMol->Add();
        // The chosen ids become an SQL condition that starts with " and", so it can be appended to
        // an existing WHERE clause.
        QCOMPARE(form.Condition(), QStringLiteral(" and a.mol_id in (31)"));
        form.DateBegin->SetDate(day(1));
        form.DateEnd->SetDate(day(29));
        QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
        QCOMPARE(form.ReportMode, 13);
        QCOMPARE(form.MovementMode(), 1);
        // Ivanov had pack 201 since January, hence an opening balance, and both wrote off and gave
        // away blanks in February, hence the outgoing rows.
        const QStringList kinds = fieldOf(form.DataList(), "DocTypeForRep");
        QVERIFY2(kinds.contains(QStringLiteral("1. Остаток на начало периода"))
                     && kinds.contains(QStringLiteral("3. Выбытие")),
                 qPrintable(kinds.join(u'\n')));
        QString macro;
        form.GetMacroValue(QStringLiteral("Тип"), macro);
        QCOMPARE(macro, QStringLiteral(" МОЛ - Иванов И.И."));
        QVERIFY(form.GetTitle().contains(QStringLiteral("01.02.2024")));
        // blank numbers of ten digits as whole numbers, the registration day as a date
        DataGrid *grid = form.Grid();
        const int start = grid->columnByField(QStringLiteral("StartNum"));
        QCOMPARE(grid->column(start).kind(), GridColumnKind::Number);
        QStringList starts;
        // Reads the text that the grid displays and not the stored value, so a ten-digit number
        // shortened or put into exponent form would be noticed.
        for (int row = 0; row < form.Dataset()->RecordCount(); ++row)
            starts << grid->proxy()->cellText(row, start);
        QVERIFY2(starts.contains(QStringLiteral("4212345000")), qPrintable(starts.join(u' ')));
        // The field path leads through the pack's creating document to its registration date. The
        // column index is checked before use, since a missing column gives a negative one.
        const int registered = grid->columnByField(QStringLiteral("DocCreate.DatReg"));
        QVERIFY(registered >= 0);
        QCOMPARE(grid->column(registered).kind(), GridColumnKind::Date);
        saveScreenshot(&form, QStringLiteral("bso_rep_move"));
        QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
        const QString dump = form.Preview()->report().dump();
        QVERIFY2(dump.contains(QStringLiteral("МОЛ - Иванов И.И.")) && dump.contains(QStringLiteral("29.02.2024")),
                 qPrintable(dump));
        // The form is closed and destroyed before the next block, so the second form can get these
        // dates only from the stored settings.
        form.close();
    }
    // the dates and the mode are kept with the form's settings
    {
        TFormBsoRepMove again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.DateBegin->Date(), day(1));
        QCOMPARE(again.DateEnd->Date(), day(29));
    }
    // kind 14: Petrov's day of the move
    env->mainWindow()->show();
    // The parameters are the person, 32, and the day; 14 is the report mode, where the form filled
    // in by hand above ended up with 13.
    TFormBaseReport *day20 = TFormBaseReport::ShowReport(&TFormBsoRepMove::staticMetaObject,
        QVariantList {32, QDate(2024, 2, 20)}, false, nullptr, QStringLiteral("TFormBsoRepMove.frf"), 14, QVariant(),
        QString(), QString(), QString(), QString());
    QVERIFY(day20);
    // The cast holds because the form was requested by this very class, and the pointer has been
    // checked.
    auto *move = static_cast<TFormBsoRepMove *>(day20);
    QCOMPARE(move->PeriodBegin(), day(20));
    QCOMPARE(move->PeriodEnd(), day(20));
    const QStringList mols = fieldOf(move->DataList(), "MolID");
    // Checked first, because the next comparison builds its expected list from the size of the
    // actual one and two empty lists would be equal.
    QVERIFY(!mols.isEmpty());
    QCOMPARE(mols, QStringList(mols.size(), QStringLiteral("32")));
    // Looks for the pack that came from Ivanov by the move of 20.02: an incoming row that starts
    // with 4212345010. One such row is enough, whatever its place in the list.
    bool arrived = false;
    for (int i = 0; i < move->DataList()->Count(); ++i) {
        auto *row = static_cast<TpdBSOObj *>(move->DataList()->Item(i));
        arrived = arrived || (row->DocTypeForRep() == QStringLiteral("2. Поступление") && row->StartNum() == 4212345010);
    }
    QVERIFY(arrived);
    saveScreenshot(move, QStringLiteral("bso_rep_move_day"));
    // This form was not created on the stack like the others, so it is closed explicitly before
    // cleanup() drops the environment.
    move->close();
}

// Switching the choice has to clear the frame it disables, or ids no longer in use would go on
// narrowing the query. The test fills each frame in turn and switches away from it.
void TestBsoMoveReports::orderRegisterEmptiesTheDisabledFrame()
{
    addBooks();
    TFormBsoRepOrder form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.FrameOrg->isEnabled() && !form.FrameMol->isEnabled());
    nsi->answers.insert(6001, QVariantList {20});
    form.FrameOrg->pmInsertClick();
    QCOMPARE(form.FrameOrg->Tree()->topLevelItemCount(), 1);
    QTest::mouseClick(form.rgChoice->button(1), Qt::LeftButton);
    QVERIFY(!form.FrameOrg->isEnabled() && form.FrameMol->isEnabled());
    QCOMPARE(form.FrameOrg->Tree()->topLevelItemCount(), 0);
    // The tree shows the choice and the list holds it, so both have to be empty.
    QCOMPARE(form.FrameOrg->List()->Count(), 0);
    // issues of the organisations: the agents' write-offs
    QTest::mouseClick(form.rgOrderType->button(1), Qt::LeftButton);
    form.DateBegin->SetDate(day(1));
    form.DateEnd->SetDate(day(29));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    // The mode follows from two choices together: the second button in both groups gives 18, the
    // first button in both gives 15.
    QCOMPARE(form.ReportMode, 18);
    // Ivanov's write-off of the same month is missing because it was made from a desk of the
    // agency.
    QCOMPARE(fieldOf(form.DataList(), "StartNum"), (QStringList {"6000", "7000"}));
    QString macro;
    form.GetMacroValue(QStringLiteral("Ордер"), macro);
    QCOMPARE(macro, QStringLiteral("расходных"));
    form.GetMacroValue(QStringLiteral("Тип"), macro);
    QCOMPARE(macro, QStringLiteral("Организации"));
    saveScreenshot(&form, QStringLiteral("bso_rep_order"));
    // receipts of the sub-divisions of the agency: the frame of persons emptied again
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    // Ivanov is put into the frame on purpose: if he stayed in effect after the switch, the
    // receipts below would be limited to him and Petrov's pack 8000 could not appear.
    nsi->answers.insert(6003, QVariantList {31});
    form.FrameMol->pmInsertClick();
    QTest::mouseClick(form.rgChoice->button(0), Qt::LeftButton);
    QTest::mouseClick(form.rgOrderType->button(0), Qt::LeftButton);
    QCOMPARE(form.FrameMol->List()->Count(), 0);
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.ReportMode, 15);
    // This pack arrived on 05.02; the other four came on 25.01, before the period.
    QVERIFY(fieldOf(form.DataList(), "StartNum").contains(QStringLiteral("8000")));
}

// Number 4212345050 lies in pack 201 of airline 421 and in pack 202 of airline 555, so the code
// alone decides whose history is shown. A number without a code is refused.
void TestBsoMoveReports::historyOfANumberIsOfTheTypedAirline()
{
    TFormRepNum form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.edNum, QStringLiteral("4212345050"));
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена шапка!")});
    for (const char *code : {"421", "555"}) {
        // Returns to the inputs before each code; on the first pass the refused switch has left
        // the form there already.
        QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
        form.edKodAvia->setText(QLatin1String(code));
        QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
        const QStringList codes = fieldOf(form.DataList(), "KodAvia");
        // An empty list would pass the next comparison, which repeats the code as many times as
        // there are rows.
        QVERIFY(!codes.isEmpty());
        QCOMPARE(codes, QStringList(codes.size(), QLatin1String(code)));
        QVERIFY(form.Preview()->report().dump().contains(QStringLiteral("Код А/к ") + QLatin1String(code)));
    }
    saveScreenshot(&form, QStringLiteral("bso_rep_num"));
}

// Walks the tree that the splits in init() produced. The inputs are on page 0 and the tree on page
// 1, and each switch to page 1 builds the tree anew from the current code and number.
void TestBsoMoveReports::packTreeOfANumber()
{
    TFormBsoRepNumMovement form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(form.edKodAvia, QStringLiteral("421"));
    QTest::keyClicks(form.edNum, QStringLiteral("4212345050"));
    form.PageControl()->setCurrentIndex(1);
    QTreeWidget *tree = form.Tree();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(TFormBsoRepNumMovement::ColId), QStringLiteral("201"));
    QCOMPARE(root->text(TFormBsoRepNumMovement::ColOwner), QStringLiteral("Иванов И.И."));
    // The outgoing document shown for the root is write-off No 1, the one that split it first.
    QVERIFY(root->text(TFormBsoRepNumMovement::ColDocOut).startsWith(QStringLiteral("№ 1")));
    QCOMPARE(root->background(0).color(), QColor(Qt::yellow));
    QCOMPARE(root->foreground(0).color(), QColor(Qt::blue));
    // The iterator visits a parent before its children, so the marked items come out from the root
    // downwards: at each level the pack that contains 4212345050, ending with the part left after
    // the move.
    QStringList selected;
    QTreeWidgetItem *writtenOff = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->data(0, TFormBsoRepNumMovement::SelectedRole).toBool())
            selected << (*it)->text(0);
        if ((*it)->text(TFormBsoRepNumMovement::ColOwner) == QStringLiteral("Списаны"))
            writtenOff = *it;
    }
    QCOMPARE(selected, (QStringList {"4212345000-4212345099", "4212345005-4212345099", "4212345020-4212345099"}));
    // Also guards the pointer, which stays null when no item is owned by "Списаны".
    QVERIFY(writtenOff);
    QCOMPARE(writtenOff->text(0), QStringLiteral("4212345000-4212345004"));
    QCOMPARE(writtenOff->background(0).color(), QColor(Qt::red));
    QCOMPARE(writtenOff->foreground(0).color(), QColor(Qt::white));
    saveScreenshot(&form, QStringLiteral("bso_rep_num_movement"));
    // the other airline's pack of the same number (mend: the code selects)
    form.PageControl()->setCurrentIndex(0);
    form.edKodAvia->setText(QStringLiteral("555"));
    form.PageControl()->setCurrentIndex(1);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->text(TFormBsoRepNumMovement::ColId), QStringLiteral("202"));
    // Pack 202 was never issued from, so it has no children.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    // a number in no root pack
    form.PageControl()->setCurrentIndex(0);
    form.edNum->setText(QStringLiteral("1234567890"));
    form.PageControl()->setCurrentIndex(1);
    QCOMPARE(tree->topLevelItemCount(), 0);
}

// The keys change the database through the current item of the tree, so each step is checked both
// in the tree and by a direct query.
void TestBsoMoveReports::packTreeRepairKeys()
{
    TFormBsoRepNumMovement form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.edKodAvia->setText(QStringLiteral("421"));
    form.edNum->setText(QStringLiteral("4212345050"));
    form.PageControl()->setCurrentIndex(1);
    QTreeWidget *tree = form.Tree();
    // The keys are handled by the tree and act on its current item, so both the focus and the item
    // are set first.
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    // the root has issued ranges: the movement message, and the pack stays
    QString question;
    // The answer is arranged before the key is pressed, because the question is modal and
    // keyClick() does not return until it is closed. The text is kept in a local variable and
    // compared afterwards.
    answerModal([&question](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        question = box ? box->text() : QString();
        if (box)
            box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
    // The question is asked before the check for movement, so the refusal comes even after Yes.
    QCOMPARE(question, QStringLiteral("Бланки будут удалены. Продолжить?"));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("По бланкам 4212345000-4212345099 существует движение!")});
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(plain(QStringLiteral("SELECT COUNT(*) FROM bso_obj WHERE obj_id = 201")).toInt(), 1);
    // Ctrl+Del clears the issue date, Ctrl+Ins takes the creating document's date
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(tree->topLevelItem(0)->text(TFormBsoRepNumMovement::ColDatOut), QString());
    // The change is committed before the direct query reads the row; the same is done after
    // Ctrl+Ins.
    env->session()->Commit();
    // Accepts a NULL as well as a very early date: Qt orders an invalid QDate before each valid
    // one.
    QVERIFY(plain(QStringLiteral("SELECT dat_out FROM bso_obj WHERE obj_id = 201")).toDate() < QDate(1900, 1, 1));
    QTest::keyClick(tree, Qt::Key_Insert, Qt::ControlModifier);
    // Pack 201 was created by document 101, dated 25.01.2024.
    QCOMPARE(tree->topLevelItem(0)->text(TFormBsoRepNumMovement::ColDatOut), QStringLiteral("25.01.2024"));
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("SELECT dat_out FROM bso_obj WHERE obj_id = 201")).toDate(), QDate(2024, 1, 25));
    // No keeps a deletable pack too
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    answerModal([](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::No)->click();
    });
    QTest::keyClick(tree, Qt::Key_D, Qt::ControlModifier);
    // Both halves of the first split are still there: 4212345000-4212345004 and
    // 4212345005-4212345099.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
}

// Takes the summary through its grid, the golden dump and the PDF, and ends with a period that is
// refused. Only type 5 is chosen, so pack 202 of type 6 stays out of the numbers.
void TestBsoMoveReports::movementSummary()
{
    addBooks();
    TFormBsoMoveResult form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    nsi->answers.insert(6025, QVariantList {5});
    form.lbType->Add();
    form.EdDatBeg->SetDate(day(1));
    form.EdDatEnd->SetDate(day(29));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.ReportMode, 15);
    TPDList *list = form.DataList();
    QStringList rows;
    for (int i = 0; i < list->Count(); ++i) {
        auto *r = static_cast<TpdBsoObjMoveResult *>(list->Item(i));
        rows << QStringLiteral("%1 %2 %3 %4").arg(r->Pcount()).arg(r->PcountIn()).arg(r->PcountOut()).arg(r->PcountEnd());
    }
    // The columns are opening, received, issued and closing counts. They are separate lists set
    // side by side, so a single row need not balance, but the totals do: 300 + 100 - 10 = 390, and
    // 98 + 97 + 100 + 5 + 10 + 80 = 390. The last three rows are the parts left of
    // 4212345005-4212345099 after the move.
    QCOMPARE(rows, (QStringList {"100 100 2 98", "100 0 3 97", "100 0 5 100", "0 0 0 5", "0 0 0 10", "0 0 0 80"}));
    QCOMPARE(form.Grid()->columnByField(QStringLiteral("StartNumOut")) >= 0, true);
    saveScreenshot(&form, QStringLiteral("bso_move_result"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QString dump;
    QVERIFY2(sameAsGolden(&form, QStringLiteral("TFormBsoMoveResult"), dump), qPrintable(dump));
    const QString text = printed(&form);
    for (const char *part : {"01.02.2024", "29.02.2024", "4212345004"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));
    // begin after end: the period base's message, and the settings page stays
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    // 1 March is later than the end date of 29 February, which stays as it was.
    form.EdDatBeg->SetDate(day(1, 3));
    // This refusal is a real message box and not an entry in env->messages(), so it has to be
    // answered or the next call would never return.
    answerModal([](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
}

// Makes the month's summary three times: for one person, for every holder and for an airline
// without write-offs. The settings page is reopened before each change.
void TestBsoMoveReports::writeOffSummaryOfAMonth()
{
    addBooks();
    TFormBsoRepOutResult form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // no month: the settings page stays, without a message
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    QVERIFY(env->messages().isEmpty());
    form.cbMonth->setCurrentIndex(1);
    form.seYear->setValue(2024);
    QVERIFY(!form.FrameMol->isEnabled());
    // The click is aimed at the check mark near the left edge. The middle of the widget may lie
    // beyond its caption when the box is stretched, and a click there would not toggle it.
    QTest::mouseClick(form.cbMol, Qt::LeftButton, {}, QPoint(6, form.cbMol->height() / 2));
    QVERIFY(form.FrameMol->isEnabled());
    nsi->answers.insert(6003, QVariantList {31});
    form.FrameMol->pmInsertClick();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // Ivanov's write-off alone: 4212345000-4212345004 is 5 blanks.
    QCOMPARE(fieldOf(form.DataList(), "TKT4"), QStringList {QStringLiteral("5")});
    // unchecking empties the frame: every holder
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    QTest::mouseClick(form.cbMol, Qt::LeftButton, {}, QPoint(6, form.cbMol->height() / 2));
    QCOMPARE(form.FrameMol->List()->Count(), 0);
    QCOMPARE(form.FrameMol->Tree()->topLevelItemCount(), 0);
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // One row for each holder: 2 blanks of agent 11, 3 of agent 12 and 5 of the own agency. The
    // names below are in the same order, so here "АГЕНТ ЯКОРЬ" precedes "АГЕНТ АЛЬФА", unlike in
    // the act by agents.
    QCOMPARE(fieldOf(form.DataList(), "TKT4"), (QStringList {"2", "3", "5"}));
    QCOMPARE(fieldOf(form.DataList(), "OrgName"), (QStringList {"АГЕНТ ЯКОРЬ", "АГЕНТ АЛЬФА", "АГЕНТСТВО"}));
    QVariant value;
    QVERIFY(form.frReportGetValue(QStringLiteral("PeriodStart"), value));
    QCOMPARE(value.toString(), QStringLiteral("01.02.2024"));
    QVERIFY(form.frReportGetValue(QStringLiteral("PeriodEnd"), value));
    QCOMPARE(value.toString(), QStringLiteral("29.02.2024"));
    QString dump;
    QVERIFY2(sameAsGolden(&form, QStringLiteral("TFormBsoRepOutResult"), dump), qPrintable(dump));
    saveScreenshot(&form, QStringLiteral("bso_rep_out_result"));
    // the airline frame: only the typed airline's blanks
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    // Organisation 9 is the airline with code 555. The three write-offs are of airline 421, so the
    // list is empty, and an empty result still opens the report page.
    nsi->answers.insert(6001, QVariantList {9});
    form.FrameAk->pmInsertClick();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.DataList()->Count(), 0);
}

} // namespace bsomove

using bsomove::TestBsoMoveReports;
// The macro supplies main() with an application object, which the widgets need. It stands outside
// the namespace, hence the using-declaration above, and the .moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBsoMoveReports)
#include "tst_bso_move_reports.moc"

// The sales reports on report patterns on a real database, driven through their settings pages:
// the variables each form hands its queries, the choosers and what they fill, the register's
// reset, the flight's route, the period check, the cashier-report chooser's mode and the kept
// "По отчетам" node, a typed airline with a quote; and every report through the engine to its
// preview, PDF and spreadsheet (screenshots in the build folder).
#include <sales/reports/windows/scs_office_widgets.h>
#include <sales/reports/windows/scs_pattern_reports.h>
#include <sales/reports/windows/tests/scs_reports_windows_fixture.h>

#include <sales/office/windows/scs_frame_sale.h>

#include <blanks/windows/bso_pattern_forms.h>
#include <blanks/windows/bso_windows.h>
// (the blank reports' test header reads named texts through the database fixture)
#include <core/sql/tests/db_fixture.h>
#include <blanks/windows/tests/bso_report_testing.h>

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/report_pattern.h>
#include <reports/windows/form_base_report_period.h>
#include <reports/windows/reports_windows.h>

#include <refbooks/sprstd_import_reader.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <forms/base/form_base_mdi.h>
#include <forms/lists/grid_routines.h>
#include <forms/lists/nsi_select.h>
#include <forms/params/filter_frames.h>

#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/tests/db_fixture.h>
#include <core/sql/sql_params.h>
#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace zelmar::testing;

namespace {

// March 2024 of the agency 9884 and its cashiers Иванов (9511) and Петров (9512). The report of
// airline 628 (9701) of 01.03 08:00 to 31.03 18:30 took the sales 1-3; the cashier report 9702
// and the inspector report 9703 hold the sales 1 and 2; register 5 (9601) and the inspector's
// register 7 (9611) hold the sales 1-3. Sums in the fare currency:
//   1  628 05.03 sale   USD fare 100.00 tax 20.50 total 120.50 paid 120.50  flight 1234 MSQ->SVO
//   2  628 10.03 sale   USD fare 200.00 tax 35.25 total 235.25 paid 200.00  flight 1234 FRA->MSQ
//   3  628 12.03 refund USD fare  50.00 tax 10.00 total  60.00 paid  60.00
//   4  555 15.03 sale   EUR fare 300.00 tax 45.60 total 345.60 paid 345.60  flight 555 MSQ->FRA
//   5  628 02.04 sale   USD (outside March)
const QList<const char *> PatternRows = {
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9943, 'SVO', 'ШРМ', 'Шереметьево')",
    "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id) VALUES (9801, 1234, 9941, 9943)",
    "INSERT INTO people (id, name) VALUES (9501, 'Иванов И.И.')",
    "INSERT INTO people (id, name) VALUES (9502, 'Петров П.П.')",
    "INSERT INTO employes (id, people_id, is_mol) VALUES (9511, 9501, 1)",
    "INSERT INTO employes (id, people_id, is_mol) VALUES (9512, 9502, 1)",
    "INSERT INTO scs_reestr (reestr_id, kod, name) VALUES (9601, 5, 'Реестр 5')",
    "INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, name) VALUES (9611, 7, 'Реестр проверки 7')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, kod_avia, num, dat_begin, dat_end)"
    " VALUES (9701, 9884, '628', 1, '2024-03-01 08:00:00', '2024-03-31 18:30:00')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, mol_id, num, dat_begin, dat_end)"
    " VALUES (9702, 9884, 9511, 2, '2024-03-01 00:00:00', '2024-03-31 00:00:00')",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, num, dat_begin, dat_end)"
    " VALUES (9703, 9884, 3, '2024-03-01 00:00:00', '2024-03-31 00:00:00')",
    "INSERT INTO scs_sale (scs_sale_id, kod_avia, num, dat, type_operation_id, bso_type_id, cur_fare_id, org_id, mol_id,"
    " psum_fare, psum_tax, psum_total, fio_pass, scs_report_to_airline_id, scs_report_to_kassir_id, report_prov_id,"
    " reestr_id, scs_reestr_proverka_id, num_pz_in_reestr, prov_status)"
    " VALUES (9901, '628', 1000000001, '2024-03-05 10:00:00', 9861, 9853, 9881, 9884, 9511, 100, 20.5, 120.5,"
    " 'IVANOV/I', 9701, 9702, 9703, 9601, 9611, 1, 1)",
    "INSERT INTO scs_sale (scs_sale_id, kod_avia, num, dat, type_operation_id, bso_type_id, cur_fare_id, org_id, mol_id,"
    " psum_fare, psum_tax, psum_total, fio_pass, scs_report_to_airline_id, scs_report_to_kassir_id, report_prov_id,"
    " reestr_id, scs_reestr_proverka_id, num_pz_in_reestr, prov_status)"
    " VALUES (9902, '628', 1000000002, '2024-03-10 11:00:00', 9861, 9853, 9881, 9884, 9512, 200, 35.25, 235.25,"
    " 'PETROV/P', 9701, 9702, 9703, 9601, 9611, 2, 0)",
    "INSERT INTO scs_sale (scs_sale_id, kod_avia, num, dat, type_operation_id, bso_type_id, cur_fare_id, org_id, mol_id,"
    " psum_fare, psum_tax, psum_total, fio_pass, scs_report_to_airline_id, reestr_id, scs_reestr_proverka_id,"
    " num_pz_in_reestr)"
    " VALUES (9903, '628', 1000000003, '2024-03-12 12:00:00', 9862, 9853, 9881, 9884, 9511, 50, 10, 60,"
    " 'SIDOROV/S', 9701, 9601, 9611, 3)",
    "INSERT INTO scs_sale (scs_sale_id, kod_avia, num, dat, type_operation_id, bso_type_id, cur_fare_id, org_id, mol_id,"
    " psum_fare, psum_tax, psum_total, fio_pass)"
    " VALUES (9904, '555', 2000000004, '2024-03-15 13:00:00', 9861, 9851, 9882, 9884, 9512, 300, 45.6, 345.6, 'SMITH/J')",
    "INSERT INTO scs_sale (scs_sale_id, kod_avia, num, dat, type_operation_id, bso_type_id, cur_fare_id, org_id, mol_id,"
    " psum_fare, psum_tax, psum_total, fio_pass)"
    " VALUES (9905, '628', 1000000005, '2024-04-02 09:00:00', 9861, 9853, 9881, 9884, 9511, 999, 0, 999, 'LATE/L')",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, psum_fare) VALUES (9921, 9901, 9881, 120.5)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, psum_fare) VALUES (9922, 9902, 9881, 200)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, psum_fare) VALUES (9923, 9903, 9881, 60)",
    "INSERT INTO scs_pay (scs_pay_id, scs_sale_id, currency_id, psum_fare) VALUES (9924, 9904, 9882, 345.6)",
    "INSERT INTO scs_sale_detail (id, scs_sale_id, num_flight, airport_id, airport_to_id, num_coup, class, psum_fare)"
    " VALUES (9931, 9901, 1234, 9941, 9943, 1, 'Y', 100)",
    "INSERT INTO scs_sale_detail (id, scs_sale_id, num_flight, airport_id, airport_to_id, num_coup, class, psum_fare)"
    " VALUES (9932, 9902, 1234, 9942, 9941, 1, 'Y', 200)",
    "INSERT INTO scs_sale_detail (id, scs_sale_id, num_flight, airport_id, airport_to_id, num_coup, class, psum_fare)"
    " VALUES (9934, 9904, 555, 9941, 9942, 1, 'C', 300)",
};

// Gives the date as a TDateTime whose value can be compared with a report variable read as a
// double, as totalWithoutReportPassesTheTypedTexts does for DatBeg.
TDateTime day(int y, int m, int d)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

// The column values of query 0, row by row, joined by "|" (numbers as the database gives them).
QStringList rowsOf(TSDQueryModel *model, const QStringList &fields)
{
    // A null model yields an empty list, so a form without a query fails in the caller's
    // comparison instead of crashing here.
    QStringList rows;
    if (!model)
        return rows;
    // The columns are looked up once by header text, ignoring case. If two headers carry the same
    // name the last one wins, and a name that is not found is kept as -1.
    QList<int> columns;
    for (const QString &name : fields) {
        int found = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) == 0)
                found = c;
        columns << found;
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList values;
        for (int c : columns) {
            // A column that was not found prints "?" in each row, so a wrong field name shows up
            // in the failed comparison.
            const QVariant v = c < 0 ? QVariant(QStringLiteral("?")) : model->index(r, c).data(Qt::EditRole);
            bool isNumber = false;
            const double n = v.toString().toDouble(&isNumber);
            // Only real numbers, or texts holding a point, are brought to two decimals. A count of
            // 1 becomes "1.00", while the airline code '628' and the register "5" are digit-only
            // strings and stay as they are. A null value is not a number and gives an empty text.
            const bool decimal = v.typeId() != QMetaType::QString || v.toString().contains(u'.');
            values << (isNumber && decimal ? QString::number(n, 'f', 2) : v.toString());
        }
        rows << values.join(u'|');
    }
    return rows;
}

QString xlsxText(const QString &path)
{
    // Rows and columns count from 1. Empty cells are skipped and the rest are joined row by row;
    // text to the right of column 20 would not be found by the callers.
    const TImportTable table = ReadXlsxRows(path);
    QStringList cells;
    for (int r = 1; r <= table.lastRow; ++r)
        for (int c = 1; c <= 20; ++c)
            if (!table.cell(r, c).isEmpty())
                cells << table.cell(r, c);
    return cells.join(u'|');
}

} // namespace

// Runs the report forms as a user would: it types into the settings page, switches to the grid or
// the template page and compares what comes out. The database environment comes from the fixture
// and lives for the whole run, together with the recorded choosers in nsi and the output folder.
// Qt Test finds the private slots through the meta-object, calls init and cleanup around each test
// and each data row, and feeds a slot from the slot of the same name ending in _data.
class TestScsPatternReports : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsPatternReports() : ListFormFixture(QStringLiteral("scs_pattern_reports")) { }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void formsAnswerTheirIdentity();
    void variableSetsPerMember_data();
    void variableSetsPerMember();
    void totalWithoutReportPassesTheTypedTexts();
    void aChosenReportOverwritesThePeriodAirlineAndOrganisation();
    void leavingTheSettingsPageRebuildsTheTotalFamilyOnly();
    void clearingTheRegisterResetsOnlyInTheRegisterFamily();
    void aChosenFlightFillsItsRoute();
    void aPeriodBeginningAfterItsEndKeepsTheSettingsPage();
    void theCashierChooserModeAndTheKeptNode();
    void aTypedAirlineWithAQuoteIsBound();
    void filtersAndCheckBoxesSelectTheirLines();
    void everyReportThroughTheEngine_data();
    void everyReportThroughTheEngine();

private:
    template <typename Form>
    std::unique_ptr<Form> open(const QString &code);
    // Stands in for the list choosers: answers maps a node number to the values a chooser returns,
    // and calls records what each chooser was asked for. It exists from initTestCase to
    // cleanupTestCase.
    std::unique_ptr<TBsoNsiAnswers> nsi;
    // Receives the PDF and spreadsheet files; the folder is removed together with the test object.
    QTemporaryDir out;
};

void TestScsPatternReports::initTestCase()
{
    // The shared rows go in front of PatternRows, which refers to ids it does not insert itself,
    // such as the organisation 9884 and the operation 9861.
    QList<const char *> rows = ScsReportsRows;
    rows << PatternRows;
    // When this fails Qt Test runs none of the tests, but it still calls cleanupTestCase, which
    // therefore has to cope with nsi being null.
    QVERIFY2(MakeScsReportsEnv(*this, rows), qPrintable(env->errorString()));
    RegisterReportsWindows();
    RegisterBsoWindows();
    RegisterBsoNewWindows();
    SetBundleMode(true);
    // The texts have to be loaded before any test asks for them by name, as variableSetsPerMember
    // does with NamedText for the two SQL scripts of each form.
    for (const char *folder : {"/reports/windows/texts/", "/blanks/windows/texts/", "/sales/reports/windows/texts/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // The factory is kept outside this object, so cleanupTestCase sets it back to null. The frame
    // is handed its parent, which then owns it in the usual Qt way.
    ScsOfficeWidgets().TypeOperationFilter = [](QWidget *parent) { return new TFrameTypeOperationFilter(parent); };
    nsi = std::make_unique<TBsoNsiAnswers>();
}

void TestScsPatternReports::cleanupTestCase()
{
    // Undone in the reverse order of initTestCase: the choosers and the factory go before the
    // environment.
    nsi.reset();
    ScsOfficeWidgets().TypeOperationFilter = nullptr;
    dropEnv();
}

void TestScsPatternReports::init()
{
    // Runs before each test and each data row. Stale answers would let a chooser return another
    // test's values, and stale calls would make calls.last() point at the wrong request.
    nsi->answers.clear();
    nsi->calls.clear();
    env->clearMessages();
}

void TestScsPatternReports::cleanup()
{
    // Adds one more condition to each test: no message may have been collected in the environment
    // since init cleared them. The collected texts are printed on failure.
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
}

// Creates a form without a parent, so the returned pointer is its only owner and the form dies at
// the end of the caller's scope. ReportCode is set before show(). The result is null when the
// window is not exposed within Qt's default wait.
template <typename Form>
std::unique_ptr<Form> TestScsPatternReports::open(const QString &code)
{
    auto form = std::make_unique<Form>();
    form->ReportCode = code;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// --- identity and variables ----------------------------------------------------------------------

void TestScsPatternReports::formsAnswerTheirIdentity()
{
    // One row per form: the class, then the caption, tree number and module it must answer.
    struct TCase
    {
        const QMetaObject *cls;
        const char *caption;
        int num;
        const char *module;
    };
    // The number 11130 stands here twice, for two forms of different modules, so number and module
    // are only meaningful together. The two spaces in the caption of the inspector's summary count
    // as well, since the titles are compared exactly.
    const TCase cases[] = {
        {&TFormRepScsTolvaneInt::staticMetaObject, "Отчет по рейсам", 11126, "scs_.bpl"},
        {&TFormScsReportTotalInt::staticMetaObject, "Итоговый отчет", 10105, "scs_.bpl"},
        {&TFormScsReportFinInt::staticMetaObject, "Финансовый отчет", 11128, "scs_.bpl"},
        {&TFormScsReportFinKassirInt::staticMetaObject, "Финансовый отчет кассира", 11130, "scs_sp_.bpl"},
        {&TFormScsReportSummaryInt::staticMetaObject, "Сводный отчет", 11129, "scs_.bpl"},
        {&TFormScsReportSummaryProvInt::staticMetaObject, "Сводный отчет  проверяющего", 11130, "scs_.bpl"},
        {&TFormReportScsReestrAudInt::staticMetaObject, "Реестр билетов", 11123, "scs_.bpl"},
        {&TFormReportScsReestrKassirInt::staticMetaObject, "Реестр билетов кассира", 11125, "scs_sp_.bpl"},
        {&TFormReportScsReestrProvInt::staticMetaObject, "Отчет проверяющего", 11124, "scs_.bpl"},
        {&TFormReportScsTKPInt::staticMetaObject, "Отчет ТКП", 11127, "scs_.bpl"},
    };
    for (const TCase &c : cases) {
        const QString name = QLatin1String(c.cls->className());
        // The name must lead back to the very same meta-object, because the data-driven tests
        // below know the forms by their class names alone.
        QCOMPARE(LookupFormClass(name), c.cls);
        // newInstance picks the invokable constructor whose parameters match, here a parent and a
        // string. With no match it returns null, the cast below gives null too and the check
        // reports the class name. The parent is null, so the unique_ptr may own the form.
        std::unique_ptr<QObject> made(c.cls->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString())));
        auto *form = qobject_cast<TFormBaseReportPatternInt *>(made.get());
        QVERIFY2(form, qPrintable(name));
        QCOMPARE(form->windowTitle(), QString::fromUtf8(c.caption));
        QCOMPARE(form->GetTreeNum(), c.num);
        QCOMPARE(form->GetModuleName(), QLatin1String(c.module));
        QCOMPARE(TFormBase::GetRevision(c.cls), QStringLiteral("$Revision:1.0$"));
    }
}

void TestScsPatternReports::variableSetsPerMember_data()
{
    // Each row pairs a class name with the variables its form registers. The lists are compared
    // with their order, and DatBeg and DatEnd must stay the first two because the test skips them
    // with mid(2).
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QStringList>("names");
    // The flights form has four pairs of route and flight fields. The variables count from 1 and
    // the form's arrays from 0, so EdRoute[0] becomes ROUTE1.
    const QStringList flights {"DatBeg", "DatEnd", "TypeOperation", "Mol", "ROUTE1", "ROUTE2", "ROUTE3", "ROUTE4",
        "NUM_FLIGHT1", "NUM_FLIGHT2", "NUM_FLIGHT3", "NUM_FLIGHT4"};
    // Common to the five forms of the total family. The text and the id of a register, cashier or
    // organisation travel as separate variables, for example Reestr and ReestrID.
    const QStringList total {"DatBeg", "DatEnd", "Mol", "Filter", "Reestr", "KodAvia", "Org", "OrgID", "MolID",
        "ReestrID", "ScsReportId"};
    // The four register forms share this list, which adds the operation and blank type filters and
    // the check box to the variables of the total family.
    const QStringList reestr {"DatBeg", "DatEnd", "TypeOperation", "Mol", "Filter", "Reestr", "KodAvia", "Org", "OrgID",
        "MolID", "ReestrID", "ScsReportId", "ShowEqualSums", "TypeBso"};
    QTest::newRow("flights") << "TFormRepScsTolvaneInt" << flights;
    QTest::newRow("total") << "TFormScsReportTotalInt" << total;
    // The extra variable of a financial or summary form is expected at the end, after the common
    // ones.
    QTest::newRow("financial") << "TFormScsReportFinInt" << (total + QStringList {"ShowEqualSums"});
    QTest::newRow("financial of the cashier") << "TFormScsReportFinKassirInt" << (total + QStringList {"ShowEqualSums"});
    QTest::newRow("summary") << "TFormScsReportSummaryInt" << (total + QStringList {"GroupByReestr"});
    QTest::newRow("summary of the inspector") << "TFormScsReportSummaryProvInt" << (total + QStringList {"GroupByReestr"});
    QTest::newRow("register") << "TFormReportScsReestrAudInt" << reestr;
    QTest::newRow("cashier register") << "TFormReportScsReestrKassirInt" << reestr;
    QTest::newRow("inspector report") << "TFormReportScsReestrProvInt" << reestr;
    QTest::newRow("TKP") << "TFormReportScsTKPInt" << reestr;
}

void TestScsPatternReports::variableSetsPerMember()
{
    QFETCH(QString, cls);
    QFETCH(QStringList, names);
    const QMetaObject *meta = LookupFormClass(cls);
    QVERIFY(meta);
    std::unique_ptr<QObject> made(meta->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString())));
    auto *form = qobject_cast<TFormBaseReportPatternInt *>(made.get());
    form->ReportCode = cls;
    // A script that does nothing but set an empty result is evaluated for its side effect: the
    // form hands its variables to the pattern, and they can be read afterwards. The other tests
    // use the same step each time they need the values of the current fields.
    form->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    QCOMPARE(form->Pattern()->VariableNames(), names);
    QCOMPARE(form->Pattern()->VariableType(QStringLiteral("DatBeg")), QStringLiteral("TDateTime"));
    // mid(2) leaves out the two dates. Of the remaining variables only the two check boxes are
    // boolean; ids such as OrgID and ScsReportId are strings too, which is why the other tests
    // expect "0" and "9701" as texts.
    for (const QString &name : names.mid(2)) {
        const QString type = form->Pattern()->VariableType(name);
        QCOMPARE(type, QString(name == QLatin1String("ShowEqualSums") || name == QLatin1String("GroupByReestr")
                                   ? QStringLiteral("boolean")
                                   : QStringLiteral("string")));
    }
    // both database kinds' scripts make their statement of these variables alone
    const QString stem = QStringLiteral("ScsPattern\\") + cls + u'\\' + cls;
    // The form has not been shown or filled yet, so each script has to produce a whole statement
    // from the initial values. The comparison is case-sensitive and expects lower-case keywords.
    for (const QString &path : QStringList {stem + QStringLiteral(".sqlib"), stem + QStringLiteral(".sqlora")}) {
        const QString sql = form->Pattern()->EvalScriptText(path, NamedText(path));
        QVERIFY2(sql.startsWith(QLatin1String("select ")) && sql.contains(QLatin1String(" from ")), qPrintable(path + sql));
    }
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    saveScreenshot(form, cls);
}

// --- the total family ------------------------------------------------------------------------------

void TestScsPatternReports::totalWithoutReportPassesTheTypedTexts()
{
    // Nothing is picked from a chooser here, so each id variable must stay "0" and the selection
    // has to work from the typed names alone.
    auto form = open<TFormScsReportTotalInt>(QStringLiteral("TFormScsReportTotalInt"));
    QVERIFY(form);
    // Typed key by key, so the date edit's own input handling is exercised and not just a setter.
    QTest::keyClicks(form->EdDatBeg, QStringLiteral("01.03.2024"));
    QTest::keyClicks(form->EdDatEnd, QStringLiteral("31.03.2024"));
    TypeScsText(form->EdOrg, QStringLiteral("АГЕНТСТВО"));
    TypeScsText(form->EdMol, QStringLiteral("Петров П.П."));
    form->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    TReportPattern *p = form->Pattern();
    QCOMPARE(p->VariableValue(QStringLiteral("ScsReportId")).toString(), QStringLiteral("0"));
    QCOMPARE(p->VariableValue(QStringLiteral("OrgID")).toString(), QStringLiteral("0"));
    QCOMPARE(p->VariableValue(QStringLiteral("Org")).toString(), QStringLiteral("АГЕНТСТВО"));
    QCOMPARE(p->VariableValue(QStringLiteral("Mol")).toString(), QStringLiteral("Петров П.П."));
    QCOMPARE(p->VariableValue(QStringLiteral("Filter")).toString(), QString());
    // The variable carries the date as a number, hence the comparison with the value of a
    // TDateTime.
    QCOMPARE(p->VariableValue(QStringLiteral("DatBeg")).toDouble(), day(2024, 3, 1).value);
    // Петров's sales of March: 2 (628 USD) and 4 (555 EUR)
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    // The rows come ordered by airline code. KOL_BSO is a count, printed as "1.00" by rowsOf.
    QCOMPARE(rowsOf(form->QueryModel(0), {"KOD_AVIA", "CURRENCY", "KOL_BSO", "PSUM_FARE", "PSUM_TAX", "PSUM_TOTAL"}),
        (QStringList {"555|EUR|1.00|300.00|45.60|345.60", "628|USD|1.00|200.00|35.25|235.25"}));
    // without the cashier: 628 USD over the sales 1-3
    form->SelectPage(TFormBaseReport::PageSettings, true);
    // Going back to the settings page and emptying the field has to reach the next query; a
    // cashier condition left over from the first run would keep the counts at 1.
    form->EdMol->clear();
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    // For 628 the fares give 100 + 200 + 50 = 350.00, the taxes 20.50 + 35.25 + 10 = 65.75 and the
    // totals 120.50 + 235.25 + 60 = 415.75. The refund is added like a sale, not subtracted. The
    // sale of 02.04 with its 999 stays outside the period.
    QCOMPARE(rowsOf(form->QueryModel(0), {"KOD_AVIA", "CURRENCY", "KOL_BSO", "PSUM_FARE", "PSUM_TAX", "PSUM_TOTAL"}),
        (QStringList {"555|EUR|1.00|300.00|45.60|345.60", "628|USD|3.00|350.00|65.75|415.75"}));
    // the template's period
    QVERIFY(form->SelectPage(TFormBaseReport::PageTemplate, true));
    // The engine knows the pattern's variables under the prefix PARAM_, so a template has to use
    // the prefixed names.
    QCOMPARE(form->Engine()->variables().value(QStringLiteral("PARAM_DatBeg")).toDate(), QDate(2024, 3, 1));
    QCOMPARE(form->Engine()->variables().value(QStringLiteral("PARAM_DatEnd")).toDate(), QDate(2024, 3, 31));
    // The dump is the text of the prepared report. Finding both dates in it shows that the period
    // is printed and not merely passed on.
    const QString dump = form->Preview()->report().dump();
    QVERIFY2(dump.contains(QStringLiteral("01.03.2024")) && dump.contains(QStringLiteral("31.03.2024")), qPrintable(dump));
}

void TestScsPatternReports::aChosenReportOverwritesThePeriodAirlineAndOrganisation()
{
    auto form = open<TFormScsReportTotalInt>(QStringLiteral("TFormScsReportTotalInt"));
    QVERIFY(form);
    // The ordinary background before the choice, as the baseline for the colour check further
    // down.
    QCOMPARE(form->EdKodAvia->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // A different airline is typed first, so the 628 expected below can only come from the chosen
    // report.
    TypeScsText(form->EdKodAvia, QStringLiteral("555"));
    // The values follow the order of the key fields checked below: id, airline, beginning, end and
    // organisation name. The times 08:00 and 18:30 are there to appear in the report's caption.
    nsi->answers.insert(10102, QVariantList {9701, QStringLiteral("628"), QDateTime(QDate(2024, 3, 1), QTime(8, 0)),
                              QDateTime(QDate(2024, 3, 31), QTime(18, 30)), QStringLiteral("АГЕНТСТВО")});
    form->EdReport->ChooseAction->trigger();
    QCOMPARE(nsi->calls.last().NodeNum, 10102);
    QCOMPARE(nsi->calls.last().KeyFields, QStringLiteral("id;kodAvia;datbegin;datend;orgname"));
    QCOMPARE(nsi->calls.last().ListType, 1);
    // The caption keeps the times of day. For the two date fields further down only the calendar
    // day is compared.
    QCOMPARE(form->EdReport->text(), QStringLiteral("Авиакомпания - 628; период с 01.03.2024 08:00:00 по 31.03.2024 18:30:00"));
    QCOMPARE(form->EdKodAvia->text(), QStringLiteral("628"));
    QCOMPARE(form->EdOrg->text(), QStringLiteral("АГЕНТСТВО"));
    QCOMPARE(form->EdDatBeg->Date().toDate(), QDate(2024, 3, 1));
    QCOMPARE(form->EdDatEnd->Date().toDate(), QDate(2024, 3, 31));
    // The fields filled from the report take on the information colour, which tells the user that
    // the report now decides their values.
    QCOMPARE(form->EdKodAvia->palette().color(QPalette::Base), GridInfoColor());
    QCOMPARE(form->EdOrg->palette().color(QPalette::Base), GridInfoColor());
    QCOMPARE(form->EdDatBeg->palette().color(QPalette::Base), GridInfoColor());
    // a later organisation or airline choice is ignored while the report is chosen
    nsi->answers.insert(6001, QVariantList {9970, QStringLiteral("АЭРОФЛОТ")});
    // The number of recorded calls must not grow, which proves that the choosers are not even
    // opened. Comparing the text alone would not tell that apart from an answer thrown away.
    const int before = int(nsi->calls.size());
    form->EdOrg->ChooseAction->trigger();
    form->EdKodAvia->ChooseAction->trigger();
    QCOMPARE(int(nsi->calls.size()), before);
    QCOMPARE(form->EdOrg->text(), QStringLiteral("АГЕНТСТВО"));
    form->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    // The report is passed by its id. OrgID remains "0" although the organisation field is filled,
    // because the report's answer brings only a name.
    QCOMPARE(form->Pattern()->VariableValue(QStringLiteral("ScsReportId")).toString(), QStringLiteral("9701"));
    QCOMPARE(form->Pattern()->VariableValue(QStringLiteral("OrgID")).toString(), QStringLiteral("0"));
    // the report's sales 1-3
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    // Sale 4 lies in the same period but belongs to no airline report, so the line of 555 has to
    // disappear.
    QCOMPARE(rowsOf(form->QueryModel(0), {"KOD_AVIA", "CURRENCY", "KOL_BSO", "PSUM_TOTAL"}),
        (QStringList {"628|USD|3.00|415.75"}));
    form->SelectPage(TFormBaseReport::PageSettings, true);
    saveScreenshot(form.get(), QStringLiteral("scs_report_total_int_chosen"));
}

void TestScsPatternReports::leavingTheSettingsPageRebuildsTheTotalFamilyOnly()
{
    struct TCase
    {
        // How many times the sales query must run on the second visit to the grid.
        const QMetaObject *cls;
        int runs;
    };
    // back to the grid with nothing changed: the total family runs its query again, the
    // register family shows the rows it has
    for (const TCase &c : {TCase {&TFormScsReportSummaryInt::staticMetaObject, 1},
             TCase {&TFormReportScsReestrAudInt::staticMetaObject, 0}}) {
        std::unique_ptr<QObject> made(c.cls->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString())));
        auto *form = qobject_cast<TFormBaseReportPatternInt *>(made.get());
        form->ReportCode = QLatin1String(c.cls->className());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The form is known only as the base class here, so its date edits are found by object
        // name.
        QTest::keyClicks(form->findChild<TReportDateEdit *>(QStringLiteral("EdDatBeg")), QStringLiteral("01.03.2024"));
        QTest::keyClicks(form->findChild<TReportDateEdit *>(QStringLiteral("EdDatEnd")), QStringLiteral("31.03.2024"));
        QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
        form->SelectPage(TFormBaseReport::PageSettings, true);
        // Counting begins after the first visit to the grid, so the query of that visit is not
        // included.
        int runs = 0;
        // Statements without the sales table under the alias s are ignored, so other queries made
        // on the way do not count. The monitor is declared after the counter it refers to and is
        // destroyed before it.
        TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
            if (text.contains(QStringLiteral("from scs_sale s")))
                ++runs;
        });
        QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
        // Both passes of the loop fail on the same source line, so the class name is the message
        // that tells them apart.
        QVERIFY2(runs == c.runs, c.cls->className());
    }
}

void TestScsPatternReports::clearingTheRegisterResetsOnlyInTheRegisterFamily()
{
    // The register's code arrives as the number 5.0, and the field must show it as "5". The same
    // answer serves both forms in this test.
    nsi->answers.insert(10005, QVariantList {9601, 5.0});
    auto reestr = open<TFormReportScsReestrAudInt>(QStringLiteral("TFormReportScsReestrAudInt"));
    QVERIFY(reestr);
    reestr->EdReestr->ChooseAction->trigger();
    QCOMPARE(nsi->calls.last().NodeNum, 10005);
    QCOMPARE(nsi->calls.last().KeyFields, QStringLiteral("id;kod"));
    QCOMPARE(reestr->EdReestr->text(), QStringLiteral("5"));
    reestr->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    QCOMPARE(reestr->Pattern()->VariableValue(QStringLiteral("ReestrID")).toString(), QStringLiteral("9601"));
    // The text is removed with a real key press in the focused field, as a user would do it,
    // because the reset of the id depends on how the field reacts to editing.
    reestr->EdReestr->setFocus();
    reestr->EdReestr->selectAll();
    QTest::keyClick(reestr->EdReestr, Qt::Key_Delete);
    reestr->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    // In the register family an emptied field drops the id as well, so the report is no longer
    // limited to register 9601.
    QCOMPARE(reestr->Pattern()->VariableValue(QStringLiteral("ReestrID")).toString(), QStringLiteral("0"));

    auto total = open<TFormScsReportTotalInt>(QStringLiteral("TFormScsReportTotalInt"));
    QVERIFY(total);
    total->EdReestr->ChooseAction->trigger();
    total->EdReestr->setFocus();
    total->EdReestr->selectAll();
    QTest::keyClick(total->EdReestr, Qt::Key_Delete);
    total->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    // In the total family the id of the chosen register survives the deletion: ReestrID is still
    // 9601 while the text variable Reestr is already empty. A change that shares the reset between
    // the families would break this line.
    QCOMPARE(total->Pattern()->VariableValue(QStringLiteral("ReestrID")).toString(), QStringLiteral("9601"));
    QCOMPARE(total->Pattern()->VariableValue(QStringLiteral("Reestr")).toString(), QString());
}

void TestScsPatternReports::aChosenFlightFillsItsRoute()
{
    auto form = open<TFormRepScsTolvaneInt>(QStringLiteral("TFormRepScsTolvaneInt"));
    QVERIFY(form);
    QCOMPARE(form->FrameMol->title(), QStringLiteral("МОЛы(Кассир)"));
    QCOMPARE(form->FrameTypeOperation->title(), QStringLiteral("Тип операции"));
    // An empty route still shows its input mask, three places on each side of the dash, so the
    // displayed text differs from the value.
    QCOMPARE(form->EdRoute[0]->displayText(), QStringLiteral("   -   "));
    QTest::keyClicks(form->EdDatBeg, QStringLiteral("01.03.2024"));
    QTest::keyClicks(form->EdDatEnd, QStringLiteral("31.03.2024"));
    // The chooser is asked for the flight number alone and answers with a single value, not a
    // list.
    nsi->answers.insert(6031, 1234);
    form->EdFlight[0]->ChooseAction->trigger();
    QCOMPARE(nsi->calls.last().KeyFields, QStringLiteral("num"));
    QCOMPARE(form->EdFlight[0]->text(), QStringLiteral("1234"));
    // The route is written with the destination first: flight 1234 goes from 9941 (MSQ) to 9943
    // (SVO) and fills in SVO-MSQ.
    QCOMPARE(form->EdRoute[0]->text(), QStringLiteral("SVO-MSQ"));
    form->Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    QCOMPARE(form->Pattern()->VariableValue(QStringLiteral("ROUTE1")).toString(), QStringLiteral("SVO-MSQ"));
    QCOMPARE(form->Pattern()->VariableValue(QStringLiteral("NUM_FLIGHT1")).toString(), QStringLiteral("1234"));
    // A route nobody filled must reach the query as an empty text and not as the bare dash of its
    // mask.
    QCOMPARE(form->Pattern()->VariableValue(QStringLiteral("ROUTE2")).toString(), QString());
    // the coupon of flight 1234 from MSQ to SVO only
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    // Sale 2 also has a coupon of flight 1234, but from FRA to MSQ, so the route excludes it. The
    // ticket and flight numbers are numeric columns and therefore end in ".00".
    QCOMPARE(rowsOf(form->QueryModel(0), {"NUM", "FLIGHT", "ROUTE", "PSUM_FARE"}),
        (QStringList {"1000000001.00|1234.00|SVO-MSQ|100.00"}));
    // the route emptied: both coupons of the flight; a cashier chosen: Петров's only
    form->SelectPage(TFormBaseReport::PageSettings, true);
    form->EdRoute[0]->clear();
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    // These are the coupons of sales 1 and 2; the coupon of sale 4 belongs to flight 555.
    QCOMPARE(form->QueryModel(0)->rowCount(), 2);
    form->SelectPage(TFormBaseReport::PageSettings, true);
    // The answer is the id of the cashier Петров. Inserting it into the frame adds a condition
    // beside the flight number, which is still filled in.
    nsi->answers.insert(6003, QVariantList {9512});
    form->FrameMol->pmInsertClick();
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(rowsOf(form->QueryModel(0), {"NUM", "ROUTE"}), (QStringList {"1000000002.00|MSQ-FRA"}));
    form->SelectPage(TFormBaseReport::PageSettings, true);
    saveScreenshot(form.get(), QStringLiteral("scs_rep_tolvane_int_flight"));
}

void TestScsPatternReports::aPeriodBeginningAfterItsEndKeepsTheSettingsPage()
{
    // One form from each family, the totals, the registers and the flights, so the check is tried
    // in all three.
    for (const QMetaObject *cls : {&TFormScsReportTotalInt::staticMetaObject, &TFormReportScsReestrAudInt::staticMetaObject,
             &TFormRepScsTolvaneInt::staticMetaObject}) {
        std::unique_ptr<QObject> made(cls->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString())));
        auto *form = qobject_cast<TFormBaseReportPatternInt *>(made.get());
        form->ReportCode = QLatin1String(cls->className());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *begin = form->findChild<TReportDateEdit *>(QStringLiteral("EdDatBeg"));
        auto *end = form->findChild<TReportDateEdit *>(QStringLiteral("EdDatEnd"));
        QTest::keyClicks(begin, QStringLiteral("20.03.2024"));
        QTest::keyClicks(end, QStringLiteral("10.03.2024"));
        // Stays empty when no message box appears, and then the comparison of the text below
        // fails.
        QString shown;
        // Has to be set up before the page is switched: the message box runs its own event loop
        // inside SelectPage, and the test would hang there until somebody closed it.
        answerModal([&shown](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                shown = box->text();
            modal->close();
        });
        // SelectPage reports the refusal through its result, and the form must still stand on the
        // settings page afterwards.
        QVERIFY(!form->SelectPage(TFormBaseReport::PageGrid, true));
        QCOMPARE(form->ActivePage(), int(TFormBaseReport::PageSettings));
        QCOMPARE(shown, QStringLiteral("Начальная дата должна быть меньше конечной"));
    }
}

void TestScsPatternReports::theCashierChooserModeAndTheKeptNode()
{
    {
        // The form lives in its own block, so it is closed and destroyed before a second one of
        // the same class is opened to read the kept node.
        auto form = open<TFormScsReportFinKassirInt>(QStringLiteral("TFormScsReportFinKassirInt"));
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("EdReportLabel"))->text(), QStringLiteral("Отчет кассира"));
        // without "По отчетам" the cashier reports in mode 3
        form->EdReport->ChooseAction->trigger();
        QCOMPARE(nsi->calls.last().NodeNum, 11004);
        // The mode tells the chooser what to list: 3 as long as no node is selected, and 4 with
        // the node's id as parameter once there is one.
        QCOMPARE(nsi->calls.last().ListType, 3);
        // "По отчетам": the node list of 1002 for 11004 in mode 2
        nsi->answers.insert(1002, QVariantList {env->testFolderId().raw / 10000, QStringLiteral("Отчеты кассиров")});
        // Field and node number are separate things here: the list of nodes is asked from 1002,
        // and its parameter 11004 names the chooser whose nodes are wanted.
        form->EdByReport->ChooseAction->trigger();
        QCOMPARE(nsi->calls.last().NodeNum, 1002);
        QCOMPARE(nsi->calls.last().KeyFields, QStringLiteral("id;Name"));
        QCOMPARE(nsi->calls.last().ListType, 2);
        QCOMPARE(nsi->calls.last().ListParam.toInt(), 11004);
        QCOMPARE(form->EdByReport->text(), QStringLiteral("Отчеты кассиров"));
        // The id answered as raw / 10000 must come back here as the textual form of the same
        // folder id, so the scaling in both directions is covered.
        form->EdReport->ChooseAction->trigger();
        QCOMPARE(nsi->calls.last().ListType, 4);
        QCOMPARE(nsi->calls.last().ListParam.toString(), IDToStr(env->testFolderId()));
        form->close();
    }
    // the node comes back with the form's settings
    auto again = open<TFormScsReportFinKassirInt>(QStringLiteral("TFormScsReportFinKassirInt"));
    QVERIFY(again);
    // The new form has not been touched, so the id can only come from what the first form left in
    // its settings.
    QCOMPARE(again->ByReportID, env->testFolderId());
    QVERIFY(!again->EdByReport->text().isEmpty());
    saveScreenshot(again.get(), QStringLiteral("scs_report_fin_kassir_int"));
    // the cashier register: the same modes, the inspector registers
    auto reestr = open<TFormReportScsReestrKassirInt>(QStringLiteral("TFormReportScsReestrKassirInt"));
    QVERIFY(reestr);
    // A node was kept by the financial form just before, yet this form starts in mode 3, so the
    // node belongs to the form that saved it.
    reestr->EdReport->ChooseAction->trigger();
    QCOMPARE(nsi->calls.last().NodeNum, 11004);
    QCOMPARE(nsi->calls.last().ListType, 3);
    // No answer is prepared for these choosers. Only the request counts: 10111 in place of the
    // 10005 that the register form above asks for.
    reestr->EdReestr->ChooseAction->trigger();
    QCOMPARE(nsi->calls.last().NodeNum, 10111);
    auto prov = open<TFormReportScsReestrProvInt>(QStringLiteral("TFormReportScsReestrProvInt"));
    prov->EdReport->ChooseAction->trigger();
    // The inspector's form picks from yet another list, 10110, and uses mode 1 like the airline
    // reports.
    QCOMPARE(nsi->calls.last().NodeNum, 10110);
    QCOMPARE(nsi->calls.last().ListType, 1);
}

void TestScsPatternReports::aTypedAirlineWithAQuoteIsBound()
{
    auto form = open<TFormReportScsReestrAudInt>(QStringLiteral("TFormReportScsReestrAudInt"));
    QVERIFY(form);
    QTest::keyClicks(form->EdDatBeg, QStringLiteral("01.03.2024"));
    QTest::keyClicks(form->EdDatEnd, QStringLiteral("31.03.2024"));
    // The quotes go through the three free-text fields: airline, organisation and register.
    QTest::keyClicks(form->EdKodAvia, QStringLiteral("6'8"));
    TypeScsText(form->EdOrg, QStringLiteral("O'Neil"));
    QTest::keyClicks(form->EdReestr, QStringLiteral("5' or 1=1"));
    QStringList statements;
    // Collects the text of each statement as it is sent, without the parameter values.
    TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        statements << text;
    });
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    const QString all = statements.join(u'\n');
    // The conditions must name the parameters, and none of the typed values may occur in any
    // statement text. A value pasted into the text would end at its quote and change the
    // statement.
    QVERIFY2(all.contains(QStringLiteral("s.kod_avia = :KodAvia")) && all.contains(QStringLiteral("o.name = :Org")),
        qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("6'8")) && !all.contains(QStringLiteral("O'Neil")) && !all.contains(QStringLiteral("1=1")),
        qPrintable(all));
    // No sale has the airline 6'8, so the bound values select nothing, and the statement still
    // runs without an error.
    QCOMPARE(form->QueryModel(0)->rowCount(), 0);
    // the airline 628 as typed: the sales 1-3
    form->SelectPage(TFormBaseReport::PageSettings, true);
    form->EdKodAvia->clear();
    // The same fields with ordinary values prove that the conditions do select. Sale 5 is of
    // airline 628 too, but lies in April and has no register.
    QTest::keyClicks(form->EdKodAvia, QStringLiteral("628"));
    form->EdOrg->clear();
    form->EdReestr->clear();
    QTest::keyClicks(form->EdReestr, QStringLiteral("5"));
    QVERIFY(form->SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form->QueryModel(0)->rowCount(), 3);
}

void TestScsPatternReports::filtersAndCheckBoxesSelectTheirLines()
{
    // the register: the refunds of March; the blank type 555; the unequal sums
    auto reestr = open<TFormReportScsReestrAudInt>(QStringLiteral("TFormReportScsReestrAudInt"));
    QVERIFY(reestr);
    QTest::keyClicks(reestr->EdDatBeg, QStringLiteral("01.03.2024"));
    QTest::keyClicks(reestr->EdDatEnd, QStringLiteral("31.03.2024"));
    // 9862 is the refund operation, and sale 3 is the only sale of March that has it.
    nsi->answers.insert(6030, QVariantList {9862});
    reestr->FrameTypeOperation->pmInsertClick();
    QVERIFY(reestr->SelectPage(TFormBaseReport::PageGrid, true));
    // REESTR is a text column and stays "5", while NUM_PZ is numeric and becomes "3.00".
    QCOMPARE(rowsOf(reestr->QueryModel(0), {"REESTR", "NUM_PZ", "OPERATION", "PSUM_TOTAL", "PSUM_PAY"}),
        (QStringList {"5|3.00|Возврат|60.00|60.00"}));
    reestr->SelectPage(TFormBaseReport::PageSettings, true);
    // pmDelClick works on the selected item, so the item is selected first. Otherwise the refund
    // filter would stay in force and, together with the blank type chosen next, leave no rows.
    reestr->FrameTypeOperation->Tree()->topLevelItem(0)->setSelected(true);
    reestr->FrameTypeOperation->pmDelClick();
    nsi->answers.insert(6025, QVariantList {9851});
    reestr->FrameTypeBso->pmInsertClick();
    QVERIFY(reestr->SelectPage(TFormBaseReport::PageGrid, true));
    // Only sale 4 has the blank type 9851; the sales of airline 628 are all of 9853.
    QCOMPARE(rowsOf(reestr->QueryModel(0), {"KOD_AVIA", "TYPE_BSO", "CURRENCY", "PSUM_TOTAL"}),
        (QStringList {"555|TKT|EUR|345.60"}));
    reestr->SelectPage(TFormBaseReport::PageSettings, true);
    reestr->FrameTypeBso->Tree()->topLevelItem(0)->setSelected(true);
    reestr->FrameTypeBso->pmDelClick();
    // The click lands 5 pixels from the left edge at half height, where the box itself is drawn.
    // The middle of a wide check box may be empty space that does not react.
    QTest::mouseClick(reestr->CbNotEqual, Qt::LeftButton, {}, QPoint(5, reestr->CbNotEqual->height() / 2));
    QVERIFY(reestr->SelectPage(TFormBaseReport::PageGrid, true));
    // Sale 2 was paid 200.00 of 235.25. The other March sales are paid in full (120.50, 60.00 and
    // 345.60) and must not appear.
    QCOMPARE(rowsOf(reestr->QueryModel(0), {"NUM", "PSUM_TOTAL", "PSUM_PAY"}),
        (QStringList {"1000000002.00|235.25|200.00"}));

    // financial: the unequal sale's difference 235.25 - 200.00 = 35.25
    auto fin = open<TFormScsReportFinInt>(QStringLiteral("TFormScsReportFinInt"));
    QTest::keyClicks(fin->EdDatBeg, QStringLiteral("01.03.2024"));
    QTest::keyClicks(fin->EdDatEnd, QStringLiteral("31.03.2024"));
    QVERIFY(fin->SelectPage(TFormBaseReport::PageGrid, true));
    // The sales 1-4 of March, before the check box narrows them to the unequal one.
    QCOMPARE(fin->QueryModel(0)->rowCount(), 4);
    fin->SelectPage(TFormBaseReport::PageSettings, true);
    QTest::mouseClick(fin->CbNotEqual, Qt::LeftButton, {}, QPoint(5, fin->CbNotEqual->height() / 2));
    QVERIFY(fin->SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(rowsOf(fin->QueryModel(0), {"NUM", "PSUM_TOTAL", "PSUM_PAY", "PSUM_DIFF"}),
        (QStringList {"1000000002.00|235.25|200.00|35.25"}));

    // summary: by operation and currency; grouped by register 5 the sales 1-3 stand apart from the
    // sale 4 of no register (first: no register sorts first)
    auto summary = open<TFormScsReportSummaryInt>(QStringLiteral("TFormScsReportSummaryInt"));
    QTest::keyClicks(summary->EdDatBeg, QStringLiteral("01.03.2024"));
    QTest::keyClicks(summary->EdDatEnd, QStringLiteral("31.03.2024"));
    const QStringList fields {"REESTR", "OPERATION", "CURRENCY", "KOL_BSO", "PSUM_FARE", "PSUM_TAX", "PSUM_TOTAL"};
    QVERIFY(summary->SelectPage(TFormBaseReport::PageGrid, true));
    // Without grouping the register column is empty. Sales 1 and 2 merge into one line: fares 100
    // + 200 = 300.00, taxes 20.50 + 35.25 = 55.75, totals 120.50 + 235.25 = 355.75. The order is
    // by operation, then by currency.
    QCOMPARE(rowsOf(summary->QueryModel(0), fields),
        (QStringList {"|Возврат|USD|1.00|50.00|10.00|60.00", "|Продажа|EUR|1.00|300.00|45.60|345.60",
            "|Продажа|USD|2.00|300.00|55.75|355.75"}));
    summary->SelectPage(TFormBaseReport::PageSettings, true);
    // The sums do not change with this box, since the three groups already agree with the
    // registers; what changes is the register column and, because it sorts first, the order of the
    // lines.
    QTest::mouseClick(summary->CbGroupByReestr, Qt::LeftButton, {}, QPoint(5, summary->CbGroupByReestr->height() / 2));
    QVERIFY(summary->SelectPage(TFormBaseReport::PageGrid, true));
    // Sale 4 moves to the front with its empty register, and the refund now follows it as the
    // first line of register 5.
    QCOMPARE(rowsOf(summary->QueryModel(0), fields),
        (QStringList {"|Продажа|EUR|1.00|300.00|45.60|345.60", "5|Возврат|USD|1.00|50.00|10.00|60.00",
            "5|Продажа|USD|2.00|300.00|55.75|355.75"}));
}

// --- through the engine --------------------------------------------------------------------------

void TestScsPatternReports::everyReportThroughTheEngine_data()
{
    // The caption and the value are searched for as plain texts, so they have to be written
    // exactly as the report prints them, including the two spaces in the inspector's summary.
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("caption");
    // a value of the rows that the preview, the PDF and the spreadsheet all show
    QTest::addColumn<QString>("value");
    // The values follow from the March rows: the route of sale 1, then 415.75 as the total of
    // sales 1-3, 35.25 as the amount still unpaid on sale 2, 355.75 as the total of sales 1 and 2,
    // and 235.25 as the total of sale 2.
    QTest::newRow("flights") << "TFormRepScsTolvaneInt" << "Отчет по рейсам" << "SVO-MSQ";
    QTest::newRow("total") << "TFormScsReportTotalInt" << "Итоговый отчет" << "415.75";
    QTest::newRow("financial") << "TFormScsReportFinInt" << "Финансовый отчет" << "35.25";
    QTest::newRow("financial of the cashier") << "TFormScsReportFinKassirInt" << "Финансовый отчет кассира" << "35.25";
    QTest::newRow("summary") << "TFormScsReportSummaryInt" << "Сводный отчет" << "355.75";
    QTest::newRow("summary of the inspector") << "TFormScsReportSummaryProvInt" << "Сводный отчет  проверяющего" << "355.75";
    QTest::newRow("register") << "TFormReportScsReestrAudInt" << "Реестр билетов" << "235.25";
    QTest::newRow("cashier register") << "TFormReportScsReestrKassirInt" << "Реестр билетов кассира" << "235.25";
    QTest::newRow("inspector report") << "TFormReportScsReestrProvInt" << "Отчет проверяющего" << "235.25";
    QTest::newRow("TKP") << "TFormReportScsTKPInt" << "Отчет ТКП" << "235.25";
}

void TestScsPatternReports::everyReportThroughTheEngine()
{
    QFETCH(QString, cls);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    const QMetaObject *meta = LookupFormClass(cls);
    std::unique_ptr<QObject> made(meta->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString())));
    auto *form = qobject_cast<TFormBaseReportPatternInt *>(made.get());
    form->ReportCode = cls;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QTest::keyClicks(form->findChild<TReportDateEdit *>(QStringLiteral("EdDatBeg")), QStringLiteral("01.03.2024"));
    QTest::keyClicks(form->findChild<TReportDateEdit *>(QStringLiteral("EdDatEnd")), QStringLiteral("31.03.2024"));
    // The template page is opened straight from the settings, without visiting the grid, so this
    // step has to run the query and prepare the report itself.
    QVERIFY(form->SelectPage(TFormBaseReport::PageTemplate, true));
    // A reference into the form's preview, valid only while the form lives. The preview and both
    // exports work on this one prepared report.
    const TRPreparedReport &report = form->Preview()->report();
    const QString dump = report.dump();
    QVERIFY2(dump.contains(caption) && dump.contains(value), qPrintable(dump));
    saveScreenshot(form, cls + QStringLiteral("_preview"));
    // The file is named after the class, so the rows of the table do not overwrite each other's
    // output.
    const QString pdf = out.filePath(cls + QStringLiteral(".pdf"));
    TRRenderer::exportPdf(report, pdf);
    const QString text = BsoPdfText(pdf);
    // Text read back from a PDF may lose repeated spaces, so the caption is accepted with its
    // spaces collapsed or as written. This matters only for the inspector's summary.
    QVERIFY2(text.contains(caption.simplified()) || text.contains(caption), qPrintable(text));
    QVERIFY2(text.contains(value), qPrintable(text));
    const QString xlsx = out.filePath(cls + QStringLiteral(".xlsx"));
    TRRenderer::exportXlsx(report, xlsx);
    const QString cells = xlsxText(xlsx);
    // A spreadsheet cell keeps its text unchanged, so here the caption must match with both
    // spaces.
    QVERIFY2(cells.contains(caption) && cells.contains(value), qPrintable(cells));
}

// Supplies main() with a QApplication, which the widgets need. Because the class with Q_OBJECT is
// declared in a .cpp file, the generated moc code has to be included after it.
QTEST_MAIN(TestScsPatternReports)
#include "tst_scs_pattern_reports.moc"

// The variables of report scripts and templates on Firebird: the document ids, the node, the
// flights of the browser page and the own organisation's parameters.
#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_pd_constants.h>
#include <reports/report_pattern.h>
#include <reports/report_variables.h>

#include <QVariantList>

namespace {

using zelmar::testing::DbTest;
using zelmar::testing::LoadNamedTextFolder;
using zelmar::testing::sourceDir;

// Checks, against a test database, which variables report scripts and templates get. These rows
// supply organisation 42 with its city, its country and two parameters, one of them closed; the
// quotes inside the texts are there to show that values pass through unchanged. The fixture adds
// the rows before the suite starts and sets the main session and the named SQL for each test.
// Script tests attach the variables through a callback of TReportPattern and compare the script's
// Result; the template test inspects the returned list directly.
const char *const VariablesDdl = R"(
INSERT INTO country (country_id, name, name_lat) VALUES (3, 'Беларусь', 'Belarus');
INSERT INTO city (city_id, name, name_lat, country_id) VALUES (7, 'Минск', 'Minsk', 3);
INSERT INTO org (org_id, name, country_id, city_id) VALUES (42, 'ООО "O''NEIL"', 3, 7);
INSERT INTO org_params (org_params_id, param, kod, name_rus, fl_close) VALUES (501, 'BankCode', 'BANK', 'Код банка', 0);
INSERT INTO org_params (org_params_id, param, kod, name_rus, fl_close) VALUES (502, 'Old', 'OLD', 'Старый', 1);
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (601, 501, 42, 'a''b "c"');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (602, 502, 42, 'closed');
)";

class ReportVariablesTest : public DbTest
{
protected:
    // The rows are put into extraDdl before the base set-up of the suite runs.
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList{QString::fromUtf8(VariablesDdl)};
        DbTest::SetUpTestSuite();
    }
    // The base set-up comes first, because the session handed to SetMainSession is the fixture's.
    void SetUp() override
    {
        DbTest::SetUp();
        RegisterRefbooksClasses();
        RegisterConstantsClasses();
        SetupNamedSQL();
        SetMainSession(session);
        SetBundleMode(true);
        ZelmarBin().Clear();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    }
    // Clears the shared state while the session still exists; the base tear-down comes last.
    void TearDown() override
    {
        ZelmarBin().Clear();
        SetMainSession(nullptr);
        TeardownNamedSQL();
        DbTest::TearDown();
    }
    // Runs a script under the variables of the context and answers its Result.
    QString run(const TReportVariableContext &context, const QString &text)
    {
        TReportPattern pattern;
        pattern.SetSession(session);
        // The callback holds the context by reference, which is enough because the pattern lives
        // only inside this call.
        pattern.OnAddScriptVariables = [&context](TReportPattern &p) { AddReportScriptVariables(p, context); };
        return pattern.EvalScriptText(QStringLiteral("test.sqlib"), text);
    }
};

TEST_F(ReportVariablesTest, DocumentIdsOnlyWithAReportCode)
{
    const QString text = QStringLiteral("Result = DocID + '|' + MultiSelect;");
    TReportVariableContext context;
    context.Session = session;
    context.HasCode = true;
    // A list of two ids is joined to "5, 7" and makes MultiSelect true; the single value 5 below
    // makes it false.
    context.DocIds = QVariantList{5, 7};
    EXPECT_EQ(run(context, text), QStringLiteral("5, 7|true"));
    context.DocIds = 5;
    EXPECT_EQ(run(context, text), QStringLiteral("5|false"));

    TpdTree node(session);
    node.SetFilterName(QStringLiteral("SALES"));
    // A fresh context drops the code and the ids of the first half, so only the node is left to
    // supply values.
    context = TReportVariableContext();
    context.Session = session;
    context.Node = &node;
    EXPECT_EQ(run(context, QStringLiteral("Result = TreeFilter + '|' + IsTreeAdmin + '|' + FilterName;")),
              QStringLiteral("SALES|false|"));
    // Without HasCode the script's document variables are missing, so the same text now fails
    // instead of giving blanks.
    EXPECT_THROW(run(context, text), EFWError);
}

TEST_F(ReportVariablesTest, FlightsFillTheirNumberedVariables)
{
    TReportPattern pattern;
    const QByteArray xml = "<flights><flight><date>01.03.2024</date><number>B2 731</number></flight>"
                           "<flight><date>02.03.2024</date><number>B2 735</number></flight></flights>";
    pattern.OnAddWebVariables = [&xml](TReportPattern &p) { AddFlightVariables(p, xml); };
    // Two flights fill numbers 1 and 2. The variables up to number 30 exist all the same and are
    // empty, hence the four bars at the end; date31 is not defined and throws.
    EXPECT_EQ(pattern.EvalScriptText(QString(), QStringLiteral(
                  "Result = [date1, number1, date2, number2, date3, number3, date30, number30].join('|');")),
              QStringLiteral("01.03.2024|B2 731|02.03.2024|B2 735||||"));
    EXPECT_THROW(pattern.EvalScriptText(QString(), QStringLiteral("Result = date31;")), EFWError);

    // Text that cannot be read as XML still defines the variables, all of them empty.
    pattern.OnAddWebVariables = [](TReportPattern &p) { AddFlightVariables(p, "not xml <"); };
    EXPECT_EQ(pattern.EvalScriptText(QString(), QStringLiteral("Result = date1 + number30;")), QString());
}

TEST_F(ReportVariablesTest, TemplateVariablesAreTypedAndInOrder)
{
    TpdOrg own(session);
    own.Load(TObjectID::fromInt(42));
    SetCurrentOrg(session, &own);
    TpdTree node(session);
    node.SetFilterName(QStringLiteral("F'1"));
    TReportVariableContext context;
    context.Session = session;
    context.Node = &node;
    context.FilterName = QStringLiteral("It's");
    context.DateBegin = TDateTime::fromDate(QDate(2024, 3, 1));
    const TReportVariableList list = ReportTemplateVariables(context);
    QStringList names;
    QVariantMap values;
    // The names keep the order of the list, the map serves the lookups by name.
    for (const auto &[name, value] : list) {
        names << name;
        values.insert(name, value);
    }
    EXPECT_EQ(names.first(), QStringLiteral(" Zelmar"));
    const qsizetype params = names.indexOf(QStringLiteral(" CurrentOrg Params"));
    // Also fails when the heading is missing, since indexOf then gives -1; the mid() below would
    // otherwise start at the first name.
    ASSERT_GT(params, names.indexOf(QStringLiteral("FilterName")));
    // The closed parameter OLD must not appear, although it has a value for this organisation.
    EXPECT_EQ(names.mid(params + 1),
              (QStringList{QStringLiteral("BANK"), QStringLiteral("CityName"), QStringLiteral("CityNameLat"),
                           QStringLiteral("CountryName"), QStringLiteral("CountryNameLat")}));
    // Texts stay as they are: no quotes are added, and a quote inside changes nothing.
    EXPECT_EQ(values.value(QStringLiteral("BANK")), QVariant(QStringLiteral("a'b \"c\"")));
    EXPECT_EQ(values.value(QStringLiteral("FilterName")), QVariant(QStringLiteral("It's")));
    EXPECT_EQ(values.value(QStringLiteral("TreeFilter")), QVariant(QStringLiteral("F'1")));
    EXPECT_EQ(values.value(QStringLiteral("DatFrom")), QVariant(QStringLiteral("01.03.2024")));
    // DateEnd was never set, so the zero date of TDateTime comes out.
    EXPECT_EQ(values.value(QStringLiteral("DatTo")), QVariant(QStringLiteral("30.12.1899")));
    EXPECT_EQ(values.value(QStringLiteral("CityName")), QVariant(QStringLiteral("Минск")));
    EXPECT_EQ(values.value(QStringLiteral("CountryNameLat")), QVariant(QStringLiteral("Belarus")));

    // Without a node there is no TreeFilter.
    context.Node = nullptr;
    for (const auto &[name, value] : ReportTemplateVariables(context))
        EXPECT_NE(name, QStringLiteral("TreeFilter"));
}

} // namespace

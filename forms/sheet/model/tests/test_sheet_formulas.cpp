// Tests of the workbook's formulas: references, operators, functions, errors and the bounds.
#include <forms/sheet/model/sheet_workbook.h>
#include <core/base/fw_types.h>
#include <testing/zelmar_test.h>

#include <ostream>

namespace {

// One row of the table below. The type of the expected value also decides how the result is
// compared.
struct FormulaCase
{
    const char *formula;
    QVariant expected; // a double, a bool, or a text (errors are texts)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormulaCase. Without it a failing case would be shown as raw bytes instead of its formula.
void PrintTo(const FormulaCase &c, std::ostream *os)
{
    *os << c.formula;
}

// C5 = 120, D5 = 30, C6 = 80, C7 = 10, C8 = "x" (a text), B2 = TRUE.
void fillSample(TSheetWorkbook &book)
{
    book.SetCellText(2, 4, QStringLiteral("120"));
    book.SetCellText(3, 4, QStringLiteral("30"));
    book.SetCellText(2, 5, QStringLiteral("80"));
    book.SetCellText(2, 6, QStringLiteral("10"));
    book.SetCellText(2, 7, QStringLiteral("x"));
    // Stored as a boolean, not a text, which the OR, NOT and IF cases that read B2 depend on.
    book.SetCellText(1, 1, QStringLiteral("TRUE"));
}

class SheetFormulas : public ::testing::TestWithParam<FormulaCase>
{ };

TEST_P(SheetFormulas, EvaluateToTheirValue)
{
    TSheetWorkbook book;
    fillSample(book);
    // A21 lies outside every range in the table, so no case refers to its own cell. The formulas
    // are UTF-8 because one of them holds Cyrillic text.
    book.SetCellText(0, 20, QString::fromUtf8(GetParam().formula));
    const QVariant value = book.Value(0, 20);
    const QVariant expected = GetParam().expected;
    if (expected.typeId() == QMetaType::Double) {
        ASSERT_EQ(value.typeId(), QMetaType::Double) << value.toString().toStdString();
        EXPECT_DOUBLE_EQ(value.toDouble(), expected.toDouble());
    } else {
        EXPECT_EQ(value, expected);
    }
}

// Some cases work as pairs. A text is skipped inside a SUM range but gives #VALUE! in C8*2. An
// empty cell counts as 0 in Z99+1, while the average of an empty range divides by no values and
// gives #DIV/0!. Precedence shows in 2+3*4^2: 16, then 48, then 50. These run as
// Table/SheetFormulas, apart from the plain SheetFormulas tests further down.
INSTANTIATE_TEST_SUITE_P(Table, SheetFormulas,
    ::testing::Values(
        FormulaCase{"=C5+D5", 150.0},
        FormulaCase{"=SUM(C5:C7)", 210.0},        // 120 + 80 + 10; the text C8 is outside
        FormulaCase{"=SUM(C5:C8)", 210.0},        // a text in a range is skipped
        FormulaCase{"=AVERAGE(R5C3:R7C3)", 70.0}, // (120 + 80 + 10) / 3
        FormulaCase{"=COUNT(C5:C8)", 3.0},
        FormulaCase{"=MAX(C5:C7,200)", 200.0},
        FormulaCase{"=MIN(C5:C7)", 10.0},
        FormulaCase{"=SUM(C5,D5,C6,C7,1)", 241.0}, // five arguments
        FormulaCase{"=IF(C5>100,C5*0.9,FALSE)", 108.0},
        FormulaCase{"=IF(C6>100,C6*0.9,FALSE)", false},
        FormulaCase{"=\"a\"&\"b\"", QStringLiteral("ab")},
        FormulaCase{"=\"Цена \"&C7", QStringLiteral("Цена 10")},
        FormulaCase{"=2^10", 1024.0},
        FormulaCase{"=2+3*4^2", 50.0},
        FormulaCase{"=(C5-D5)/3", 30.0},
        FormulaCase{"=C5>=120", true},
        FormulaCase{"=C5<>120", false},
        FormulaCase{"=AND(C5>100,D5<50)", true},
        FormulaCase{"=AND(C5>100,D5>50)", false},
        FormulaCase{"=OR(C5<100,D5>50,B2)", true},
        FormulaCase{"=NOT(B2)", false},
        FormulaCase{"=TRUE", true},
        FormulaCase{"=IF(B2,1,2)", 1.0},
        FormulaCase{"=1/0", QStringLiteral("#DIV/0!")},
        FormulaCase{"=AVERAGE(Z90:Z99)", QStringLiteral("#DIV/0!")},
        FormulaCase{"=X(1)", QStringLiteral("#NAME?")},
        FormulaCase{"=FOO+1", QStringLiteral("#NAME?")},
        FormulaCase{"=C8*2", QStringLiteral("#VALUE!")},
        FormulaCase{"=C5:C7+1", QStringLiteral("#VALUE!")},
        FormulaCase{"=1+", QStringLiteral("#VALUE!")},
        FormulaCase{"=1/0+C5", QStringLiteral("#DIV/0!")},
        FormulaCase{"=Z99+1", 1.0}));

TEST(SheetFormulaErrors, AnErrorCellPassesItsErrorOn)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("=1/0"));
    book.SetCellText(0, 1, QStringLiteral("=A1+1"));
    // Here the error arrives through a range. SUM skips texts, but must not skip an error,
    // although its value is held as a text too.
    book.SetCellText(0, 2, QStringLiteral("=SUM(A1:A2)"));
    EXPECT_EQ(book.Value(0, 1), QVariant(QStringLiteral("#DIV/0!")));
    EXPECT_EQ(book.Value(0, 2), QVariant(QStringLiteral("#DIV/0!")));
    EXPECT_EQ(book.Cell(0, 1).kind, TSheetValueKind::Error);
}

TEST(SheetFormulaErrors, CircularReferencesGiveRefAndEnd)
{
    TSheetWorkbook book;
    // The shortest ring: a cell that reads itself.
    book.SetCellText(0, 0, QStringLiteral("=A1+1"));
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("#REF!"));
    // a longer ring, and a cell that reads the ring
    book.SetCellText(1, 0, QStringLiteral("=B2"));
    book.SetCellText(1, 1, QStringLiteral("=B3*2"));
    // Closes the ring through a range: B1 reads B2, B2 reads B3, and B3 sums B1:B2.
    book.SetCellText(1, 2, QStringLiteral("=SUM(B1:B2)"));
    book.SetCellText(2, 0, QStringLiteral("=B1+1"));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(book.Text(1, r), QStringLiteral("#REF!")) << r;
    // C1 is no part of the ring, it only reads B1, and still shows the error.
    EXPECT_EQ(book.Text(2, 0), QStringLiteral("#REF!"));
    // breaking the ring mends every cell of it
    book.SetCellText(1, 2, QStringLiteral("5"));
    // With B3 at 5, B2 is 5*2 = 10, B1 repeats it and C1 adds 1. No cell may keep its earlier
    // #REF!.
    EXPECT_EQ(book.Value(1, 0), QVariant(10.0));
    EXPECT_EQ(book.Value(2, 0), QVariant(11.0));
}

// A chain of references far deeper than one evaluation may nest is computed without running
// out of stack, and a ring that long is still found.
TEST(SheetFormulaErrors, LongChainsAndLongRingsEnd)
{
    TSheetWorkbook book;
    book.BeginUpdate();
    // Without this each of the 5000 writes would recalculate the chain built so far.
    book.SetAutoCalc(false);
    constexpr int n = 5000;
    book.SetCellText(0, 0, QStringLiteral("1"));
    // Row index r is A(r+1) in a formula, so "=A<r>+1" reads the cell just above. A1 is 1, A2 is
    // 2, and A5000 is 5000.
    for (int r = 1; r < n; ++r)
        book.SetCellText(0, r, QStringLiteral("=A%1+1").arg(r));
    // Turning calculation back on must bring the cells up to date by itself, as Recalculate is not
    // called before the check.
    book.SetAutoCalc(true);
    EXPECT_EQ(book.Value(0, n - 1), QVariant(double(n)));
    // Points A1 at A5000 and so closes the whole chain into one ring. The first, middle and last
    // cells are checked, so the error has to reach all along it.
    book.SetCellText(0, 0, QStringLiteral("=A%1").arg(n));
    EXPECT_EQ(book.Text(0, n - 1), QStringLiteral("#REF!"));
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("#REF!"));
    EXPECT_EQ(book.Text(0, n / 2), QStringLiteral("#REF!"));
    book.EndUpdate();
}

TEST(SheetFormulaLimits, LongOrDeepFormulasGiveValueError)
{
    TSheetWorkbook book;
    QString deep = QStringLiteral("=");
    for (int i = 0; i < 64; ++i)
        deep += u'(';
    deep += u'1';
    for (int i = 0; i < 64; ++i)
        deep += u')';
    book.SetCellText(0, 0, deep);
    EXPECT_EQ(book.Value(0, 0), QVariant(1.0)); // 64 deep is allowed
    // mid(1) drops the "=", so the old formula is wrapped in one more pair of brackets, 65 in all
    // and one past kFormulaMaxNesting.
    book.SetCellText(0, 0, QStringLiteral("=(") + deep.mid(1) + u')');
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("#VALUE!"));
    QString nested = QStringLiteral("1");
    // Nested function calls count towards the same limit as plain brackets, and 65 of them are one
    // too many.
    for (int i = 0; i < 65; ++i)
        nested = QStringLiteral("SUM(") + nested + u')';
    book.SetCellText(0, 1, u'=' + nested);
    EXPECT_EQ(book.Text(0, 1), QStringLiteral("#VALUE!"));
    // 4095 times "+1" is 8190 characters, and "10" in front makes 8192, the most allowed, with the
    // "=" not counted. The value is 10 + 4095 = 4105.
    const QString ones = QStringLiteral("+1").repeated(4095);
    book.SetCellText(0, 2, QStringLiteral("=10") + ones); // 8,192 characters after "="
    EXPECT_EQ(book.Value(0, 2), QVariant(4105.0));
    book.SetCellText(0, 2, QStringLiteral("=100") + ones); // one more
    EXPECT_EQ(book.Text(0, 2), QStringLiteral("#VALUE!"));
}

// A whole-sheet range is walked over the filled cells only.
TEST(SheetFormulaLimits, RangesWalkOnlyTheUsedArea)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("2"));
    book.SetCellText(5, 900000, QStringLiteral("3"));
    book.SetCellText(1, 0, QStringLiteral("=SUM(A1:XFD1048576)"));
    EXPECT_EQ(book.Text(1, 0), QStringLiteral("#REF!")); // it holds itself
    // The two ranges leave out column B, where the formula stands, so it no longer reads itself.
    book.SetCellText(1, 0, QStringLiteral("=SUM(A1:A1048576)+COUNT(C1:XFD1048576)"));
    EXPECT_EQ(book.Value(1, 0), QVariant(3.0)); // 2, and one number in C:XFD
    // the used area follows the cells that go and come
    book.SetCellText(5, 900000, QString());
    EXPECT_EQ(book.Value(1, 0), QVariant(2.0));
    // A1 and B1 are all that is left, two columns by one row. The area reaching to row 900001 must
    // not be remembered after the cell is emptied.
    EXPECT_EQ(book.UsedArea(0), QRect(0, 0, 2, 1));
    book.SetCellText(6, 999999, QStringLiteral("5"));
    EXPECT_EQ(book.Value(1, 0), QVariant(3.0));
    // Built from two corners, both inside the rectangle: seven columns and 1000000 rows, ending at
    // G1000000.
    EXPECT_EQ(book.UsedArea(0), QRect(QPoint(0, 0), QPoint(6, 999999)));
}

TEST(SheetFormulas, ReferencesToOtherSheets)
{
    TSheetWorkbook book;
    book.SetSheetCount(2);
    // The overload with four arguments takes the sheet first: this is A1 of the second sheet,
    // whose generated name the next formula uses.
    book.SetCellText(1, 0, 0, QStringLiteral("7"));
    book.SetCellText(0, 0, QStringLiteral("=Лист2!A1*2"));
    EXPECT_EQ(book.Value(0, 0), QVariant(14.0));
    // A sheet that does not exist is a broken reference, so #REF! is expected and not the #NAME?
    // of an unknown function.
    book.SetCellText(0, 1, QStringLiteral("=Нет!A1"));
    EXPECT_EQ(book.Text(0, 1), QStringLiteral("#REF!"));
}

TEST(SheetFormulas, ManualCalculationWaitsForRecalculate)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("1"));
    book.SetCellText(0, 1, QStringLiteral("=A1*10"));
    book.SetAutoCalc(false);
    book.SetCellText(0, 0, QStringLiteral("2"));
    // The 10 was calculated while automatic calculation was on. The new A1 must not reach it until
    // Recalculate, which then gives 2*10 = 20.
    EXPECT_EQ(book.Value(0, 1), QVariant(10.0));
    book.Recalculate();
    EXPECT_EQ(book.Value(0, 1), QVariant(20.0));
}

TEST(SheetFormulas, NumberFormatsShapeTheText)
{
    TSheetWorkbook book;
    book.SetCellText(0, 0, QStringLiteral("=10/4"));
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("2.5"));
    book.SetNumberFormat(0, 0, 2);
    EXPECT_EQ(book.Text(0, 0), QStringLiteral("2.50"));
    book.SetCellText(0, 1, QStringLiteral("45458")); // 15.06.2024
    book.SetNumberFormat(0, 1, TSheetNumberFormat{0, QStringLiteral("dd.mm.yyyy")});
    // The format alone turns the number already in the cell into a date.
    EXPECT_EQ(book.Cell(0, 1).kind, TSheetValueKind::Date);
    EXPECT_EQ(book.Text(0, 1), QStringLiteral("15.06.2024"));
    EXPECT_EQ(book.Value(0, 1).value<TDateTime>().toDate(), QDate(2024, 6, 15));
    // This cell has no date format beforehand, so the typed text itself must be recognised as a
    // date.
    book.SetCellText(0, 2, QStringLiteral("01.06.2024"));
    EXPECT_EQ(book.Cell(0, 2).kind, TSheetValueKind::Date);
    book.SetCellText(0, 3, QStringLiteral("=A2-A3"));
    // Dates take part in arithmetic as day numbers: 45458 - 45444 = 14, a plain number of days.
    EXPECT_EQ(book.Value(0, 3), QVariant(14.0));
}

} // namespace

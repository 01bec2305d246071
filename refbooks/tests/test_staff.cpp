// Posts, sub-divisions, persons, employees, MOLs and non-working periods on Firebird.
#include "org_fixture.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_pick_object.h>

#include <QDate>
#include <memory>

using zelmar::testing::OrgTest;

namespace {

// The arguments come as day, month, year, the reverse of QDate: day(31, 12, 2023) is the last day
// of 2023.
TDateTime day(int d, int m, int y)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

// The short name takes initials, the long one the whole parts. Separators of the long name stay
// when a part is empty: with a surname only it ends in two blanks, with a first name added in one.
// Code that compares these names must allow for the trailing blanks.
TEST_F(OrgTest, StaffPersonNamesAreBuiltFromTheParts)
{
    struct Case
    {
        const char *surname, *first, *second, *name, *nameTo;
    };
    const Case cases[] = {
        {"Иванов", "Иван", "Петрович", "Иванов И.П.", "Иванов Иван Петрович"},
        {"Иванов", "Иван", "", "Иванов И.", "Иванов Иван "},
        {"Иванов", "", "", "Иванов ", "Иванов  "},
    };
    for (const Case &c : cases) {
        TpdPeople p(session);
        p.SetSurname(QString::fromUtf8(c.surname));
        p.SetFirstName(QString::fromUtf8(c.first));
        p.SetSecondName(QString::fromUtf8(c.second));
        EXPECT_EQ(p.Name(), QString::fromUtf8(c.name)) << c.first << c.second;
        EXPECT_EQ(p.NameTo(), QString::fromUtf8(c.nameTo)) << c.first << c.second;
    }
    // A hand-written full name stays until a part changes; a loaded person keeps its names.
    TpdPeople p(session);
    p.SetSurname(QStringLiteral("Петров"));
    // Setting the surname has filled both names; this replaces the long one only, so the short one
    // is still "Петров ".
    p.SetNameTo(QStringLiteral("Петрова Петра"));
    EXPECT_EQ(p.Name(), QStringLiteral("Петров "));
    p.SetName(QStringLiteral("П-в"));
    // No part is set after the two hand-written names, so both are stored as written.
    p.Save();
    TpdPeople loaded(session);
    // Loading fills the surname too, but must not rebuild the names as the setter does, or "П-в"
    // would turn back into "Петров ".
    loaded.Load(p.GetID());
    EXPECT_EQ(loaded.Name(), QStringLiteral("П-в"));
    EXPECT_EQ(loaded.NameTo(), QStringLiteral("Петрова Петра"));
    // The sex was not set, so this is the default for a new person. A number without a name, such
    // as 3, gives an empty text and no error.
    EXPECT_EQ(loaded.GetSexName(), QStringLiteral("Муж."));
    loaded.SetSex(3);
    EXPECT_EQ(loaded.GetSexName(), QString());
}

TEST_F(OrgTest, StaffTabNumberIsTheCodeAndEndsTheDisplayText)
{
    TpdPeople p(session);
    p.SetSurname(QStringLiteral("Иванов"));
    p.SetFirstName(QStringLiteral("Иван"));
    p.SetSecondName(QStringLiteral("Петрович"));
    p.Save();
    TpdEmployes e(session);
    e.SetTabNum(QStringLiteral("15"));
    EXPECT_EQ(e.Kod(), QStringLiteral("15"));
    QString text;
    e.GetDisplayText(text);
    // Without a person the name part is empty, but the blank after it stays.
    EXPECT_EQ(text, QStringLiteral(" таб. номер 15"));
    // The identifier alone is enough for the name to appear, which is why the person is saved
    // before.
    e.SetPeopleID(p.GetID());
    e.GetDisplayText(text);
    EXPECT_EQ(text, QStringLiteral("Иванов И.П. таб. номер 15"));
    e.Save();
    TpdEmployes loaded(session);
    loaded.Load(e.GetID());
    EXPECT_EQ(loaded.Kod(), QStringLiteral("15"));
    EXPECT_EQ(loaded.GetName(), QStringLiteral("Иванов И.П."));
    // An employee without a sub-division gives an empty name and a null identifier instead of an
    // error.
    EXPECT_EQ(loaded.GetPdrName(), QString());
    EXPECT_TRUE(loaded.GetPdrID().isNull());
}

TEST_F(OrgTest, StaffWorkPeriodDecidesWhoIsFoundByKey)
{
    TpdEmployes gone(session);
    gone.SetTabNum(QStringLiteral("7"));
    gone.SetDatIn(day(1, 1, 2020));
    gone.SetDatOut(day(31, 12, 2023));
    gone.Save();
    // This one has no dates of work at all and so counts as working in any period.
    TpdEmployes open(session);
    open.SetTabNum(QStringLiteral("8"));
    open.Save();

    // The period starts on the day after number 7 left, so the key does not find him, while number
    // 8 is found.
    SetDateWPeriod(session, day(1, 1, 2024), day(31, 1, 2024));
    TpdEmployes e(session);
    EXPECT_FALSE(e.LoadByKodValue(QStringLiteral("7")));
    EXPECT_TRUE(e.LoadByKodValue(QStringLiteral("8")));
    // The last argument false switches the period check off. The class passed first decides what
    // is created: the result is a TpdMol, though the pointer is of the base type.
    std::unique_ptr<TpdEmployes> anyTime(
        TpdEmployes::CreateByTabNum(&TpdMol::staticMetaObject, session, QStringLiteral("7"), false));
    EXPECT_EQ(anyTime->GetID(), gone.GetID());
    EXPECT_NE(qobject_cast<TpdMol *>(anyTime.get()), nullptr);

    // The period now starts in June 2023 and overlaps the last months of number 7. Being employed
    // for part of it is enough.
    SetDateWPeriod(session, day(1, 6, 2023), day(31, 1, 2024));
    TpdEmployes inside(session);
    EXPECT_TRUE(inside.LoadByKodValue(QStringLiteral("7")));

    // With NoDate at both ends there is no period to check, and those who left are found again.
    SetDateWPeriod(session, TDateTime(NoDate), TDateTime(NoDate));
    TpdEmployes unset(session);
    EXPECT_TRUE(unset.LoadByKodValue(QStringLiteral("7")));
    // A saved employee does not count as a duplicate of himself. The unsaved twin with the same
    // number does find the stored row.
    EXPECT_TRUE(open.TabNumExists() == false);
    TpdEmployes twin(session);
    twin.SetTabNum(QStringLiteral("8"));
    EXPECT_TRUE(twin.TabNumExists());
}

TEST_F(OrgTest, StaffMolListsTakeEveryRowWithIsMolSet)
{
    TpdPdr pdr(session);
    pdr.SetName(QStringLiteral("Касса"));
    pdr.SetNum(1);
    pdr.Save();
    TpdPost post(session);
    post.SetName(QStringLiteral("Кассир"));
    post.Save();
    TpdEmployes none(session); // index 0 "Нет" stored: a MOL
    none.SetTabNum(QStringLiteral("1"));
    none.SetPdrID(pdr.GetID());
    none.SetPostID(post.GetID());
    none.Save();
    TpdEmployes full(session);
    full.SetTabNum(QStringLiteral("2"));
    full.GetIsMol()->SetValueIndex(1);
    full.Save();
    TpdEmployes never(session);
    never.SetTabNum(QStringLiteral("3"));
    never.Save();
    // Saving stores index 0 even when nothing was chosen, so the null has to be written by SQL.
    exec(QStringLiteral("update employes set is_mol = null where id = %1").arg(IDToStr(never.GetID())));

    std::unique_ptr<TpdMolList> mols(TpdMolList::CreateMols(session, nullptr));
    // Rows with index 0 and 1 both count, and only the null is left out: 2 of 3. The test is
    // whether the column is set, not its value.
    EXPECT_EQ(mols->Count(), 2);
    EXPECT_NE(mols->Current(), nullptr);
    // A null sub-division here means no filter, so both rows come back.
    std::unique_ptr<TpdMolList> all(TpdMolList::CreateByPdr(session, TObjectID()));
    EXPECT_EQ(all->Count(), 2);
    std::unique_ptr<TpdMolList> ofPdr(TpdMolList::CreateByPdr(session, pdr.GetID()));
    ASSERT_EQ(ofPdr->Count(), 1);
    EXPECT_EQ(ofPdr->GetItemAt(0)->GetPostName(), QStringLiteral("Кассир"));
    EXPECT_EQ(ofPdr->GetItemAt(0)->GetPdrName(), QStringLiteral("Касса"));
    std::unique_ptr<TpdMolList> pdrPost(TpdMolList::CreateByPdrPost(session, pdr.GetID(), post.GetID()));
    EXPECT_EQ(pdrPost->Count(), 1);
    // In this list a null sub-division does not mean "any": the result is empty although a row
    // with this post exists.
    std::unique_ptr<TpdMolList> noPdr(TpdMolList::CreateByPdrPost(session, TObjectID(), post.GetID()));
    EXPECT_EQ(noPdr->Count(), 0);
    std::unique_ptr<TpdEmployesList> employees(TpdEmployesList::CreateAllEmployes(session, nullptr));
    EXPECT_EQ(employees->Count(), 3);

    // The employer is linked through employes_salary and not through a field of the employee. Only
    // one of the three has such a row, so the list holds just that one.
    exec(QStringLiteral("insert into org (org_id, name) values (5, 'НАНИМАТЕЛЬ')"));
    exec(QStringLiteral("insert into employes_salary (employes_salary_id, employes_id, org_id) values (1, %1, 5)")
             .arg(IDToStr(full.GetID())));
    std::unique_ptr<TpdEmployesList> salary(TpdEmployesList::CreateBySalaryOrg(session, TObjectID::fromInt(5)));
    ASSERT_EQ(salary->Count(), 1);
    EXPECT_EQ(salary->GetItemAt(0)->GetID(), full.GetID());
}

TEST_F(OrgTest, StaffSubDivisionNumbersAndNames)
{
    TpdPdr a(session);
    a.SetName(QStringLiteral("Касса"));
    a.SetNum(4);
    a.Save();
    TpdPdr b(session);
    b.SetName(QStringLiteral("Склад"));
    b.SetNum(4);
    try {
        // b is not saved yet, and its number 4 is already taken by a. The check compares with the
        // stored rows and raises the error before a save.
        b.CheckNumUnique();
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Запись не уникальна."));
    }
    // The own row is left out of the comparison, otherwise a saved sub-division could never pass
    // the check.
    EXPECT_NO_THROW(a.CheckNumUnique());
    TpdPdr byNum(session);
    EXPECT_TRUE(byNum.LoadByNum(QStringLiteral("4")));
    EXPECT_EQ(byNum.GetID(), a.GetID());
    TpdPdr byKey(session);
    EXPECT_TRUE(byKey.LoadByKodValue(4));
    // The search drops blanks around the name and ignores case, for Cyrillic letters too.
    std::unique_ptr<TpdPdr> byName(TpdPdr::CreateByName(session, QStringLiteral("  касса ")));
    EXPECT_EQ(byName->GetID(), a.GetID());
    TpdPost post(session);
    post.SetName(QStringLiteral("Бухгалтер"));
    post.Save();
    TpdPost found(session);
    EXPECT_TRUE(found.LoadByKodValue(QStringLiteral("БУХГАЛТЕР")));
}

TEST_F(OrgTest, StaffNonWorkingPeriodsOverlappingTheRange)
{
    TpdEmployes e(session);
    e.SetTabNum(QStringLiteral("9"));
    e.Save();
    TpdEmployes other(session);
    other.SetTabNum(QStringLiteral("10"));
    other.Save();
    auto period = [&](TObjectID emp, TDateTime b, TDateTime en, const QString &info) {
        TpdEmployesSalaryFrez f(session);
        f.SetEmployesId(emp);
        f.SetDatBeg(b);
        f.SetDatEnd(en);
        f.SetInfo(info);
        f.Save();
    };
    // A period with a null employee applies to everyone, so it must turn up in the list of a given
    // employee.
    period(TObjectID(), day(1, 1, 2024), day(2, 1, 2024), QStringLiteral("всем"));
    period(e.GetID(), day(1, 2, 2024), day(31, 3, 2024), QStringLiteral("охватывает"));
    period(e.GetID(), day(10, 3, 2024), day(20, 3, 2024), QStringLiteral("кончается в день начала"));
    period(other.GetID(), day(1, 3, 2024), day(31, 3, 2024), QStringLiteral("чужой"));
    period(e.GetID(), day(1, 5, 2024), day(2, 5, 2024), QStringLiteral("после"));

    auto infos = [&](TDateTime b, TDateTime en) {
        std::unique_ptr<TpdEmployesSalaryFrezList> list(
            TpdEmployesSalaryFrezList::CreateForPeriod(session, e.GetID(), b, en));
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->GetItemAt(i)->Info();
        // Sorted because the order of the rows is not part of what is checked.
        out.sort();
        return out.join(QLatin1Char(','));
    };
    // The period of 10 to 20 March shares only 10 March with the range, which is enough: both ends
    // belong to the range. The period of the other employee is left out.
    EXPECT_EQ(infos(day(1, 3, 2024), day(10, 3, 2024)), QStringLiteral("кончается в день начала,охватывает"));
    // The same at the other end: the common period ends on 2 January, the first day of the range.
    EXPECT_EQ(infos(day(2, 1, 2024), day(5, 1, 2024)), QStringLiteral("всем"));
    // The range lies between periods that end on 31 March and start on 1 May, so nothing touches
    // it.
    EXPECT_EQ(infos(day(3, 4, 2024), day(30, 4, 2024)), QString());
}

} // namespace

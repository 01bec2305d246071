// Class descriptions of a domain class, with a dataset and grid columns.
#include "refbooks_fixture.h"

#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_pd_zelmar_info.h>

#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>

#include <QDate>

using zelmar::testing::RefbooksTest;

namespace {

const TPDClass Numerator = &TpdSequences::staticMetaObject;

class ZelmarInfoTest : public RefbooksTest
{
protected:
    // Finds a row by its exact, case-sensitive name and returns the first match, or null. The row
    // stays in the list, so the pointer is good only as long as the list lives.
    TpdZelmarInfo *row(TpdZelmarInfoList *list, const QString &name)
    {
        for (int i = 0; i < list->Count(); ++i) {
            auto *r = static_cast<TpdZelmarInfo *>(list->Item(i));
            if (r->Name() == name)
                return r;
        }
        return nullptr;
    }
};

} // namespace

TEST_F(ZelmarInfoTest, PropertiesInDeclarationOrderWithTheirColumns)
{
    std::unique_ptr<TpdZelmarInfoList> list(TpdZelmarInfoList::CreateForClass(session, Numerator));
    QStringList names;
    QStringList columns;
    QStringList types;
    for (int i = 0; i < list->Count(); ++i) {
        auto *r = static_cast<TpdZelmarInfo *>(list->Item(i));
        // The id of a property row is its position in the list, counted from 0. The later test
        // relies on this when it checks the id of the row added for a dataset field.
        EXPECT_EQ(r->GetID().toInt(), i);
        names << r->Name();
        columns << r->DBName();
        types << r->PropType();
    }
    // Qt numbers inherited properties before those a class declares itself, so the order of this
    // list changes when a property is moved or inserted in the class or in its bases.
    EXPECT_EQ(names, (QStringList{"ID", "Owner", "ChangeTime", "Val", "Name", "TypeObject", "DatBeg", "DatEnd", "Period"}));
    // Period and the pick object itself are not declared by the mapper (its column is the
    // path TypeObject.ValueIndex).
    EXPECT_EQ(columns, (QStringList{"", "owner", "changetime", "fvalue", "name", "", "dat_beg", "dat_end", ""}));
    EXPECT_EQ(types.at(3), QStringLiteral("double"));
    EXPECT_EQ(types.at(5), QStringLiteral("TPickObject*"));
    EXPECT_TRUE(row(list.get(), QStringLiteral("TypeObject"))->PropClass());
    EXPECT_EQ(row(list.get(), QStringLiteral("Owner"))->Info(), QStringLiteral("Владелец"));

    std::unique_ptr<TpdZelmarInfoList> none(TpdZelmarInfoList::CreateForClass(session, nullptr));
    // A null class gives an empty list and not a null pointer, so the caller can read Count
    // without a check.
    EXPECT_EQ(none->Count(), 0);
}

TEST_F(ZelmarInfoTest, TheDatasetsCurrentRecordAndTheGridCaptions)
{
    TpdSequencesList numerators(session);
    numerators.SetPDClass(Numerator);
    TPDListDataset dataset;
    dataset.SetPDList(&numerators);
    TPDField name;
    name.FieldName = QStringLiteral("Name");
    TPDField calculated;
    calculated.FieldName = QStringLiteral("Extra");
    calculated.FieldKind = TPDField::fkCalculated;
    dataset.AddField(name);
    dataset.AddField(calculated);

    // No records: nothing is filled.
    dataset.Open();
    std::unique_ptr<TpdZelmarInfoList> empty(TpdZelmarInfoList::CreateForClass(session, Numerator, &dataset));
    // The count is still 9, the properties alone. The calculated field Extra gets a row of its own
    // only when the dataset has a current record, which is why the second half of the test expects
    // 10.
    EXPECT_EQ(empty->Count(), 9);
    for (int i = 0; i < empty->Count(); ++i) {
        auto *r = static_cast<TpdZelmarInfo *>(empty->Item(i));
        EXPECT_FALSE(r->FoundInForm());
        EXPECT_TRUE(r->PropValue().isEmpty()) << r->Name().toStdString();
    }
    dataset.Close();

    auto *seq = static_cast<TpdSequences *>(numerators.AddNew());
    seq->SetName(QStringLiteral("KASSA"));
    seq->SetVal(17);
    seq->TypeObject()->SetValueIndex(TpdSequences::TypeMonth);
    // Only the start date is set. With the type TypeMonth the object works out the rest:
    // 14.02.2009 falls in February, so Period reads "Февраль" and DatEnd is 28.02.2009, as 2009 is
    // not a leap year.
    seq->SetDatBeg(TDateTime::fromDate(QDate(2009, 2, 14)));
    dataset.Open();
    // Each triple holds the property name, the column caption and the band caption. Val is given
    // with an empty band, which must come back empty.
    std::unique_ptr<TpdZelmarInfoList> list(TpdZelmarInfoList::CreateForClass(
        session, Numerator, &dataset,
        {{QStringLiteral("Name"), QStringLiteral("Название"), QStringLiteral("Основное")},
         {QStringLiteral("Val"), QStringLiteral("Значение"), QString()}}));
    ASSERT_EQ(list->Count(), 10);

    TpdZelmarInfo *nameRow = row(list.get(), QStringLiteral("Name"));
    EXPECT_EQ(nameRow->PropValue(), QStringLiteral("KASSA"));
    EXPECT_TRUE(nameRow->FoundInForm());
    EXPECT_EQ(nameRow->GridColumn(), QStringLiteral("Название"));
    EXPECT_EQ(nameRow->GridBand(), QStringLiteral("Основное"));
    TpdZelmarInfo *valRow = row(list.get(), QStringLiteral("Val"));
    EXPECT_EQ(valRow->GridColumn(), QStringLiteral("Значение"));
    EXPECT_EQ(valRow->GridBand(), QString());
    // The properties outside the dataset take the current object's values.
    EXPECT_FALSE(valRow->FoundInForm());
    EXPECT_EQ(valRow->PropValue(), QStringLiteral("17"));
    EXPECT_EQ(row(list.get(), QStringLiteral("Period"))->PropValue(), QStringLiteral("Февраль"));
    EXPECT_EQ(row(list.get(), QStringLiteral("DatEnd"))->PropValue(), QStringLiteral("28.02.2009"));
    EXPECT_EQ(row(list.get(), QStringLiteral("TypeObject"))->PropValue(), QString());

    TpdZelmarInfo *extra = row(list.get(), QStringLiteral("Extra"));
    ASSERT_TRUE(extra);
    EXPECT_TRUE(extra->IsDataset());
    EXPECT_TRUE(extra->FoundInForm());
    // The nine property rows hold the ids 0 to 8. The row for the dataset field gets 10 and not
    // the next free 9, so an id is not the list position for such rows.
    EXPECT_EQ(extra->GetID().toInt(), 9 + 1);
    EXPECT_EQ(extra->PropValue(), QString());
}

// Accounting operations and their entry templates on Firebird: the template list of an
// operation, copying operations, the lists by process and the older operation rows.
#include <entries/engine/entries_engine.h>
#include <entries/engine/fin_type_calc_new.h>
#include <entries/model/tests/entries_fixture.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <flow/flow_doc_list_logic.h>

#include <core/base/fw_exceptions.h>

#include <memory>

using zelmar::testing::EntriesTest;

namespace {

// Checks how an operation and its entry templates are saved, loaded, copied and listed against a
// real database. operation() stores an operation together with its templates, rowsOf() loads it
// into a fresh object so that the template ids come from the tables, and listed() runs the named
// process queries. Most checks follow one path: change through one object, then read back through
// another or through plain SQL. importedOperation() is the exception, giving a source that exists
// in memory only.
class BalanceSettingNewTest : public EntriesTest
{
protected:
    void SetUp() override
    {
        EntriesTest::SetUp();
        RegisterEntriesEngineClasses();
        // Both processes carry the same class name, so only their ids tell them apart in the list
        // tests.
        exec(QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (7, 'P7', 'Касса', 'TpdFinSpravkaDoc');\n"
                            "insert into flow_process_in (id, kod, name, pd_class) values (8, 'P8', 'Банк', 'TpdFinSpravkaDoc')"));
    }
    // Goes through double, which is exact for whole numbers up to 2^53, far above the ids used
    // here. A plain integer can be compared and put into SQL text.
    static qint64 raw(TObjectID v) { return qint64(v.toDouble()); }
    // A saved operation of the process with templates whose debit texts are the given ones.
    std::unique_ptr<TpdFinTypeCalcNew> operation(double kod, qint64 process, const QStringList &debits)
    {
        std::unique_ptr<TpdFinTypeCalcNew> op(new TpdFinTypeCalcNew(session));
        op->SetKod(kod);
        op->SetName(QStringLiteral("Операция %1").arg(kod));
        op->SetFinProcessInId(id(process));
        // The templates are not saved one by one and get no operation id here; saving the
        // operation below stores them with it. Their order in the list is the order of the given
        // debit texts, which the copy test relies on.
        for (const QString &debit : debits) {
            auto *t = static_cast<TpdBalanceSettingNew *>(op->BalanceSettingNewList()->AddNew());
            t->Setdt(debit);
            t->Setkt(QStringLiteral("51"));
            t->SetPsummCurr(QStringLiteral("[PSum]*2"));
        }
        op->Save();
        return op;
    }
    QList<qint64> rowsOf(qint64 operationId)
    {
        QList<qint64> ids;
        std::unique_ptr<TpdFinTypeCalcNew> op(new TpdFinTypeCalcNew(session));
        op->Load(id(operationId));
        for (int i = 0; i < op->BalanceSettingNewList()->Count(); ++i)
            ids << raw(op->BalanceSettingNewList()->ItemAt(i)->GetID());
        return ids;
    }
    // Returns the operation numbers in the order of the query, so the tests check sorting as well
    // as content. The list holds base objects, hence the cast for each item.
    QList<qint64> listed(const QString &query, qint64 process)
    {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(&TpdFinTypeCalcNewList::staticMetaObject, session,
                                                               &TpdFinTypeCalcNew::staticMetaObject,
                                                               QVariant::fromValue(id(process)),
                                                               QStringLiteral("ProcessId"), query));
        QList<qint64> kods;
        for (int i = 0; i < list->Count(); ++i)
            kods << qint64(static_cast<TpdFinTypeCalcNew *>(list->Item(i))->Kod());
        return kods;
    }
};

// The list is fetched before the operation has an id. Comparing the pointers after Save shows that
// saving keeps the same list object, so code holding it is not left with a stale one.
TEST_F(BalanceSettingNewTest, AnUnsavedOperationKeepsItsEmptyListAfterTheFirstSave)
{
    std::unique_ptr<TpdFinTypeCalcNew> op(new TpdFinTypeCalcNew(session));
    TpdBalanceSettingNewList *list = op->BalanceSettingNewList();
    EXPECT_EQ(list->Count(), 0);
    op->SetName(QStringLiteral("Новая"));
    op->Save();
    EXPECT_TRUE(op->HasID());
    EXPECT_EQ(op->BalanceSettingNewList(), list);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(BalanceSettingNewTest, ATemplateOfTheListTakesTheOperationsIdAtItsFirstRead)
{
    auto op = operation(1, 7, {QStringLiteral("50")});
    auto *t = static_cast<TpdBalanceSettingNew *>(op->BalanceSettingNewList()->AddNew());
    // Clears the id on purpose: the value read next can then come only from the operation that
    // owns the list.
    t->SetTypeCalcNewID(TObjectID());
    EXPECT_EQ(t->TypeCalcNewID(), op->GetID());
    // outside a list the stored id
    std::unique_ptr<TpdBalanceSettingNew> alone(new TpdBalanceSettingNew(session));
    // No row 99 is needed, since this template is not saved; the number only has to come back
    // unchanged.
    alone->SetTypeCalcNewID(id(99));
    EXPECT_EQ(raw(alone->TypeCalcNewID()), 99);
}

TEST_F(BalanceSettingNewTest, TheTemplatesAreStoredAsTheirTextsWithoutLengthLimit)
{
    // 7 characters plus 600 digits make 607, enough to show a short column limit as a cut or
    // refused text.
    const QString formula = QStringLiteral("[PSum]+") + QString(600, QLatin1Char('1'));
    auto op = operation(1, 7, {QStringLiteral("[OrgAccount]")});
    TpdBalanceSettingNew *t = op->BalanceSettingNewList()->ItemAt(0);
    t->SetPSumNde(formula);
    t->SetConditionColumns(QStringLiteral("[.Kind]"));
    t->SetConditionSymbol(QStringLiteral("<>"));
    t->SetConditionValues(QStringLiteral("2"));
    t->SetLinesDoc(QStringLiteral("T"));
    t->SetZnak(QStringLiteral("-"));
    t->SetFilterSql(QStringLiteral("kind = 1"));
    t->Setak3(QStringLiteral("[.Contract]"));
    op->Save();
    std::unique_ptr<TpdFinTypeCalcNew> back(new TpdFinTypeCalcNew(session));
    // A fresh object is loaded, so the comparisons below see the stored columns and not the values
    // just set.
    back->Load(op->GetID());
    ASSERT_EQ(back->BalanceSettingNewList()->Count(), 1);
    TpdBalanceSettingNew *b = back->BalanceSettingNewList()->ItemAt(0);
    EXPECT_EQ(b->dt(), QStringLiteral("[OrgAccount]"));
    EXPECT_EQ(b->PSumNde(), formula);
    EXPECT_EQ(b->ConditionSymbol(), QStringLiteral("<>"));
    EXPECT_EQ(b->LinesDoc(), QStringLiteral("T"));
    EXPECT_EQ(b->Znak(), QStringLiteral("-"));
    EXPECT_EQ(b->FilterSql(), QStringLiteral("kind = 1"));
    EXPECT_EQ(b->ak3(), QStringLiteral("[.Contract]"));
    EXPECT_EQ(raw(back->FinProcessInId()), 7);
}

// The target starts with two templates and number 2, the source with three and number 1, so
// leftovers, missing copies and an unchanged number would each show up.
TEST_F(BalanceSettingNewTest, CopyingSettingsLeavesCopiesOfTheSourcesTemplatesOnly)
{
    auto source = operation(1, 7, {QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("62")});
    auto target = operation(2, 8, {QStringLiteral("90"), QStringLiteral("91")});
    const QList<qint64> sourceRows = rowsOf(raw(source->GetID()));
    const QList<qint64> oldRows = rowsOf(raw(target->GetID()));
    ASSERT_EQ(oldRows.size(), 2);
    // No Save follows in this test, so the checks below expect the call itself to have replaced
    // the target's stored rows.
    target->CopySettingsFrom(source.get());
    const QList<qint64> copies = rowsOf(raw(target->GetID()));
    ASSERT_EQ(copies.size(), 3);
    for (qint64 row : copies) {
        // A copy must have an id of its own. Sharing one with the source would mean its template
        // had been moved, not copied.
        EXPECT_FALSE(sourceRows.contains(row));
        EXPECT_FALSE(oldRows.contains(row));
    }
    // Counts in the table, past the list, so a row the list failed to show would still be noticed.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_balance_setting where type_calc_id = ")
                    + QString::number(raw(target->GetID())))
                  .toInt(),
              3);
    // Searches by template id without regard to the operation: an old row merely detached from the
    // target would still be found and fail the test.
    for (qint64 row : oldRows)
        EXPECT_EQ(value(QStringLiteral("select count(*) from fin_balance_setting where balance_setting_id = ")
                        + QString::number(row))
                      .toInt(),
                  0);
    std::unique_ptr<TpdFinTypeCalcNew> back(new TpdFinTypeCalcNew(session));
    back->Load(target->GetID());
    QStringList debits;
    for (int i = 0; i < back->BalanceSettingNewList()->Count(); ++i)
        debits << back->BalanceSettingNewList()->ItemAt(i)->dt();
    EXPECT_EQ(debits, (QStringList {QStringLiteral("50"), QStringLiteral("60"), QStringLiteral("62")}));
    // The target was saved with number 2, so 1 shows that the copy takes over the source's own
    // fields too, not just its templates.
    EXPECT_EQ(back->Kod(), 1);
    // the source's own rows stay
    EXPECT_EQ(rowsOf(raw(source->GetID())), sourceRows);
}

// An operation of process 7 with one template, as one read from another database: its id
// names no row here.
std::unique_ptr<TpdFinTypeCalcNew> importedOperation(TDMSession *session, const QString &sign)
{
    std::unique_ptr<TpdFinTypeCalcNew> source(new TpdFinTypeCalcNew(session));
    // The id is set by hand and the object is not saved, so it has an id but no row. Callers must
    // leave it unsaved for that to hold.
    source->SetID(TObjectID::fromInt(9999));
    source->SetKod(5);
    source->SetName(QStringLiteral("Импорт"));
    source->SetFinProcessInId(TObjectID::fromInt(7));
    auto *t = static_cast<TpdBalanceSettingNew *>(source->BalanceSettingNewList()->AddNew());
    t->Setdt(QStringLiteral("50"));
    t->SetZnak(sign);
    return source;
}

// The copy must end up without a process while the source still has process 7. Both sides are
// checked, because a link cleared on the source for the copying would have to be restored there.
TEST_F(BalanceSettingNewTest, TheKeyMatchingCopyTakesNoProcessAndGivesTheSourceItsOwnBack)
{
    auto source = importedOperation(session, QStringLiteral("+"));
    std::unique_ptr<TpdFinTypeCalcNew> copy(new TpdFinTypeCalcNew(session));
    copy->CopyFromEx(source.get(), &TpdFinTypeCalcNew::staticMetaObject, true, false, true);
    EXPECT_TRUE(copy->FinProcessInId().isNull());
    EXPECT_EQ(raw(source->FinProcessInId()), 7);
    ASSERT_TRUE(copy->HasID());
    // Looks at the column itself: the object's null link must also have reached the database. The
    // HasID check before it makes sure there is a row to ask for.
    EXPECT_TRUE(value(QStringLiteral("select flow_process_in_id from fin_type_calc where type_calc_id = ")
                      + QString::number(raw(copy->GetID())))
                    .isNull());
    EXPECT_EQ(rowsOf(raw(copy->GetID())).size(), 1);
}

// Forces the copy to fail while its template is inserted. The trigger refuses only the sign "!",
// which importedOperation() passes on, so other templates can still be stored.
TEST_F(BalanceSettingNewTest, ASourceGetsItsProcessBackAlsoWhenTheCopyFails)
{
    session->ExecDDL(QStringLiteral("CREATE EXCEPTION e_template_refused 'template refused by the test'"));
    session->ExecDDL(QStringLiteral("CREATE TRIGGER fin_balance_setting_refused FOR fin_balance_setting BEFORE INSERT AS "
                                    "BEGIN IF (NEW.znak = '!') THEN EXCEPTION e_template_refused; END"));
    // The exception and the trigger have to be committed before the insert can run into them, and
    // the rollback at the end then leaves them in place.
    session->Commit();
    auto source = importedOperation(session, QStringLiteral("!"));
    std::unique_ptr<TpdFinTypeCalcNew> copy(new TpdFinTypeCalcNew(session));
    EXPECT_THROW(copy->CopyFromEx(source.get(), &TpdFinTypeCalcNew::staticMetaObject, true, false, true),
                 std::exception);
    EXPECT_EQ(raw(source->FinProcessInId()), 7);
    session->Rollback();
}

// Operations are saved as 3, 1, 2 so that a result in order of number cannot come from the order
// of insertion. The returned objects are dropped at once; their rows are what counts.
TEST_F(BalanceSettingNewTest, TheOperationsOfAProcess)
{
    operation(3, 7, {});
    operation(1, 7, {});
    operation(2, 8, {});
    EXPECT_EQ(listed(QStringLiteral("CreateByProcess"), 7), (QList<qint64> {1, 3}));
    // For this query process 0 means no filter, so the operation of process 8 is listed as well.
    EXPECT_EQ(listed(QStringLiteral("CreateByProcess"), 0), (QList<qint64> {1, 2, 3}));
    EXPECT_EQ(listed(QStringLiteral("CreateByProcessID"), 7), (QList<qint64> {1, 3}));
    EXPECT_EQ(listed(QStringLiteral("CreateByProcessID"), 8), (QList<qint64> {2}));
    // the document lists find the operations of a process by the class name
    EXPECT_EQ(FlowWireOperations(session, id(7)).size(), 2);
}

// Both classes work on the same fin_type_calc row, each with columns the other may not write.
// Saving through one must not blank what the other stored.
TEST_F(BalanceSettingNewTest, AnOlderOperationRowKeepsItsColumnsThroughTheNewMapper)
{
    std::unique_ptr<TpdFinTypeCalc> old(new TpdFinTypeCalc(session));
    old->SetKod(12);
    old->SetName(QStringLiteral("Старая"));
    old->SetShortName(QStringLiteral("СТ"));
    old->SetInfo(QStringLiteral("описание"));
    old->Save();
    {
        std::unique_ptr<TpdFinTypeCalcNew> again(new TpdFinTypeCalcNew(session));
        again->Load(old->GetID());
        EXPECT_EQ(again->Name(), QStringLiteral("Старая"));
        // Only the process link is changed here. Had the save written empty values over the rest,
        // the short name and the description checked below would be lost.
        again->SetFinProcessInId(id(7));
        again->Save();
    }
    std::unique_ptr<TpdFinTypeCalc> back(new TpdFinTypeCalc(session));
    back->Load(old->GetID());
    EXPECT_EQ(back->Kod(), 12);
    EXPECT_EQ(back->Name(), QStringLiteral("Старая"));
    EXPECT_EQ(back->ShortName(), QStringLiteral("СТ"));
    EXPECT_EQ(back->Info(), QStringLiteral("описание"));
    // and the older class leaves the process link alone
    back->SetName(QStringLiteral("Старая 2"));
    back->Save();
    // The link is read by SQL after the older class has saved a new name, so it shows the row and
    // not what an object remembers.
    EXPECT_EQ(value(QStringLiteral("select flow_process_in_id from fin_type_calc where type_calc_id = ")
                    + QString::number(raw(old->GetID())))
                  .toLongLong(),
              7);
}

} // namespace

// Copies of the finance documents on Firebird. The dialogs' working copy (the object copy neither
// by key nor as new into a fresh object, and back again on OK) changes nothing of the document
// (id, number, dates, registrar data, status, lines) and stores no second row. The list's copy
// command copies through the document's copy rules (new number, cleared fields, the work date,
// the lines copied), and the source stays as it was.
#include "finance_fixture.h"

#include <finance/model/fin_account.h>
#include <finance/model/fin_check.h>
#include <finance/model/fin_ent_accounts_doc.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_order.h>
#include <finance/model/fin_pd_money_doc.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_operations.h>

#include <core/base/fw_types.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QMetaProperty>

#include <functional>
#include <map>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

const char *const DocCopyRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2024-01-01', 9101, 2, 3.0, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into flow_process_in (id, kod, name, pd_class) values (7001, 'ACC', 'Счета полученные', 'TpdFinAccount');
insert into flow_process_in (id, kod, name, pd_class) values (7002, 'CHK', 'Чеки', 'TpdFinCheck');
insert into money_control (money_control_id, org_id, type_dk, psum_account, psum_ost, currency_id, x) values (801, 9302, 1, 0, 0, 9104, 0);
insert into fin_kassir_line (fin_kassir_line_id, currency_id, psum_curr_in) values (851, 9104, 100)
)";

constexpr qint64 CopyUsd = 9101, CopyByn = 9104;

// A stored document and where its lines are.
struct StoredDoc
{
    // Owned through the base class. The makers below return documents already saved, so the id can
    // be used at once.
    std::unique_ptr<TpdFlowDoc> doc;
    const QMetaObject *lineClass = nullptr;  // none: no lines
    QString lineColumn;                      // the line's column of the document id
};

// Stored documents of 15 January 2024, in work, each of a kind with the fields its copy rules
// clear or renew; the user's work date is 12 March 2024.
class DocCopyTest : public FinanceTest
{
protected:
    // The rows go in before the settings that name them: both currency settings point at 9104, and
    // the ORG constant at 9301, the receiver of the invoice made by account().
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(DocCopyRows));
        SetNdeCurrencyID(session, id(CopyByn));
        SetBaseCurrencyID(session, id(CopyByn));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
        // Later than the 15 January given by newDoc, so a date taken from the work date can be
        // told from one copied off the source.
        SetDateWork(session, day(12, 3, 2024));
    }

    // Gives a document not yet saved: the caller fills in the rest and calls Save. Makers that
    // pass no process get 7001.
    template<class Doc>
    std::unique_ptr<Doc> newDoc(qint64 process = 7001)
    {
        auto doc = std::make_unique<Doc>(session);
        doc->SetFlowProcessInID(id(process));
        doc->SetStatus(FlowStatus::InWork);
        doc->SetDat(day(15, 1, 2024));
        return doc;
    }

    // The check is saved before its lines are added, so its row and id exist when each line saves
    // itself. It is in one currency and paid in another.
    StoredDoc check()
    {
        auto doc = newDoc<TpdFinCheck>(7002);
        doc->SetTypeOplIndex(1);
        doc->SetCurrencyId(id(CopyUsd));
        doc->SetCurrencyPayId(id(CopyByn));
        // Not zero, so that the copy test can see it cleared to 0 while the source still holds
        // 500.
        doc->SetAccepted(500);
        doc->Save();
        for (double psum : {100.0, 40.0}) {
            auto *line = static_cast<TpdFinCheckLine *>(doc->Lines()->AddNew());
            line->SetName(QStringLiteral("Билет"));
            line->SetPsum(psum);
            line->Save();
        }
        return {std::move(doc), &TpdFinCheckLine::staticMetaObject, QStringLiteral("fin_check_id")};
    }

    StoredDoc checkReport()
    {
        auto doc = newDoc<TpdFinCheckReport>();
        doc->SetNum(3);
        doc->SetFrNum(QStringLiteral("FR-7"));
        doc->SetFrDat(day(15, 1, 2024));
        doc->SetFrOpenDat(day(14, 1, 2024));
        doc->Save();
        return {std::move(doc), nullptr, {}};
    }

    // Unlike the check, the lines are not saved one by one: they are added first, Recalc runs over
    // the filled lines, and the single Save of the document stores them too.
    StoredDoc account()
    {
        auto doc = newDoc<TpdFinAccount>();
        doc->SetNum(7);
        doc->SetCurrencyId(id(CopyByn));
        doc->SetDatWire(day(15, 1, 2024));
        doc->SetOrgFromId(id(9302));
        doc->SetOrgToId(id(9301));
        doc->SetMoneyControlID(id(801));
        doc->SetBlankNum(QStringLiteral("B-1"));
        doc->SetBlankSeries(QStringLiteral("AA"));
        // One unit each at 100 and 150 with a 20 percent rate. The copy test expects the line sums
        // to total 250, the amount without VAT; with it they would be 300.
        for (double sum : {100.0, 150.0}) {
            auto *line = static_cast<TpdFinAccountLine *>(doc->AccountLineList()->AddNew());
            line->SetKol(1);
            line->SetRateNds(20);
            line->SetPriceInCur(sum);
        }
        doc->Recalc();
        doc->Save();
        return {std::move(doc), &TpdFinAccountLine::staticMetaObject, QStringLiteral("acc_id")};
    }

    StoredDoc order()
    {
        auto doc = newDoc<TpdFinOrder>();
        doc->SetNum(4);
        doc->SetFolder(QStringLiteral("/заказы/4"));
        doc->SetClientName(QStringLiteral("Петров"));
        doc->Save();
        return {std::move(doc), nullptr, {}};
    }

    StoredDoc entAccount()
    {
        auto doc = newDoc<TpdFinEntAccountsDoc>();
        doc->SetNum(11);
        doc->SetMoneyControlId(id(801));
        doc->Save();
        return {std::move(doc), nullptr, {}};
    }

    // The document's 100 is split over two lines of 60 and 40, which take their currency, course
    // and date from the document. It is therefore saved, with those fields set, before the lines
    // are made.
    StoredDoc moneyDoc()
    {
        auto doc = newDoc<TpdFinMoneyDoc2>();
        doc->TypeOpl()->SetValueIndex(1);
        doc->SetNum(21);
        doc->SetCurrencyId(id(CopyByn));
        doc->SetOrgId(id(9302));
        doc->SetDistrib(QStringLiteral("F"));
        doc->SetPsum(100);
        // the cashier-report line that holds it: a dialog's edit must keep it
        doc->SetFinKassirLineId(id(851));
        doc->SetModified(true);
        doc->Save();
        for (double sum : {60.0, 40.0}) {
            auto *line = static_cast<TpdFinMoneyLine2Org *>(doc->GetLines()->AddNew());
            line->SetCurrencyId(doc->CurrencyId());
            line->SetCourse(doc->Course());
            line->SetDat(doc->Dat());
            line->SetPsumIn(sum);
            line->Save();
        }
        return {std::move(doc), &TpdFinMoneyLine2Org::staticMetaObject, QStringLiteral("money_doc_id")};
    }

    // Counts the lines held by the object, not the stored rows. A kind without a branch here
    // counts as 0, so a new maker that names a line class needs its own branch, or the check for
    // two lines in the working copy test fails.
    int lineCount(TpdFlowDoc *doc)
    {
        if (auto *account = qobject_cast<TpdFinAccount *>(doc))
            return account->AccountLineList()->Count();
        if (auto *check = qobject_cast<TpdFinCheck *>(doc))
            return check->Lines()->Count();
        if (auto *money = qobject_cast<TpdFinMoneyDoc2 *>(doc))
            return money->GetLines()->Count();
        return 0;
    }
};

// Compares whole documents as maps from property name to text, so one test body serves every kind
// without knowing its fields.
class WorkingCopyTest : public DocCopyTest
{
protected:
    // The document's published values that a copy could change, by name, as text.
    static std::map<QString, QString> valuesOf(TPDObject *object)
    {
        std::map<QString, QString> out;
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            // Properties without a setter are left out. Those of a type not handled below are
            // skipped as well, so a difference in them goes unnoticed by the comparison.
            const QMetaProperty p = meta->property(i);
            if (!p.isReadable() || !p.isWritable())
                continue;
            const QVariant v = p.read(object);
            QString text;
            // Ids and dates are custom types, so they are turned into text by hand: an id as a
            // whole number, such as 9104, and a date as its numeric value to six decimals, which
            // hides smaller rounding differences.
            if (v.metaType() == QMetaType::fromType<TObjectID>())
                text = QString::number(v.value<TObjectID>().toDouble(), 'f', 0);
            else if (v.metaType() == QMetaType::fromType<TDateTime>())
                text = QString::number(v.value<TDateTime>().value, 'f', 6);
            else if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::Double
                     || v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::Bool
                     || v.metaType().id() == QMetaType::LongLong)
                text = v.toString();
            else
                continue;
            out[QString::fromLatin1(p.name())] = text;
        }
        // The brackets keep this key apart from the property names, which are plain identifiers.
        out[QStringLiteral("(id)")] = QString::number(object->GetID().toDouble(), 'f', 0);
        return out;
    }

    // The condition is appended as it stands, so it must bring its own leading space and the word
    // where. Without one the whole table is counted.
    int rows(const QString &table, const QString &where = QString())
    {
        return value(QStringLiteral("select count(*) from ") + table + where).toInt();
    }
};

// Each kind goes through the same round: store, copy into a working object, compare, copy back,
// save, compare the object and the rows again. Nothing is removed between the cases, so row counts
// are compared with those taken at the start of the case and not with fixed numbers.
TEST_F(WorkingCopyTest, TheDialogsWorkingCopyAndItsApplyLeaveTheDocumentAsItWas)
{
    struct Case
    {
        const char *what;
        std::function<StoredDoc()> make;
        int status;  // the stored status: a copy rule would put the copy in work
    };
    // The payment check comes twice, in work and closed. The second time its table already holds
    // the first check, so the counts before and after are both 2.
    const Case cases[] = {
        {"payment check", [this] { return check(); }, FlowStatus::InWork},
        {"payment check closed", [this] { return check(); }, FlowStatus::Closed},
        {"cashier report", [this] { return checkReport(); }, FlowStatus::Closed},
        {"invoice", [this] { return account(); }, FlowStatus::InWork},
        {"order", [this] { return order(); }, FlowStatus::Posted},
        {"enterprise account", [this] { return entAccount(); }, FlowStatus::InWork},
        {"money document", [this] { return moneyDoc(); }, FlowStatus::Exported},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoredDoc stored = c.make();
        TpdFlowDoc *doc = stored.doc.get();
        ASSERT_TRUE(doc->HasID());
        // The makers leave every document in work, so the status of the case is set and stored
        // afterwards, before the values to compare with are taken.
        doc->SetStatus(c.status);
        doc->Save();
        session->Commit();
        // Table and id column come from the mapper of the class, which keeps the queries below
        // free of names for each kind.
        TDMObject *docMapper = mapperOf(doc->metaObject());
        const QString table = docMapper->TableName();
        const QString lineTable = stored.lineClass ? mapperOf(stored.lineClass)->TableName() : QString();
        const QString whereDoc = QStringLiteral(" where %1 = %2").arg(docMapper->IdFieldName()).arg(doc->GetID().toInt());
        const int docRows = rows(table);
        const int lineRows = lineTable.isEmpty() ? 0 : rows(lineTable);
        const int ownLines = lineCount(doc);
        // Makes sure there are lines to lose: without it the later comparisons of line counts
        // could pass as 0 against 0.
        if (!lineTable.isEmpty())
            ASSERT_EQ(ownLines, 2);
        const std::map<QString, QString> before = valuesOf(doc);

        // The dialog's working copy: a new object of the class filled from the document.
        std::unique_ptr<TpdFlowDoc> working(static_cast<TpdFlowDoc *>(TPDObject::Create(doc->metaObject(), session)));
        // With both flags off the id and the status must come across unchanged. The working object
        // then stands for the same document, which is why it must not be saved as a second one.
        working->CopyFrom(doc, false, false);
        EXPECT_EQ(valuesOf(working.get()), before);
        EXPECT_EQ(working->GetID(), doc->GetID());
        EXPECT_EQ(working->Status(), c.status);
        EXPECT_EQ(lineCount(working.get()), ownLines);
        EXPECT_EQ(rows(table), docRows) << "the working copy stores no row";

        // OK: the working copy goes back into the document, which is saved.
        doc->CopyFrom(working.get(), false, false);
        EXPECT_EQ(valuesOf(doc), before);
        EXPECT_EQ(lineCount(doc), ownLines);
        // Marks the document changed explicitly, so the save does not depend on the copy back
        // having done so.
        doc->SetModified(true);
        doc->Save();
        session->Commit();
        EXPECT_EQ(rows(table), docRows);
        EXPECT_EQ(value(QStringLiteral("select status from ") + table + whereDoc).toInt(), c.status);
        if (!lineTable.isEmpty()) {
            // Both counts are needed: the table total shows a line stored twice or left behind,
            // and the count by document shows a line that has moved to another owner.
            EXPECT_EQ(rows(lineTable), lineRows);
            EXPECT_EQ(rows(lineTable, QStringLiteral(" where %1 = %2").arg(stored.lineColumn).arg(doc->GetID().toInt())),
                      ownLines);
        }
        // Loads the document into a new object, so the values compared next do not come from the
        // object that was just saved.
        std::unique_ptr<TPDObject> back(TPDObject::Create(doc->metaObject(), session));
        back->Load(doc->GetID());
        // One list for all kinds: property() gives an invalid value for a name the class does not
        // declare, and that name is skipped. Names are case-sensitive, hence both spellings of the
        // money control id. A listed property must also be one valuesOf records, since at() throws
        // for a missing key.
        for (const char *name : {"Num", "Dat", "Accepted", "FrNum", "FrDat", "MoneyControlID", "MoneyControlId",
                                 "BlankNum", "DatWire", "Folder", "FinKassirLineId"})
            if (back->property(name).isValid())
                EXPECT_EQ(valuesOf(back.get())[QString::fromLatin1(name)], before.at(QString::fromLatin1(name))) << name;
    }
}

class CopyCommandTest : public DocCopyTest
{
protected:
    // The order matters: the user and group exist before the membership, and the rights are loaded
    // once the user is both a member and the active one. The commit at the end keeps these rows
    // apart from the work of the test.
    void SetUp() override
    {
        DocCopyTest::SetUp();
        RegisterFlowStdProcs();
        // The copy is made by an administrator, who may add documents anywhere.
        m_user.reset(addUser(session->UserName));
        m_group.reset(addGroup(QStringLiteral("ADMINISTRATORS")));
        addMembership(m_group.get(), m_user.get());
        ActiveUser() = m_user.get();
        LoadUserRights(session);
        // The dialog of the copy: what it was given, answered with OK.
        FlowDialogRunner() = [this](TFlowDialogRequest &request) {
            // Without a document in the request the id stays null, and copyCommand then fails on
            // its null check.
            dialogModes << request.Mode;
            copyId = request.Document ? request.Document->GetID() : TObjectID();
            return 1;
        };
        session->Commit();
    }

    void TearDown() override
    {
        // The runner holds this fixture and ActiveUser a bare pointer to m_user, so both are reset
        // before the objects go. The user and group are released before the base class takes down
        // the rest.
        FlowDialogRunner() = {};
        ActiveUser() = nullptr;
        session->Rollback();
        m_group.reset();
        m_user.reset();
        DocCopyTest::TearDown();
    }

    // The list's copy command on the stored document of the process.
    void copyCommand(TObjectID sourceId, qint64 process)
    {
        // Source and target process are the same, so the copy stays in the process of its source.
        // The source is given by id, so it has to be stored beforehand.
        TProcOperationsDoc ops;
        ops.Operation = FlowOp::Copy;
        ops.Session = session;
        ops.ExplicitIds = true;
        ops.DocID = sourceId;
        ops.ProcessInID = id(process);
        ops.CopyProcessInID = id(process);
        ops.Confirm = false;
        ops.OwnTransaction = true;
        ops.NoCloseAfterEdit = true;
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and its own expectations may fail as well.
        ASSERT_TRUE(ops.Execute());
        // Exactly one dialog, opened for copying. The list is never emptied, so a test can call
        // this helper only once.
        ASSERT_EQ(dialogModes, QList<int> {FlowOp::Copy});
        ASSERT_FALSE(copyId.isNull());
        ASSERT_NE(copyId, sourceId);
    }

    // The three names fill the first three places in one step, and the row id then takes the
    // remaining %4. They are put into the text unquoted, so only fixed table and column names
    // belong here.
    QVariant column(const QString &table, const QString &idColumn, TObjectID rowId, const QString &name)
    {
        return value(QStringLiteral("select %1 from %2 where %3 = %4").arg(name, table, idColumn).arg(rowId.toInt()));
    }

    QList<int> dialogModes;
    TObjectID copyId;

private:
    std::unique_ptr<TpdUserGroup> m_user;
    std::unique_ptr<TpdUserGroup> m_group;
};

// Checks each field by the rule that applies to it: renewed, cleared or carried over. Afterwards
// it reads the source again, to show that the copy took nothing from it.
TEST_F(CopyCommandTest, ACopiedInvoiceHasANewNumberTheWorkDateNoDebtRecordAndItsOwnLines)
{
    StoredDoc stored = account();
    TpdFlowDoc &source = *stored.doc;
    session->Commit();

    copyCommand(source.GetID(), 7001);
    // Reads copyId when called, so it must be used after copyCommand has set it.
    const auto copy = [&](const char *name) {
        return column(QStringLiteral("fin_account"), QStringLiteral("acc_id"), copyId, QLatin1String(name));
    };
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_account")).toInt(), 2);
    // The number itself is not fixed here, only that one was given and that it is not the 7 of the
    // source.
    EXPECT_NE(copy("num").toDouble(), 0);
    EXPECT_NE(copy("num").toDouble(), 7);
    // Either a null or a 0 counts as no record; the source keeps its 801.
    EXPECT_TRUE(copy("money_control_id").isNull() || copy("money_control_id").toInt() == 0);
    EXPECT_TRUE(copy("bl_num").toString().isEmpty());
    // Only the blank's number is cleared; its series is carried over from the source.
    EXPECT_EQ(copy("bl_serie").toString(), QStringLiteral("AA"));
    EXPECT_TRUE(copy("dat_wire").isNull());
    EXPECT_EQ(copy("dat").toDate(), QDate(2024, 3, 12));
    EXPECT_EQ(copy("status").toInt(), FlowStatus::InWork);
    EXPECT_EQ(copy("flow_process_in_id").toInt(), 7001);
    // 100 + 150 without VAT, on lines of the copy; the source keeps its two lines.
    const QString lines = QStringLiteral(" from fin_account_line where acc_id = %1");
    EXPECT_EQ(value(QStringLiteral("select count(*)") + lines.arg(copyId.toInt())).toInt(), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(psum)") + lines.arg(copyId.toInt())).toDouble(), 250);
    EXPECT_EQ(value(QStringLiteral("select count(*)") + lines.arg(source.GetID().toInt())).toInt(), 2);
    const auto own = [&](const char *name) {
        return column(QStringLiteral("fin_account"), QStringLiteral("acc_id"), source.GetID(), QLatin1String(name));
    };
    EXPECT_DOUBLE_EQ(own("num").toDouble(), 7);
    EXPECT_EQ(own("money_control_id").toInt(), 801);
    EXPECT_EQ(own("bl_num").toString(), QStringLiteral("B-1"));
}

// The payment check goes through the same command in its own process, 7002. Its accepted sum must
// drop to 0, while the payment currency stays.
TEST_F(CopyCommandTest, ACopiedPaymentCheckIsNotAcceptedIsOfTheWorkDateAndHasItsOwnLines)
{
    StoredDoc stored = check();
    TpdFlowDoc &source = *stored.doc;
    session->Commit();

    copyCommand(source.GetID(), 7002);
    const auto copy = [&](const char *name) {
        return column(QStringLiteral("fin_check"), QStringLiteral("fin_check_id"), copyId, QLatin1String(name));
    };
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_check")).toInt(), 2);
    EXPECT_DOUBLE_EQ(copy("accepted").toDouble(), 0);
    EXPECT_EQ(copy("dat").toDate(), QDate(2024, 3, 12));
    EXPECT_EQ(copy("status").toInt(), FlowStatus::InWork);
    EXPECT_EQ(copy("cur_pay_id").toInt(), CopyByn);
    const QString lines = QStringLiteral("select count(*) from fin_check_line where fin_check_id = %1");
    EXPECT_EQ(value(lines.arg(copyId.toInt())).toInt(), 2);
    EXPECT_EQ(value(lines.arg(source.GetID().toInt())).toInt(), 2);
    // Two lines of the source and two of the copy make up the whole table, so none is stored
    // without belonging to one of them.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_check_line")).toInt(), 4);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("fin_check"), QStringLiteral("fin_check_id"), source.GetID(),
                            QStringLiteral("accepted"))
                         .toDouble(),
                     500);
}

} // namespace

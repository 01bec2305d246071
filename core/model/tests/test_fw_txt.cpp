// Text lists: reading lines into records, saving and deleting lines, ids of new records.
#include <core/base/tests/core_test_util.h>

#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>
#include <core/model/zelmar_bin.h>
#include <testing/zelmar_test.h>

#include <QFile>

#include <memory>

namespace {

// A record of two fields: Name and Cnt.
class TpdTxtRecord : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(QStringList Notes READ Notes WRITE SetNotes)
    Q_PROPERTY(TPickObject *Kind READ Kind)
public:
    // Q_INVOKABLE makes the constructor reachable through the meta object, and Record, a meta
    // object pointer, is all that CreateFromFile is told about the class.
    Q_INVOKABLE explicit TpdTxtRecord(TFWObject *owner = nullptr)
        : TpdObjectTxt(owner)
        , m_kind(new TPickObject(this, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}))
    {
    }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    QStringList Notes() const { return m_notes; }
    // Marks the record as modified only when the list differs, so setting equal notes leaves the
    // flag alone. Notes take no part in GetTextLine or LoadFromFields, so they live in memory
    // only.
    void SetNotes(const QStringList &v)
    {
        if (m_notes != v) {
            m_notes = v;
            SetModified(true);
        }
    }
    // There is no setter, and m_kind is set just once, in the constructor. A copy from another
    // record therefore has to change the value inside this object, not swap the pointer.
    TPickObject *Kind() const { return m_kind; }

    // Builds the line without its id, which the list puts in front: Name "Борис" and Cnt 2 give
    // "Борис\t2" here and "9\tБорис\t2" in the file.
    void GetTextLine(QString &line) const override { line = m_name + QLatin1Char('\t') + QString::number(m_cnt); }
    // Field 0 is the id, so the values start at 1. QStringList::value gives an empty string past
    // the end, so the bare line "17" loads as an empty Name and Cnt 0 instead of failing.
    void LoadFromFields(const QStringList &fields) override
    {
        SetName(fields.value(1));
        SetCnt(fields.value(2).toInt());
    }

private:
    QString m_name;
    int m_cnt = 0;
    QStringList m_notes;
    TPickObject *m_kind;
};

const TPDClass Record = &TpdTxtRecord::staticMetaObject;

using zelmar::testing::failureText;
using zelmar::testing::TempFolder;

class TextListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bundle mode is switched off before each test and on again in TearDown, so the tests that
        // use write() and fileText() work on real files in the folder.
        SetBundleMode(false);
        session.UserName = QStringLiteral("TESTER");
    }
    void TearDown() override { SetBundleMode(true); }

    // Each call overwrites the same Test.list. The local QFile closes when the method returns,
    // which flushes the text before a list opens the path.
    QString write(const QByteArray &text)
    {
        const QString path = folder.filePath(QStringLiteral("Test.list"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    }
    // Opened without the Text flag, so "\r\n" comes back unchanged and tests can compare line
    // breaks byte for byte.
    QByteArray fileText() const
    {
        QFile f(folder.filePath(QStringLiteral("Test.list")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The caller owns the list and must keep it while using records taken from it with at(). In
    // read(fileText()) the old text is fetched before write() truncates the file.
    std::unique_ptr<TpdListTxt> read(const QByteArray &text)
    {
        return std::unique_ptr<TpdListTxt>(TpdListTxt::CreateFromFile(&session, Record, write(text)));
    }
    // The cast is unchecked. It holds because the lists here are created with Record as their
    // class.
    static TpdTxtRecord *at(TpdListTxt *list, int i) { return static_cast<TpdTxtRecord *>(list->GetItem(i)); }

    TempFolder folder;
    // Lists get a plain pointer to this session. They are locals of the test bodies, so they are
    // gone before the fixture's members are destroyed.
    TDMSession session;
};

} // namespace

TEST_F(TextListTest, CommentsAndEmptyLinesGiveAnEmptyList)
{
    auto list = read("; reports\n\n;\t5\tnot a record\n\n");
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(list->LastID(), TObjectID());
    // The break at the end of the text does not open a fifth line: the four are two comments and
    // two empty ones. The second comment looks like a record with id 5, but its leading ";"
    // decides.
    EXPECT_EQ(list->GetLines().size(), 4);

    // A missing text is an empty list, not a failure.
    std::unique_ptr<TpdListTxt> missing(
        TpdListTxt::CreateFromFile(&session, Record, folder.filePath(QStringLiteral("none.list"))));
    EXPECT_EQ(missing->Count(), 0);
    EXPECT_EQ(missing->FileName(), folder.filePath(QStringLiteral("none.list")));
}

TEST_F(TextListTest, ReadsIdAndFieldsOfEachLine)
{
    auto list = read("3\tАнна\t7\n; comment\n17\n\tno id\nabc\tx\t1\n12\tВера\t");
    // Six lines give five records, as only the comment is skipped. Lines with an empty or
    // unreadable id still count.
    ASSERT_EQ(list->Count(), 5);
    EXPECT_EQ(at(list.get(), 0)->GetID(), TObjectID::fromInt(3));
    EXPECT_EQ(at(list.get(), 0)->Name(), QStringLiteral("Анна"));
    EXPECT_EQ(at(list.get(), 0)->Cnt(), 7);
    EXPECT_FALSE(at(list.get(), 0)->Modified());
    // A line without a tab is all id.
    EXPECT_EQ(at(list.get(), 1)->GetID(), TObjectID::fromInt(17));
    EXPECT_EQ(at(list.get(), 1)->Name(), QString());
    // An id that is no number reads as 0.
    EXPECT_EQ(at(list.get(), 2)->GetID(), TObjectID());
    EXPECT_EQ(at(list.get(), 3)->GetID(), TObjectID());
    EXPECT_EQ(at(list.get(), 3)->Name(), QStringLiteral("x"));
    // The last value is kept even when empty.
    EXPECT_EQ(list->GetFields(), (QStringList{QStringLiteral("12"), QStringLiteral("Вера"), QString()}));
    // The largest id, 17, and not the 12 of the last line.
    EXPECT_EQ(list->LastID(), TObjectID::fromInt(17));
}

TEST_F(TextListTest, SavingRewritesTheRecordsOwnLine)
{
    auto list = read("; head\r\n5\tА\t1\r\n\r\n9\tБ\t2\r\n");
    TpdTxtRecord *b = at(list.get(), 1);
    b->SetName(QStringLiteral("Борис"));
    b->Save();
    EXPECT_FALSE(b->Modified());
    // Other lines, comments and the file's line breaks stay as they were.
    EXPECT_EQ(fileText(), QStringLiteral("; head\r\n5\tА\t1\r\n\r\n9\tБорис\t2\r\n").toUtf8());

    // Takes out the line with id 5 only; the empty line that followed it stays.
    at(list.get(), 0)->Delete();
    EXPECT_EQ(fileText(), QStringLiteral("; head\r\n\r\n9\tБорис\t2\r\n").toUtf8());
}

TEST_F(TextListTest, TwoLinesWithOneIdActOnTheFirst)
{
    auto list = read("4\tfirst\t1\n4\tsecond\t2\n");
    TpdTxtRecord *second = at(list.get(), 1);
    second->SetCnt(20);
    // Save looks its line up by id and stops at the first match, so the first line is overwritten
    // with the second record's values. Delete then removes that same first line and the old
    // "second\t2" remains. Ids must be unique for a record to reach its own line.
    second->Save();
    EXPECT_EQ(fileText(), QByteArray("4\tsecond\t20\n4\tsecond\t2\n"));
    second->Delete();
    EXPECT_EQ(fileText(), QByteArray("4\tsecond\t2\n"));
}

TEST_F(TextListTest, ANewRecordTakesAnIdAboveEveryIdAndWritesItsLineAtOnce)
{
    // The last line has the smallest id: a new record must still not take 6 or 9.
    auto list = read("5\ta\t1\n9\tb\t2\n3\tc\t3\n");
    EXPECT_EQ(list->LastID(), TObjectID::fromInt(9));
    auto *fresh = static_cast<TpdTxtRecord *>(list->AddNew());
    fresh->SetName(QStringLiteral("новая"));
    fresh->Save();
    // The largest id plus one: 9 + 1 = 10, with the line added at the end of the file. The next
    // record gets 11, so the list counts its own new ids too.
    EXPECT_EQ(fresh->GetID(), TObjectID::fromInt(10));
    EXPECT_EQ(fileText(), QStringLiteral("5\ta\t1\n9\tb\t2\n3\tc\t3\n10\tновая\t0\n").toUtf8());

    auto *next = static_cast<TpdTxtRecord *>(list->AddNew());
    next->Save();
    EXPECT_EQ(next->GetID(), TObjectID::fromInt(11));

    // A record with an id that no line has gets a line of its own; deleting an unknown id
    // changes nothing.
    auto *stray = static_cast<TpdTxtRecord *>(list->AddNew());
    stray->SetID(TObjectID::fromInt(40));
    stray->Save();
    stray->SetID(TObjectID::fromInt(41));
    stray->Delete();
    EXPECT_TRUE(fileText().endsWith("11\t\t0\n40\t\t0\n"));
}

TEST_F(TextListTest, RecordsRemovedFromTheListAreDeletedBySaveAll)
{
    const QByteArray text("1\ta\t1\n; note\n2\tb\t2\n3\tc\t3\n4\td\t4\n");
    auto list = read(text);
    list->Remove(at(list.get(), 1));
    // Remove takes the record out of the list at once and the later ones move up: ids 1, 3 and 4
    // now stand at 0, 1 and 2, so cursor 2 means id 4.
    list->SetCursor(2);
    list->DeleteCurrent();
    // Removing only marks the records; the file changes when the list is saved.
    EXPECT_EQ(fileText(), text);
    EXPECT_EQ(list->RemovedCount(), 2);
    list->SaveAll();
    EXPECT_EQ(fileText(), QByteArray("1\ta\t1\n; note\n3\tc\t3\n"));
    EXPECT_EQ(list->RemovedCount(), 0);

    // Clear drops removed records without touching the file.
    list->DeleteAll();
    list->Clear();
    list->SaveAll();
    EXPECT_EQ(fileText(), QByteArray("1\ta\t1\n; note\n3\tc\t3\n"));

    // Read again, the lines deleted are gone from the records too.
    auto again = read(fileText());
    ASSERT_EQ(again->Count(), 2);
    EXPECT_EQ(at(again.get(), 1)->Name(), QStringLiteral("c"));
}

TEST_F(TextListTest, RecordsOutsideATextListAreNotWritten)
{
    auto list = read("1\ta\t1\n");
    // The owner is the session and not a list, so there is no file to write to. Save and Delete
    // pass without an error, and Save hands out no id.
    TpdTxtRecord loose(&session);
    loose.SetName(QStringLiteral("x"));
    loose.Save();
    loose.Delete();
    EXPECT_FALSE(loose.HasID());
    EXPECT_EQ(fileText(), QByteArray("1\ta\t1\n"));
    EXPECT_EQ(loose.Lock(), 0);
    EXPECT_EQ(TPDObject::GetRevision(Record), QStringLiteral("$Revision:1.0$$Revision:1.0$$Revision:1.0$"));
}

TEST_F(TextListTest, AssignTypedCopiesValuesAndKeepsTheId)
{
    auto list = read("1\ta\t1\n2\tb\t2\n");
    TpdTxtRecord *source = at(list.get(), 0);
    TpdTxtRecord *target = at(list.get(), 1);
    source->SetNotes({QStringLiteral("x"), QStringLiteral("y")});
    source->Kind()->SetValueIndex(2);
    // The values of record 1 arrive in record 2, but its id stays 2; copying the id would make
    // both records act on one line.
    target->Assign(source);
    EXPECT_EQ(target->GetID(), TObjectID::fromInt(2));
    EXPECT_EQ(target->Name(), QStringLiteral("a"));
    EXPECT_EQ(target->Cnt(), 1);
    EXPECT_EQ(target->Notes(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(target->Kind()->ValueIndex(), 2);
    EXPECT_EQ(target->Owner(), source->Owner());
}

TEST_F(TextListTest, ReadsABundleEntryAndReportsAFileItCannotWrite)
{
    SetBundleMode(true);
    // The directories of this path are not created, so the text can come only from the bundle
    // entry and a later write has to fail.
    const QString name = folder.filePath(QStringLiteral("missing/dir/Nsi.list"));
    ZelmarBin().Put(name, QStringLiteral("7\tНСИ\t1\n"));
    std::unique_ptr<TpdListTxt> list(TpdListTxt::CreateFromFile(&session, Record, name));
    // The entry is emptied after the list is created, so the records checked below must come from
    // text the list has already read.
    ZelmarBin().Put(name, QString());
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(at(list.get(), 0)->Name(), QStringLiteral("НСИ"));
    at(list.get(), 0)->SetCnt(2);
    const QString failure = failureText([&] { at(list.get(), 0)->Save(); });
    // Only the start of the message is compared, since what follows the colon is the reason for
    // the failure and can differ between systems.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Ошибка записи файла ") + name + QStringLiteral(": "))) << failure.toStdString();
    // The lines in memory stay as the file has them.
    EXPECT_EQ(list->GetLines(), QStringList{QStringLiteral("7\tНСИ\t1")});
}

#include "test_fw_txt.moc"

// The text and XML transfer of business processes and the process files, on Firebird.
#include "flow_fixture.h"

#include <core/base/tests/core_test_util.h>

#include <flow/flow_pd_address.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_process_transfer.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using zelmar::testing::FlowTest;
using zelmar::testing::failureText;

// A process class with header lines of its own, as the finance module's process has.
class TpdExtraLinesProcess : public TpdProcessIn
{
    Q_OBJECT
public:
    // QMetaObject can create an object only through a constructor marked Q_INVOKABLE. Without the
    // mark, fullProcess() and reload() could not build this class from its staticMetaObject.
    Q_INVOKABLE explicit TpdExtraLinesProcess(TFWObject *owner = nullptr)
        : TpdProcessIn(owner)
    { }
    // Plain members without a column behind them: an object read back from the database starts
    // with both empty.
    QString TypeCalc;
    QString Article;
    // The result is whole lines, the last one with its CR LF too, because a row key such as
    // "ProcOpen=" follows directly; without the final break it would be glued to the Article
    // value.
    QString SaveExtraText() override
    {
        return QStringLiteral("TypeCalc=") + TypeCalc + QStringLiteral("\r\nArticle=") + Article
               + QStringLiteral("\r\n");
    }
    // Reads by position, in the order SaveExtraText() writes, and moves index past both lines so
    // that the caller goes on at the first row key. Lines added to one method have to be added to
    // the other in the same place.
    void LoadExtraText(const QStringList &lines, int &index) override
    {
        // mid(9) cuts off "TypeCalc=", so "TypeCalc=2" gives "2"; "Article=" has 8 characters.
        // value() returns an empty string past the end of the list, so a short text gives empty
        // fields instead of an access out of range.
        TypeCalc = lines.value(index++).mid(9);
        Article = lines.value(index++).mid(8);
    }
};

namespace {

const QString Crlf = QStringLiteral("\r\n");

// join() puts breaks between the lines but not after the last, so one more is added: {"A", "B"}
// gives "A\r\nB\r\n".
QString joinLines(const QStringList &lines)
{
    return lines.join(Crlf) + Crlf;
}

// Fixture for the transfer tests. SetUp() stores what a process refers to, fullProcess() stores a
// process with its rows through separate objects, and header() builds file text by hand, so
// reading can be tested without relying on the writer.
class ProcessTransferTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // The test class brings no SQL class of its own and is registered with the one of the
        // plain process.
        RegisterClassOnce(&TpdExtraLinesProcess::staticMetaObject, QString(), &TSQLpdProcessIn::staticMetaObject);
        // The number and name are the ones a file gives in "Tree=4501" and "TreeName=Продажи";
        // fullProcess() and the encoding test repeat them and must change together with this line.
        node = addNode(rootId(), QStringLiteral("Продажи"), 1, 4501);
        // The export row of fullProcess() names this address, so it is stored before a process is
        // built.
        auto *address = new TpdFlowAddress(session);
        address->SetAdres(QStringLiteral("kassa@example.org"));
        address->SetModified(true);
        address->Save();
    }

    // Stores a row of the given kind, tied to p by ID. The row goes to the table and not into the
    // lists p already holds, which is why fullProcess() ends with a reload. A caller that sets
    // more fields on the result has to save it again.
    TpdProcessOut *row(TpdProcessIn *p, int kind, const QString &proc, const QString &name)
    {
        auto *r = new TpdProcessOut(session);
        r->SetProcessInID(p->GetID());
        r->TypeObject()->SetValueIndex(kind);
        r->SetProcExport(proc);
        r->SetName(name);
        r->SetModified(true);
        r->Save();
        return r;
    }

    // A process on the node with a monthly numerator and rows of every kind.
    TpdProcessIn *fullProcess(TPDClass cls = &TpdProcessIn::staticMetaObject)
    {
        // Stored ahead of the process, which points at the numerator by ID.
        auto *seq = new TpdSequences(session);
        seq->SetName(QStringLiteral("Продажи-нум"));
        seq->TypeObject()->SetValueIndex(TpdSequences::TypeMonth);
        seq->SetModified(true);
        seq->Save();
        // Builds the class the caller asked for, so one set-up serves both the plain process and
        // the one with extra lines. The cast holds only for classes derived from TpdProcessIn.
        auto *p = static_cast<TpdProcessIn *>(TPDObject::Create(cls, session));
        p->SetKod(QStringLiteral("SALE"));
        p->SetName(QStringLiteral("Продажа билета"));
        p->SetIsLoged(1);
        p->SetNotClose(1);
        p->SetPDSClass(QStringLiteral("TpdSale"));
        p->SetForm(QStringLiteral("TFormSaleDlg"));
        p->SetProcCreate(QStringLiteral("CreateSale"));
        p->SetProcImport(QStringLiteral("ImportSale"));
        p->SetSequenceID(seq->GetID());
        // Loading is on just while the node's ID and number are set, and is off again before the
        // process is marked as changed and saved.
        p->Loading = true;
        p->SetTreeID(node->GetID());
        p->SetTreeNum(4501);
        p->Loading = false;
        p->SetModified(true);
        p->Save();
        // OpenA has to come first, since the round-trip test expects it straight after the extra
        // lines. OpenB has no name and so covers a row without a note.
        row(p, TpdProcessOut::KindOpen, QStringLiteral("OpenA"), QStringLiteral("Открыть А"));
        row(p, TpdProcessOut::KindOpen, QStringLiteral("OpenB"), QString());
        row(p, TpdProcessOut::KindClose, QStringLiteral("CloseA"), QStringLiteral("Закрыть"));
        // The pointer is kept because the export row below links to this row by ID, so the check
        // row has to be stored before it.
        TpdProcessOut *check = row(p, TpdProcessOut::KindCheck, QStringLiteral("CheckSum"), QStringLiteral("Сумма"));
        check->TypeCheck()->SetName(QStringLiteral("Печать"));
        check->SetFilePath(QStringLiteral("check.sql"));
        check->SetInExt(1);
        check->SetCloseDoc(1);
        // row() has already saved the row once; the fields set since then reach the table only
        // through this second Save().
        check->Save();
        row(p, TpdProcessOut::KindUpdate, QStringLiteral("Upd"), QStringLiteral("Изменение"));
        // Sets fields that the text form writes, such as the address and the next process, along
        // with some that it leaves out, such as FilePath and the link to the check row.
        TpdProcessOut *exp = row(p, TpdProcessOut::KindExport, QStringLiteral("ExportXml"), QStringLiteral("В кассу"));
        exp->SetAddress(QStringLiteral("kassa@example.org"));
        exp->SetFileName(QStringLiteral("sale.xml"));
        exp->SetKodNextProcess(QStringLiteral("NEXT"));
        exp->SetInExt(1);
        exp->SetNotStartAntiExport(1);
        exp->SetOrgKod(QStringLiteral("ORG1"));
        exp->SetFilePath(QStringLiteral("exp.sql"));
        exp->SetCloseDoc(1);
        exp->SetCheckProcID(check->GetID());
        exp->Save();
        // The name and the info differ on purpose: in the text form "Info=" carries the name,
        // "Квитанция", while "amount > 0" does not show up in the print block.
        TpdProcessOut *print = row(p, TpdProcessOut::KindPrint, QStringLiteral("-7"), QStringLiteral("Квитанция"));
        print->SetFilePath(QStringLiteral("kvit.fr3"));
        print->SetInfo(QStringLiteral("amount > 0"));
        print->Save();
        // A fresh object is returned because p was created before its rows were. The caller owns
        // the result.
        return reload(p->GetID(), cls);
    }

    // The class passed in decides which overrides the object has, SaveExtraText() among them, so a
    // process with extra lines must be reloaded as TpdExtraLinesProcess. The caller owns the
    // result.
    TpdProcessIn *reload(TObjectID id, TPDClass cls = &TpdProcessIn::staticMetaObject)
    {
        return static_cast<TpdProcessIn *>(TPDObject::CreateById(cls, session, id));
    }
    // The lookup ignores letter case: "sale" finds a process stored as "SALE".
    std::unique_ptr<TpdProcessIn> byKod(const QString &kod)
    {
        return std::unique_ptr<TpdProcessIn>(TpdProcessIn::CreateByKod(session, kod));
    }
    // Every process's text, in code order: what a file of the whole database would hold.
    QString allText()
    {
        // Goes through the bytes of the export instead of SaveToText(), so that a comparison
        // covers encoding and order as well. Check and update rows are not in this text, and a
        // test that cares about them has to look at their lists.
        std::unique_ptr<TPDList> all(TPDList::CreateAll(session, &TpdProcessIn::staticMetaObject,
            &TpdProcessInList::staticMetaObject));
        return DecodeWindows1251(ProcessesFileBytes(all.get(), QString()));
    }
    // The defaults describe a process without node and numerator. The closing empty line is left
    // out, so the caller can add row lines first; a block without rows needs one more Crlf.
    QString header(const QString &code, const QString &tree = QStringLiteral("0"),
                   const QString &treeName = QString(), const QString &sequence = QString(),
                   const QString &sequenceType = QStringLiteral("нет"))
    {
        // "NotClose=x" is not a number on purpose: the reader is expected to turn it into 0.
        return QStringList {QStringLiteral("Code=") + code, QStringLiteral("Tree=") + tree,
                   QStringLiteral("TreeName=") + treeName, QStringLiteral("Name=Файл ") + code,
                   QStringLiteral("Log=1"), QStringLiteral("NotClose=x"), QStringLiteral("Sequence=") + sequence,
                   QStringLiteral("SequenceType=") + sequenceType, QStringLiteral("PD=TpdDoc"),
                   QStringLiteral("Form=TFormDocDlg"), QStringLiteral("ProcCreate="), QStringLiteral("ProcImport=")}
            .join(Crlf)
            + Crlf;
    }

    TpdTree *node = nullptr;
};

TEST_F(ProcessTransferTest, ProcessWithoutNodeOrNumeratorWritesTheFixedHeader)
{
    std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
    p->SetKod(QStringLiteral("K1"));
    p->SetName(QStringLiteral("Касса"));
    p->SetModified(true);
    p->Save();
    // The argument decides about the closing empty line. With false the text ends after the twelve
    // header lines; with true one more CR LF follows, which is what ends a block in a file.
    EXPECT_EQ(p->SaveToText(false),
        joinLines({QStringLiteral("Code=K1"), QStringLiteral("Tree=0"), QStringLiteral("TreeName="),
            QStringLiteral("Name=Касса"), QStringLiteral("Log=0"), QStringLiteral("NotClose=0"),
            QStringLiteral("Sequence="), QStringLiteral("SequenceType=нет"), QStringLiteral("PD="),
            QStringLiteral("Form="), QStringLiteral("ProcCreate="), QStringLiteral("ProcImport=")}));
    EXPECT_TRUE(p->SaveToText(true).endsWith(QStringLiteral("ProcImport=\r\n\r\n")));
}

TEST_F(ProcessTransferTest, TextRoundTripRestoresRowsNumeratorAndExtraLines)
{
    std::unique_ptr<TpdProcessIn> p(fullProcess(&TpdExtraLinesProcess::staticMetaObject));
    auto *extra = static_cast<TpdExtraLinesProcess *>(p.get());
    extra->TypeCalc = QStringLiteral("2");
    extra->Article = QStringLiteral("Билеты");
    const QString text = p->SaveToText(true);
    // The extra lines stand between the last header line and the first row key, the place where
    // LoadExtraText() must find them.
    EXPECT_TRUE(text.contains(QStringLiteral("ProcImport=ImportSale\r\nTypeCalc=2\r\nArticle=Билеты\r\nProcOpen=OpenA")))
        << qPrintable(text);
    // "Print=" follows "NotAntiExport=" at once, so this also shows that OrgKod, FilePath,
    // CloseDoc and the check link of the export row are not written.
    EXPECT_TRUE(text.contains(QStringLiteral("ProcExport=ExportXml\r\n\tInfo=В кассу\r\n\tAddress=kassa@example.org\r\n"
                                             "\tFileName=sale.xml\r\n\tProcessTo=NEXT\r\n\tInternal=1\r\n"
                                             "\tNotAntiExport=1\r\nPrint=-7\r\n\tInfo=Квитанция\r\n\tPath=kvit.fr3\r\n")))
        << qPrintable(text);

    // The process and its numerator are gone; reading the text makes both again.
    std::unique_ptr<TpdSequences> seq(new TpdSequences(session));
    // If the numerator were not found here, the old one would stay in the database and the reading
    // below could pass without creating one.
    ASSERT_TRUE(seq->LoadByKodValue(QStringLiteral("Продажи-нум")));
    p->Delete();
    seq->Delete();
    std::unique_ptr<TpdExtraLinesProcess> read(new TpdExtraLinesProcess(session));
    const QStringList lines = SplitProcessText(text);
    int index = 0;
    // With a null node ID the node has to come from the tree lines of the text itself. index is
    // moved along by the call, so a reader of several blocks can carry on from where this one
    // stopped.
    read->LoadFromText(lines, index, TObjectID());
    EXPECT_EQ(index, lines.size() - 1); // stops before the closing empty line
    EXPECT_EQ(read->TypeCalc, QStringLiteral("2"));
    EXPECT_EQ(read->Article, QStringLiteral("Билеты"));
    // The comparison uses an object loaded by ID, so it proves that the process and its rows were
    // stored and not just held in memory by read.
    std::unique_ptr<TpdProcessIn> stored(reload(read->GetID(), &TpdExtraLinesProcess::staticMetaObject));
    // The extra fields are not stored, so they are carried over by hand; otherwise the text would
    // have both values empty and differ.
    static_cast<TpdExtraLinesProcess *>(stored.get())->TypeCalc = read->TypeCalc;
    static_cast<TpdExtraLinesProcess *>(stored.get())->Article = read->Article;
    EXPECT_EQ(stored->SaveToText(true), text);
    // Check and update rows are no part of the text form.
    EXPECT_EQ(stored->ProcessCheckList()->Count(), 0);
}

TEST_F(ProcessTransferTest, ReadingAFileTwiceReplacesTheTransferredRowsAndKeepsTheOthers)
{
    std::unique_ptr<TpdProcessIn> p(fullProcess());
    // Two blocks: SALE is in the database already and OTHER is not, so the first reading updates
    // one process and adds another.
    const QString text = p->SaveToText(true) + header(QStringLiteral("OTHER")) + Crlf;
    LoadProcessesFromText(session, text);
    // Taken after the first reading, when OTHER exists too. A second OTHER or doubled rows would
    // make the later text differ from this one.
    const QString once = allText();
    LoadProcessesFromText(session, text);
    EXPECT_EQ(allText(), once);
    std::unique_ptr<TpdProcessIn> same(byKod(QStringLiteral("sale")));
    // The same ID shows that the process was updated in place, so whatever refers to it by ID
    // still holds.
    EXPECT_EQ(same->GetID(), p->GetID());
    EXPECT_EQ(same->ProcessCheckList()->ItemAt(0)->ProcExport(), QStringLiteral("CheckSum"));
    EXPECT_EQ(same->ProcessUpdateList()->ItemAt(0)->ProcExport(), QStringLiteral("Upd"));

    // A header-only block in other letter case updates the process and drops its four kinds.
    LoadProcessesFromText(session, header(QStringLiteral("sale")) + Crlf);
    std::unique_ptr<TpdProcessIn> updated(byKod(QStringLiteral("SALE")));
    EXPECT_EQ(updated->GetID(), p->GetID());
    // The code takes the spelling of the file, although the process was found regardless of case.
    EXPECT_EQ(updated->Kod(), QStringLiteral("sale"));
    EXPECT_EQ(updated->Name(), QStringLiteral("Файл sale"));
    EXPECT_EQ(updated->PDSClass(), QStringLiteral("TpdDoc"));
    EXPECT_EQ(updated->IsLoged(), 1);
    // fullProcess() had set 1; the "x" of the header reads as 0 and replaces it.
    EXPECT_EQ(updated->NotClose(), 0);
    // An empty "Sequence=" clears the link, unlike the tree number 0 below.
    EXPECT_TRUE(updated->SequenceID().isNull());
    EXPECT_EQ(updated->TreeID(), node->GetID()); // "Tree=0" leaves the node alone
    for (TpdProcessOutList *gone : {updated->ProcessOpenList(), updated->ProcessCloseList(),
             updated->ProcessOutList(), updated->ProcessPrintList()})
        EXPECT_EQ(gone->Count(), 0);
    EXPECT_EQ(updated->ProcessCheckList()->ItemAt(0)->ProcExport(), QStringLiteral("CheckSum"));
    EXPECT_EQ(updated->ProcessUpdateList()->ItemAt(0)->ProcExport(), QStringLiteral("Upd"));
}

TEST_F(ProcessTransferTest, RowKeysAtTheEdgesOfABlock)
{
    // An empty "ProcClose=" still makes a row; a last "ProcOpen=" is read like the others and
    // makes its row without a note.
    LoadProcessesFromText(session, header(QStringLiteral("EDGE")) + QStringLiteral("ProcClose=\r\n\tInfo=пусто\r\n")
                                       + QStringLiteral("ProcOpen=Last\r\n\r\n"));
    std::unique_ptr<TpdProcessIn> p(byKod(QStringLiteral("EDGE")));
    // An assertion that stops the test, because the next lines read the first row and need it to
    // exist.
    ASSERT_EQ(p->ProcessCloseList()->Count(), 1);
    EXPECT_EQ(p->ProcessCloseList()->ItemAt(0)->ProcExport(), QString());
    EXPECT_EQ(p->ProcessCloseList()->ItemAt(0)->Name(), QStringLiteral("пусто"));
    // The text has no field for the kind; it follows from the key that opened the row.
    EXPECT_EQ(p->ProcessCloseList()->ItemAt(0)->TypeObject()->ValueIndex(), TpdProcessOut::KindClose);
    ASSERT_EQ(p->ProcessOpenList()->Count(), 1);
    EXPECT_EQ(p->ProcessOpenList()->ItemAt(0)->ProcExport(), QStringLiteral("Last"));
    EXPECT_EQ(p->ProcessOpenList()->ItemAt(0)->Name(), QString());
}

// A valid block GOOD stands in front of the broken one in each case, so the failure comes after
// something has been read. The unchanged text of the database then shows that GOOD was undone as
// well.
TEST_F(ProcessTransferTest, AFailingFileStoresNothingOfItself)
{
    std::unique_ptr<TpdProcessIn> before(fullProcess());
    // Commits the starting state, so that undoing a failed reading goes back to this process and
    // does not remove it.
    session->Commit();
    const QString was = allText();
    const QString good = header(QStringLiteral("GOOD")) + QStringLiteral("ProcOpen=X\r\n\tInfo=x\r\n\r\n");
    // The two unknown keys differ in what follows them, an indented line or the empty line that
    // closes the block. In the cut text that empty line is missing, and the message names the last
    // line present, "\tPath=p".
    const struct
    {
        const char *what;
        QString text;
        QString message;
    } cases[] = {
        {"unknown key", good + header(QStringLiteral("SALE")) + QStringLiteral("ProcOpen=Y\r\n\tInfo=y\r\nBogus=1\r\n\tx\r\n\r\n"),
            QStringLiteral("Некорректный файл для импорта. \r\nBogus=1")},
        {"unknown key on the last line of a block",
            good + header(QStringLiteral("SALE")) + QStringLiteral("ProcOpen=Y\r\n\tInfo=y\r\nBogus=2\r\n\r\n"),
            QStringLiteral("Некорректный файл для импорта. \r\nBogus=2")},
        {"missing node", good + header(QStringLiteral("BAD"), QStringLiteral("5"), QStringLiteral("Касса")) + Crlf,
            QStringLiteral("Узел дерева № 5 Касса не найден.")},
        {"unknown numerator type",
            good + header(QStringLiteral("BAD"), QStringLiteral("0"), QString(), QStringLiteral("Новый"),
                       QStringLiteral("неделя"))
                + Crlf,
            QStringLiteral("Недопустимое значение")},
        {"cut before the closing empty line", good + header(QStringLiteral("CUT")) + QStringLiteral("Print=P\r\n\tInfo=i\r\n\tPath=p"),
            QStringLiteral("Некорректный файл для импорта. \r\n\tPath=p")},
    };
    // The cases share one session, so each later one also needs the failure before it to have left
    // the session usable.
    for (const auto &c : cases) {
        EXPECT_EQ(failureText([&] { LoadProcessesFromText(session, c.text); }), c.message) << c.what;
        EXPECT_EQ(allText(), was) << c.what;
        // The text of the processes would not show a numerator that no process uses, so "Новый" is
        // looked up by itself. It counts as found only if the lookup succeeds and the object has
        // an ID.
        std::unique_ptr<TpdSequences> seq(new TpdSequences(session));
        EXPECT_FALSE(seq->LoadByKodValue(QStringLiteral("Новый")) && seq->HasID()) << c.what;
    }
}

TEST_F(ProcessTransferTest, Windows1251AndUtf8FilesReadTheSame)
{
    QTemporaryDir dir;
    const QString text = header(QStringLiteral("ENC"), QStringLiteral("4501"), QStringLiteral("Продажи"))
                         + QStringLiteral("Print=Чек\r\n\tInfo=Кассовый чек\r\n\tPath=чек.fr3\r\n\r\n");
    // The Cyrillic letters are what makes the two files differ: plain ASCII has the same bytes in
    // both encodings.
    QByteArray cp1251;
    ASSERT_TRUE(EncodeWindows1251(text, cp1251));
    QString seen;
    // The first pass creates ENC from the windows-1251 bytes; the UTF-8 pass finds it by code and
    // updates it.
    for (const QByteArray &bytes : {cp1251, text.toUtf8()}) {
        const QString path = dir.filePath(QStringLiteral("p.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing writes out what is still buffered before the loader opens the same path.
        f.close();
        LoadProcessesFromFile(session, path);
        std::unique_ptr<TpdProcessIn> p(byKod(QStringLiteral("ENC")));
        EXPECT_EQ(p->TreeID(), node->GetID());
        EXPECT_EQ(p->Name(), QStringLiteral("Файл ENC"));
        // The first pass fills seen and so compares the text with itself; the real comparison is
        // made in the second pass.
        if (seen.isEmpty())
            seen = p->SaveToText(true);
        EXPECT_EQ(p->SaveToText(true), seen);
        EXPECT_EQ(p->ProcessPrintList()->ItemAt(0)->FilePath(), QStringLiteral("чек.fr3"));
    }

    // The window's export writes windows-1251 with CR LF, the processes sorted by code.
    std::unique_ptr<TPDList> all(TPDList::CreateAll(session, &TpdProcessIn::staticMetaObject,
        &TpdProcessInList::staticMetaObject));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    SaveProcessesToFile(all.get(), out);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // ENC is the one process in the database here, so the whole file equals its single block,
    // closing empty line included.
    EXPECT_EQ(DecodeWindows1251(f.readAll()), seen);
}

TEST_F(ProcessTransferTest, XmlRoundTripMakesANewProcessWithCheckRowsAndTheirLink)
{
    std::unique_ptr<TpdProcessIn> p(fullProcess());
    XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("tree"));
    // The process is added as a child of the element passed in, so the root plays the part of the
    // tree node.
    p->SaveToXml(xmlDocGetRootElement(doc.get()));
    const QByteArray written = XmlSaveToText(doc.get());
    // Unlike the text form, the XML carries check rows, and the kind of check goes by name.
    EXPECT_TRUE(written.contains("<ProcCheck><ProcExport>CheckSum</ProcExport><Info>Сумма</Info>"
                                 "<NotAntiExport>0</NotAntiExport><FilePath>check.sql</FilePath>"
                                 "<Disable>0</Disable><Internal>1</Internal><CloseDoc>1</CloseDoc>"
                                 "<TypeCheckName>Печать</TypeCheckName></ProcCheck>"))
        << written.constData();
    // The link is written as the name of the check row and resolved again on reading, since the
    // copy's rows get IDs of their own.
    EXPECT_TRUE(written.contains("<CheckProc>Сумма</CheckProc>")) << written.constData();

    // The tree import binds the process to the node it passes and never looks up the code.
    std::unique_ptr<TpdProcessIn> copy(new TpdProcessIn(session));
    // The element belongs to doc: it is not freed here and stays valid as long as doc lives.
    xmlNodePtr element = xmlFirstElementChild(xmlDocGetRootElement(doc.get()));
    copy->LoadFromXml(element, node->GetID());
    EXPECT_NE(copy->GetID(), p->GetID());
    std::unique_ptr<TpdProcessIn> stored(reload(copy->GetID()));
    XmlDocumentPtr again = XmlNewDocument(QStringLiteral("tree"));
    stored->SaveToXml(xmlDocGetRootElement(again.get()));
    // Equal bytes cover the order of rows and elements as well as their values.
    EXPECT_EQ(XmlSaveToText(again.get()), written);
    TpdProcessOut *exp = stored->ProcessOutList()->ItemAt(0);
    // The link must lead to the copy's own check row, although the original has a row with the
    // same name.
    EXPECT_EQ(exp->CheckProcID(), stored->ProcessCheckList()->ItemAt(0)->GetID());
    EXPECT_EQ(stored->ProcessCheckList()->ItemAt(0)->TypeCheck()->Name(), QStringLiteral("Печать"));
    // The original keeps its rows.
    std::unique_ptr<TpdProcessIn> original(reload(p->GetID()));
    EXPECT_EQ(original->ProcessOutList()->ItemAt(0)->CheckProcID(), original->ProcessCheckList()->ItemAt(0)->GetID());

    // A note that no check row of the process carries gives no link; an unknown check kind fails.
    xmlNodePtr checkProc = xmlFirstElementChild(element);
    // Looks at direct children only, because the name ProcExport also occurs inside a row, where
    // it holds the procedure. The pointer ends up null if there is no export row, hence the
    // assertion after the loop.
    for (; checkProc; checkProc = xmlNextElementSibling(checkProc)) {
        if (xmlStrcmp(checkProc->name, BAD_CAST "ProcExport") == 0)
            break;
    }
    ASSERT_TRUE(checkProc);
    // Changes doc itself, which is why the comparison with the written bytes had to come earlier.
    XmlSetChildText(checkProc, QStringLiteral("CheckProc"), QStringLiteral("Нет такой"));
    std::unique_ptr<TpdProcessIn> unlinked(new TpdProcessIn(session));
    unlinked->LoadFromXml(element, node->GetID());
    std::unique_ptr<TpdProcessIn> unlinkedStored(reload(unlinked->GetID()));
    EXPECT_TRUE(unlinkedStored->ProcessOutList()->ItemAt(0)->CheckProcID().isNull());
    // The element keeps the unmatched note from the step before. That reading succeeded, so the
    // failure here comes from the check kind alone.
    XmlSetChildText(element, QStringLiteral("ProcCheck/TypeCheckName"), QStringLiteral("Никакой"));
    std::unique_ptr<TpdProcessIn> bad(new TpdProcessIn(session));
    EXPECT_EQ(failureText([&] { bad->LoadFromXml(element, node->GetID()); }), QStringLiteral("Недопустимое значение"));
}

} // namespace

#include "test_flow_process_transfer.moc"

// Field files of the entry templates: the XML form and the older text form, their ids and
// flags, and the refusal of files that are too large, broken or bring a document type.
#include "engine_fixture.h"

#include <entries/engine/export_process.h>
#include <entries/engine/wire_doc_detail.h>

#include <core/base/fw_exceptions.h>

#include <memory>

using zelmar::testing::EngineTest;

namespace {

// Cases here rewrite the field file of the class that process id(Process) names and read it back
// through the process. The first test writes nothing and so depends on the file the base fixture
// leaves in place.
class FieldFileTest : public EngineTest
{
protected:
    // "id:name:table:flag" of every description of the kind.
    QStringList read(int kind)
    {
        // The file is parsed anew on each call, so a test may rewrite it between two reads and
        // compare both kinds of list.
        std::unique_ptr<TpdWireDocDetailList> list(
            TpdWireDocDetailList::CreateFromFieldFile(session, kind, id(Process)));
        QStringList out;
        for (int i = 0; i < list->Count(); ++i) {
            const TpdWireDocDetail *d = list->ItemAt(i);
            // The three strings go in through one arg call, which substitutes in a single pass: a
            // field name holding something like %3 would come out unchanged.
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(d->GetID().toInt())
                       .arg(d->NamePd(), d->TableName(), d->IsObject() ? QStringLiteral("T") : QStringLiteral("F"));
        }
        return out;
    }
    void removeXml() { QFile::remove(reportsFolder() + QStringLiteral("Wire/WireTpdEngineTestDoc.xml")); }
    void writeText(const QByteArray &bytes)
    {
        // The XML file has to go first: while it exists the reader takes it and never looks at the
        // text form.
        removeXml();
        writeReportFile(QStringLiteral("Wire/WireTpdEngineTestDoc"), bytes);
    }
    QString errorOf(int kind)
    {
        // An empty result means that the read succeeded. Exceptions of other types are not caught
        // and fail the test.
        try {
            read(kind);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(FieldFileTest, TheXmlFormNumbersDocumentFieldsFromZeroAndLineFieldsFromTenThousand)
{
    EXPECT_EQ(read(TpdWireDocDetailList::DocFields),
              (QStringList {"0:Dat::F", "1:Num::F", "2:CurrencyId::F", "3:OrgId:ORG:T", "4:Psum::F"}));
    EXPECT_EQ(read(TpdWireDocDetailList::LineFields),
              (QStringList {"10000:ServiceId:SERVICE:T", "10001:Psum::F", "10002:Rem::F"}));
}

TEST_F(FieldFileTest, WithoutTheLinesElementTheLineListIsEmptyAndTheDocumentListWhole)
{
    // With no lines element the lookup of that part gives null, so the line list stays empty
    // without an error, while the doc part is read as usual.
    writeFieldFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<root><wire PDSClass="TpdEngineTestDoc"><doc><field NamePD="Dat" IsObject="false" TableName="" PropType="TDateTime" DocInfo="dat"/></doc></wire></root>)");
    EXPECT_EQ(read(TpdWireDocDetailList::LineFields), QStringList());
    std::unique_ptr<TpdWireDocDetailList> docs(
        TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::DocFields, id(Process)));
    ASSERT_EQ(docs->Count(), 1);
    EXPECT_EQ(docs->ItemAt(0)->DocInfo(), QStringLiteral("dat"));
    EXPECT_EQ(docs->ItemAt(0)->PropType(), QStringLiteral("TDateTime"));
}

TEST_F(FieldFileTest, IsObjectIsTrueForTrueInAnyCaseOrANonZeroNumberOnly)
{
    const struct
    {
        const char *text;
        bool expected;
    } cases[] = {{"True", true}, {"TRUE", true}, {"true", true}, {"1", true}, {"2", true},
                 {"yes", false}, {"0", false}, {"", false},   {"false", false}};
    for (const auto &c : cases) {
        // The tested value is pasted into the markup as it stands, so a new case must not contain
        // a quote, an ampersand or an angle bracket.
        writeFieldFile(QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><root><wire><doc><field NamePD="OrgId" IsObject=")")
                       + c.text + R"(" TableName="ORG" PropType="TObjectID"/></doc><lines/></wire></root>)");
        const QStringList got = read(TpdWireDocDetailList::DocFields);
        ASSERT_EQ(got.size(), 1) << c.text;
        EXPECT_EQ(got.first().endsWith(QLatin1String(":T")), c.expected) << c.text;
    }
}

TEST_F(FieldFileTest, TheTextFormSkipsItsFirstLineAndKeepsNamesWhole)
{
    // Split at the breaks, this gives index 0 "x", 1 the document marker, 2 "Dat", 3 an empty
    // line, 4 the line marker and 5 "Psum*". The ids below are these indexes, and the empty line
    // inside the section counts as a field without a name.
    writeText("x\r\n_aDocFields_:\r\nDat\r\n\r\n_aLinesFields_:\r\nPsum*\r\n");
    EXPECT_EQ(read(TpdWireDocDetailList::DocFields), (QStringList {"2:Dat::F", "3:::F"}));
    EXPECT_EQ(read(TpdWireDocDetailList::LineFields), (QStringList {"5:Psum*::F"}));
    // A marker on the first line is never read: no document fields.
    writeText("_aDocFields_:\nDat\n_aLinesFields_:\nRem\n");
    // Reading starts at index 1, so "Dat" stands outside any section; the line marker at index 2
    // then opens one for "Rem" at index 3.
    EXPECT_EQ(read(TpdWireDocDetailList::DocFields), QStringList());
    EXPECT_EQ(read(TpdWireDocDetailList::LineFields), (QStringList {"3:Rem::F"}));
    // windows-1251 when the bytes are no UTF-8.
    writeText("x\n_aDocFields_:\n\xD1\xF3\xEC\xEC\xE0\n");
    // The byte D1 opens a two-byte UTF-8 sequence, but F3 cannot continue it, so the text is not
    // valid UTF-8 and the other encoding is used.
    EXPECT_EQ(read(TpdWireDocDetailList::DocFields), (QStringList {QString::fromUtf8("2:Сумма::F")}));
}

TEST_F(FieldFileTest, AMissingTextFileIsAnOpenError)
{
    removeXml();
    // With neither form on disk the reader falls through to the text path, and opening that is
    // what fails.
    EXPECT_TRUE(errorOf(TpdWireDocDetailList::DocFields).startsWith(QStringLiteral("Не могу открыть файл ")));
}

TEST_F(FieldFileTest, LargeBrokenOrTypedFilesAreRefusedNamingTheFile)
{
    const QString path = reportsFolder() + QStringLiteral("Wire/WireTpdEngineTestDoc.xml");
    // The content itself is well formed and only padded with spaces, so size is the one ground for
    // refusing it.
    const QByteArray big = defaultFieldFile() + QByteArray(1024 * 1024, ' ');
    const QByteArray truncated = defaultFieldFile().left(200);
    const QByteArray typed = R"(<?xml version="1.0"?><!DOCTYPE root [<!ENTITY e "x">]><root><wire><doc><field NamePD="&e;"/></doc></wire></root>)";
    for (const QByteArray &bytes : {big, truncated, typed}) {
        writeFieldFile(bytes);
        const QString error = errorOf(TpdWireDocDetailList::DocFields);
        // Just the common beginning is compared, because the reason after the path differs between
        // the three files.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Файл описания полей проводок ") + path)) << error.toStdString();
    }
}

TEST_F(FieldFileTest, AClassNameNoRegisteredClassBearsIsRefusedBeforeAnyPathIsBuilt)
{
    qint64 process = 7300;
    for (const char *name : {"TpdNoSuchDoc", "..\\..\\etc\\passwd", "Tpd Engine", ""}) {
        // Every name gets a process row of its own, with ids from 7301 to 7304, since the class
        // name is looked up through the process.
        exec(QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (%1, 'X%1', 'X', '%2')")
                 .arg(++process)
                 .arg(QString::fromLatin1(name)));
        try {
            TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::DocFields, id(process));
            ADD_FAILURE() << name;
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Не найден класс документа ") + QString::fromLatin1(name));
        }
    }
}

} // namespace

// The exchange file: writer, reader and the round trip between two installations.
#include "exchange_fixture.h"

#include <flow/exchange/flow_exchange_xml.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <iostream>

using namespace zelmar::testing;

namespace {

// Writes exchange files from SQL templates, reads them in, and carries records between two
// installations. build() runs a template through BuildExchangeXml and returns the file; file() and
// org() make input for the reader by hand; import() reads it on the second session and collects
// the statuses the reader put into the document. The register sys_export_from links sender, table
// and foreign id to a local id, and the tests check it beside the data tables. Tests commit their
// own rows on the first session before the import needs them.
class ExchangeXmlTest : public ExchangeTest
{
protected:
    // Builds a file from a template text and returns the document's text.
    QByteArray build(const QString &templateText, const QString &caption = QStringLiteral("Экспорт"))
    {
        // Template and output have fixed names and are replaced by each call, so a test can build
        // several files one after another.
        putText(QStringLiteral("exchange\\export.sql"), templateText);
        const QString path = files.filePath(QStringLiteral("out.xml"));
        // The arguments come back in the file: R7 as recipient, 12 as num, 900200 as the value of
        // DocID. The sender is not passed; it comes from the installation.
        BuildExchangeXml(path, QStringLiteral("exchange\\export.sql"), QStringLiteral("R7"), caption,
            QStringLiteral("12"), TDateTime::now(), QStringLiteral("900200"));
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    static QString body(const QByteArray &xml)
    {
        const QString text = QString::fromUtf8(xml);
        const int from = int(text.indexOf(QLatin1String("<body>")));
        const int to = int(text.indexOf(QLatin1String("</body>")));
        // 7 is the length of the closing tag, which is kept in the result. If a tag is missing the
        // whole text is returned, so a failed comparison shows what was really written.
        return from < 0 || to < 0 ? text : text.mid(from, to - from + 7);
    }

    // An exchange file of sender S1 with the records of the NSI and DOC sections.
    static QByteArray file(const QString &nsi, const QString &doc, const QString &sender = QStringLiteral("S1"))
    {
        // Everything stands on one line, which the error texts with a line number rely on. The num
        // 3 is later looked up in the register.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><file><caption/><num>3</num>"
                               "<senderName>A</senderName><sender>")
            + sender + QStringLiteral("</sender><recipient>R7</recipient><dat>15.12.2026</dat><body><NSI>") + nsi
            + QStringLiteral("</NSI><DOC>") + doc + QStringLiteral("</DOC></body></file>"))
            .toUtf8();
    }

    // Imports a text on the second session and gives back the annotated statuses in order.
    QStringList import(const QByteArray &xml)
    {
        XmlDocumentPtr doc = XmlLoadFromText(xml);
        ImportExchangeFile(doc.get());
        // The import works in the second session's transaction and leaves it open, so the commit
        // is needed before the tests query the tables.
        second->Commit();
        QStringList statuses;
        const QString text = QString::fromUtf8(XmlSaveToText(doc.get()));
        // 12 is the length of the opening tag, and indexOf gives -1 after the last one. Each
        // status is taken separately, so a record that matched by two keys contributes two
        // entries.
        for (int at = int(text.indexOf(QLatin1String("<IMP_STATUS>"))); at >= 0;
             at = int(text.indexOf(QLatin1String("<IMP_STATUS>"), at + 1))) {
            const int end = int(text.indexOf(QLatin1String("</IMP_STATUS>"), at));
            statuses << text.mid(at + 12, end - at - 12);
        }
        return statuses;
    }

    double importMany(int count);
    // The name is wrapped in CDATA and may hold characters such as & or ;. The key is put in as it
    // is and must be valid XML text.
    static QString org(const QString &id, const QString &kod, const QString &name)
    {
        return QStringLiteral("<EX_ORG><ID>") + id + QStringLiteral("</ID><KOD CHECKING=\"true\">") + kod
            + QStringLiteral("</KOD><NAME><![CDATA[") + name + QStringLiteral("]]></NAME></EX_ORG>");
    }
};

// One select and what the writer makes of it. An expected text starting with "<" is the body;
// otherwise it is the tail of an error message.
struct WriterCase
{
    const char *select;
    const char *expected; // the body, or the error text after the template path
};

TEST_F(ExchangeXmlTest, WriterClassifiesColumns)
{
    // Column names steer the output. KODVALUE_KOD gives KOD marked as a key, KODVALUEARRAY_SERIES
    // a part of a composite key, EX_ORG__ID a reference to table EX_ORG, and a _CDATA ending wraps
    // the value. That ending wins over the key prefix: KODVALUE_X_CDATA becomes a plain
    // KODVALUE_X. NSI '1' selects the NSI section, no NSI column the DOC section. ID is required
    // in both, a key only in NSI.
    const WriterCase cases[] = {
        {"select 'EX_ORG' as TABLENAME, '1' as NSI, 5 as ID, 7 as KODVALUE_KOD, 'O''Neil & <Co>' as NAME_CDATA "
         "from rdb$database",
            "<body><NSI><EX_ORG><ID>5</ID><KOD CHECKING=\"true\">7</KOD><NAME><![CDATA[O'Neil & <Co>]]></NAME>"
            "</EX_ORG></NSI><DOC/></body>"},
        {"select 'EX_ORG' as TABLENAME, '1' as NSI, 5 as ID, 'AB' as KODVALUEARRAY_SERIES, 'x' as KODVALUE_X_CDATA "
         "from rdb$database",
            "<body><NSI><EX_ORG><ID>5</ID><SERIES CHECKINGARRAY=\"true\">AB</SERIES><KODVALUE_X><![CDATA[x]]>"
            "</KODVALUE_X></EX_ORG></NSI><DOC/></body>"},
        {"select 'EX_DOC' as TABLENAME, 6 as ID, 5 as EX_ORG__ID, 2.5 as SUMMA, cast(null as varchar(5)) as NOTE "
         "from rdb$database",
            "<body><NSI/><DOC><EX_DOC><ID>6</ID><EX_ORG_ID TABLE=\"EX_ORG\">5</EX_ORG_ID><SUMMA>2.5</SUMMA>"
            "<NOTE></NOTE></EX_DOC></DOC></body>"},
        {"select 'EX_ORG' as TABLENAME, '1' as NSI, 5 as ID from rdb$database where 1 = 0",
            "<body><NSI/><DOC/></body>"},
        {"select 'EX_DOC' as TABLENAME, 5 as NUM from rdb$database", ". Пустое поле ID для таблицы EX_DOC"},
        {"select 'EX_ORG' as TABLENAME, '1' as NSI, 5 as ID, 'n' as NAME from rdb$database",
            ". Пустое поле KODVALUE для таблицы EX_ORG"},
    };
    // With a decimal comma in force the amount 2.5 must still be written with a point, since the
    // file is read on machines with other settings.
    fwSetDecimalSeparator(QLatin1Char(','));
    for (const WriterCase &c : cases) {
        SCOPED_TRACE(c.select);
        // The select is placed between double quotes, so a case may use single quotes only.
        const QString text = QStringLiteral("Result = \"") + QString::fromUtf8(c.select) + QStringLiteral("\";");
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(QLatin1Char('<'))) {
            // Line feeds are removed, so the comparison covers the elements and not how the writer
            // breaks its lines.
            EXPECT_EQ(body(build(text)).remove(QLatin1Char('\n')), expected);
        } else {
            try {
                build(text);
                ADD_FAILURE() << "no error";
            } catch (const EFWError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("Ошибка настройки в файле exchange\\export.sql") + expected);
            }
        }
        // Checked after the failing cases too: the writer must put the user's separator back even
        // when it leaves with an exception.
        EXPECT_EQ(fwDecimalSeparator(), QLatin1Char(','));
    }
    // The separator is global; a null character takes the setting back for the tests that follow.
    fwSetDecimalSeparator(QChar());
}

TEST_F(ExchangeXmlTest, WriterHeaderAndBoundParameters)
{
    // The caption's parameters and DocID reach the statements as bound values.
    const QString xml = QString::fromUtf8(build(
        QStringLiteral("Result = \"select 'EX_DOC' as TABLENAME, cast(:DocID as integer) as ID, "
                       "cast(:Org as varchar(20)) as ORG, cast(:Kind as varchar(20)) as KIND from rdb$database;\";"),
        QStringLiteral("[Org]=O'Neil;[Kind]=A")));
    // The declaration as installations have always written it; the reader takes it (the round
    // trip below) as well as the standard one (the reader tests).
    EXPECT_TRUE(xml.startsWith(QLatin1String("<?xml version = '1.0' encoding='utf-8'?>\n<!--"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<!-- Подготовлено с помощью программы Зелмар "))) << xml.toStdString();
    // The caption is copied unchanged, brackets and apostrophe included, although its parameters
    // are also taken apart for the statement.
    EXPECT_TRUE(xml.contains(QLatin1String("<caption>[Org]=O'Neil;[Kind]=A</caption><num>12</num>")));
    EXPECT_TRUE(xml.contains(QLatin1String("<sender>S1</sender><recipient>R7</recipient>")));
    // O'Neil arrives whole because it is bound. Pasted into the statement's text, its apostrophe
    // would have ended the literal.
    EXPECT_TRUE(xml.contains(QLatin1String("<EX_DOC><ID>900200</ID><ORG>O'Neil</ORG><KIND>A</KIND></EX_DOC>")))
        << xml.toStdString();
}

TEST_F(ExchangeXmlTest, ParseInfoParams)
{
    struct Case
    {
        const char *caption;
        QStringList names;
        QStringList values;
    };
    // Names and values are parallel lists. The parameters come in reverse order between two empty
    // entries in front and one behind: "[Org]=5;[Type]=A" gives Type at index 2 and Org at index
    // 3. A caption without parameters gives three empty entries.
    const Case cases[] = {
        {"Экспорт", {"", "", ""}, {"", "", ""}},
        {"[Org]=5;[Type]=A", {"", "", "Type", "Org", ""}, {"", "", "A", "5", ""}},
        {"[Org]=5", {"", "", "Org", ""}, {"", "", "5", ""}},
    };
    for (const Case &c : cases) {
        QStringList names;
        QVariantList values;
        ParseInfoParams(QString::fromUtf8(c.caption), names, values);
        // Compared as text, so an unset value and an empty string count as the same.
        QStringList valueTexts;
        for (const QVariant &v : values)
            valueTexts << v.toString();
        EXPECT_EQ(names, c.names) << c.caption;
        EXPECT_EQ(valueTexts, c.values) << c.caption;
    }
}

TEST_F(ExchangeXmlTest, ReaderStatusesAndRegister)
{
    // A row of the receiving installation with key 7. Record 12 of the file carries the same key
    // and must be linked to it, not inserted.
    exec(QStringLiteral("insert into ex_org (id, kod, name) values (900001, '7', 'Здешний')"));
    session->Commit();
    // New, key match, then the same file again and the same id from another sender.
    const QByteArray first = file(org(QStringLiteral("11"), QStringLiteral("8"), QStringLiteral("O'Neil; Ltd"))
            + org(QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("x")),
        QStringLiteral("<EX_DOC><ID>21</ID><EX_ORG_ID TABLE=\"EX_ORG\">11</EX_ORG_ID><NOTE>n</NOTE></EX_DOC>"
                       "<EX_DOC><ID>22</ID><EX_ORG_ID TABLE=\"EX_ORG\">0</EX_ORG_ID><NOTE/></EX_DOC>"));
    // The statuses follow the order of the file: organisation 11 is new, 12 matches by KOD, and
    // both documents are new.
    EXPECT_EQ(import(first),
        (QStringList {"Добавлена новая запись", "Найдено соответствие. Поле: KOD Значение: 7", "Добавлена новая запись",
            "Добавлена новая запись"}));
    // All four ids are in the register now, so nothing is inserted or compared by key a second
    // time.
    EXPECT_EQ(import(first),
        (QStringList {"Повторный экспорт", "Повторный экспорт", "Повторный экспорт", "Повторный экспорт"}));
    // Id 11 is known for S1, but the register keeps ids by sender. From S2 the same number is
    // another record and is inserted.
    EXPECT_EQ(import(file(org(QStringLiteral("11"), QStringLiteral("9"), QStringLiteral("y")), QString(),
                  QStringLiteral("S2"))),
        QStringList {"Добавлена новая запись"});

    EXPECT_EQ(scalar(QStringLiteral("select name from ex_org where kod = '8'")).toString(), QStringLiteral("O'Neil; Ltd"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_org")).toInt(), 3); // the own row and two new ones
    // The matched record points to the id of the row that was already there.
    EXPECT_EQ(scalar(QStringLiteral("select id_to from sys_export_from where org_kod = 'S1' and id_from = 12")).toLongLong(),
        900001);
    // The document refers to the local id of the organisation; a reference "0" is NULL.
    EXPECT_EQ(scalar(QStringLiteral("select d.org_id - o.id from ex_doc d join ex_org o on o.kod = '8' "
                                    "where d.note = 'n'"))
                  .toInt(),
        0);
    // coalesce turns NULL into -1, which keeps it apart from a stored 0. The condition also shows
    // that the empty NOTE element was stored as an empty string.
    EXPECT_TRUE(scalar(QStringLiteral("select coalesce(org_id, -1) from ex_doc where note = ''")).toInt() == -1);
    // The 3 is the file's num from its header, kept with the record so that its origin can be
    // traced.
    EXPECT_EQ(scalar(QStringLiteral("select rec_type || ':' || num from sys_export_from "
                                    "where table_name = 'EX_DOC' and id_from = 21"))
                  .toString(),
        QStringLiteral("0:3"));
}

TEST_F(ExchangeXmlTest, ReaderCompositeKeyAndEmptyKeys)
{
    // The row has both the single key 7 and the series AB, so one incoming record can match it in
    // two ways.
    exec(QStringLiteral("insert into ex_org (id, kod, series, name) values (900001, '7', 'AB', 'Здешний')"));
    session->Commit();
    // The single key matches and so does the composite key: two statuses. Empty keys insert.
    const QByteArray xml = file(QStringLiteral("<EX_ORG><ID>31</ID><KOD CHECKING=\"true\">7</KOD>"
                                               "<SERIES CHECKINGARRAY=\"true\">AB</SERIES><NAME/></EX_ORG>"
                                               "<EX_ORG><ID>32</ID><KOD CHECKING=\"true\"></KOD><NAME>e</NAME></EX_ORG>"),
        QString());
    EXPECT_EQ(import(xml),
        (QStringList {"Найдено соответствие. Поле: KOD Значение: 7", "Найдено соответствие. Поле: SERIES Значение: AB",
            "Добавлена новая запись"}));
    // Each of the two matches writes its own register row, both leading to the same local id. A
    // lookup by sender id must therefore expect more than one row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_export_from where id_from = 31 and id_to = 900001")).toInt(), 2);
}

TEST_F(ExchangeXmlTest, BadFilesFailWholeAndAreMovedAside)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        const char *message; // the start of the error text
    };
    // A valid record that comes before the fault in some of the cases. If it were kept, the counts
    // at the end of the loop would not be 0.
    const QByteArray goodOrg = org(QStringLiteral("41"), QStringLiteral("5"), QStringLiteral("a")).toUtf8();
    QByteArray cp1251 = file(QString(), QString());
    // The bytes are put in after the conversion to UTF-8; passed through a QString they would have
    // been encoded properly. The file still declares utf-8, so the parser has to reject it.
    cp1251.replace("<NSI></NSI>", "<NSI><EX_ORG><ID>1</ID><KOD CHECKING=\"true\">1</KOD><NAME>\xcf\xf0\xe8</NAME></EX_ORG></NSI>");
    // 150 bytes end inside the date in the header, after "15.12.202", so the truncated file breaks
    // off well before its body. The others parse or fail for one reason each, and only the start
    // of the message is compared.
    const Case cases[] = {
        {"truncated.xml", file(QString::fromUtf8(goodOrg), QString()).left(150), "Ошибка разбора XML в файле "},
        {"cp1251.xml", cp1251, "Ошибка разбора XML в файле "},
        {"noroot.xml", "<?xml version=\"1.0\"?><files><body/></files>", "Ошибка загрузки: в файле обмена нет корневого"},
        {"unknown.xml",
            file(QString::fromUtf8(goodOrg),
                QStringLiteral("<EX_DOC><ID>51</ID><EX_ORG_ID TABLE=\"ORG\">99</EX_ORG_ID></EX_DOC>")),
            "Ошибка! Неопределен идентификатор для справочника. \r\nТаблица ORG код офиса S1 ID_FROM=99"},
        {"sender.xml", file(QString::fromUtf8(goodOrg), QString(), QStringLiteral("../x")),
            "Недопустимое имя отправителя в файле обмена: \"../x\""},
        {"record.xml", file(QStringLiteral("<EX_ORG..><ID>1</ID></EX_ORG..>"), QString()),
            "Недопустимое имя записи в файле обмена: \"EX_ORG..\""},
        {"noid.xml", file(QStringLiteral("<EX_ORG><ID/><KOD CHECKING=\"true\">1</KOD></EX_ORG>"), QString()),
            "Ошибка загрузки поле ID неопеределено"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromUtf8(c.name), c.content);
        // A file that does not parse is named with the line where the parser stopped.
        QString expected = QString::fromUtf8(c.message);
        // Messages that end this way are completed with the path and the line. The files have no
        // line breaks, so the line is 1.
        if (expected.endsWith(QLatin1String("в файле ")))
            expected += path + QStringLiteral(", строка 1: ");
        try {
            ImportExchangeFileAt(path);
            ADD_FAILURE() << "imported";
        } catch (const EFWError &e) {
            EXPECT_TRUE(e.message().startsWith(expected)) << e.message().toStdString();
        }
        // The rejected file is gone from its old name and kept under the same base name, e.g.
        // noid.xml as noid.bad, so a later run does not pick it up again.
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(QFile::exists(QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName()
            + QStringLiteral(".bad")));
        // Both tables are empty after each case, so a file is taken in completely or not at all,
        // and the next case starts from the same state.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_org")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_export_from")).toInt(), 0);
    }
}

TEST_F(ExchangeXmlTest, ScriptsOfTheSenderFolderWhenTextsAreFiles)
{
    // Outside bundle mode the SQL texts are looked up as files below the reports folder, which is
    // pointed at the test's folder here.
    SetBundleMode(false);
    ReportsFolder() = files.path();
    // The sender's code from the file header is the name of the last folder, which lets one sender
    // have scripts of its own.
    const QString folder = files.filePath(QStringLiteral("SQL/sys_export_to/S1"));
    QDir().mkpath(folder);
    QDir().mkpath(files.filePath(QStringLiteral("SQL/sys_export_from")));
    // The reports folder now holds nothing but what the test puts there, so the general script the
    // import also needs is copied from the source tree.
    ASSERT_TRUE(QFile::copy(sourceDir() + QStringLiteral("/core/system/texts/SQL/sys_export_from/Sync.sql"),
        files.filePath(QStringLiteral("SQL/sys_export_from/Sync.sql"))));
    // Table and purpose form the script's name. It writes the constant 'from S1' as the name,
    // which the record itself does not contain, so the result tells which script ran.
    QFile f(folder + QStringLiteral("/EX_ORG.InsertByKodValue.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Result = \"insert into ex_org (id, kod, name) values (:NewID, :KOD, 'from S1')\";");
    // Closing writes out the buffered text; the import would otherwise find the file empty.
    f.close();
    // The key is empty, so no match is looked for and the record goes to the insert script.
    const QString path = writeFile(QStringLiteral("s1.xml"),
        file(QStringLiteral("<EX_ORG><ID>61</ID><KOD CHECKING=\"true\"></KOD></EX_ORG>"), QString()));
    const TExchangeImportCount count = ImportExchangeFileAt(path);
    EXPECT_EQ(count.nsi, 1);
    EXPECT_EQ(scalar(QStringLiteral("select name from ex_org")).toString(), QStringLiteral("from S1"));
    // The annotated file is written back.
    QFile annotated(path);
    ASSERT_TRUE(annotated.open(QIODevice::ReadOnly));
    const QString back = QString::fromUtf8(annotated.readAll());
    EXPECT_TRUE(back.contains(QStringLiteral("<IMP_STATUS>Добавлена новая запись</IMP_STATUS>")));
    EXPECT_TRUE(back.startsWith(QLatin1String("<?xml version = '1.0' encoding='utf-8'?>"))) << back.toStdString();
    ReportsFolder().clear();
}

TEST_F(ExchangeXmlTest, RoundTripToAnotherInstallation)
{
    // These ids are far above those the other installation hands out, which the last check of this
    // test uses to tell translated ids from copied ones.
    exec(QStringLiteral("insert into ex_org (id, kod, name) values (900100, 'K1', 'O''Neil')"));
    exec(QStringLiteral("insert into ex_org (id, kod, name) values (900101, 'K2', 'Второй')"));
    session->Commit();
    // A ";" inside a value: written through a connection of its own, which runs no scripts.
    execOn(database(), QStringLiteral("insert into ex_doc (id, org_id, note) values (900200, 900100, 'n;1')"));
    exec(QStringLiteral("insert into ex_doc (id, org_id, note) values (900201, 900101, 'n2')"));
    // Two statements in one template, divided by ";". The organisations go to the NSI section and
    // the documents to DOC, so each reference is known by the time a document needs it.
    putText(QStringLiteral("exchange\\export.sql"),
        QStringLiteral("Result = \"select 'EX_ORG' as TABLENAME, '1' as NSI, id as ID, kod as KODVALUE_KOD, "
                       "name as NAME from ex_org order by id; "
                       "select 'EX_DOC' as TABLENAME, id as ID, org_id as EX_ORG__ID, note as NOTE_CDATA "
                       "from ex_doc order by id\";"));
    const QString path = files.filePath(QStringLiteral("a_to_b.xml"));
    BuildExchangeXml(path, QStringLiteral("exchange\\export.sql"), QStringLiteral("B"), QStringLiteral("Экспорт"),
        QStringLiteral("1"), TDateTime::now(), QStringLiteral("900200"));

    TSDIBSession *b = otherInstallation();
    // The import writes through whatever is set as second session. It is exchanged for the other
    // installation's session for this one call and put back right after.
    SetSecondSession(b);
    const TExchangeImportCount count = ImportExchangeFileAt(path);
    SetSecondSession(second);
    EXPECT_EQ(count.nsi, 2);
    EXPECT_EQ(count.docs, 2);
    // Joined through org_id, so a document linked to the wrong organisation would show up as a
    // wrong pair, and a dangling reference as a missing one.
    const QString rows = QStringLiteral(
        "select list(o.kod || '/' || o.name || '/' || d.note, '|') from ex_doc d join ex_org o on o.id = d.org_id");
    EXPECT_EQ(scalarOn(otherDatabase, rows).toString(), QStringLiteral("K1/O'Neil/n;1|K2/Второй/n2"));
    // Ids were translated through the register, not copied.
    EXPECT_EQ(scalarOn(otherDatabase,
                  QStringLiteral("select count(*) from ex_doc d join sys_export_from r on r.id_to = d.id "
                                 "and r.table_name = 'EX_DOC' and r.org_kod = 'S1' where d.id < 900000 "
                                 "and r.id_from in (900200, 900201)"))
                  .toInt(),
        2);
}

} // namespace

namespace {

// Imports a file of `count` new reference and `count` new document records (each document
// refers to one of the references) and answers the seconds it took.
double ExchangeXmlTest::importMany(int count)
{
    QString nsi, docs;
    for (int i = 1; i <= count; ++i) {
        // For i = 3 this gives organisation 3 with key K3 and a document 100003 that refers to 3
        // and carries the note n3. Key and note share the number, so the links can be checked
        // afterwards.
        nsi += org(QString::number(i), QStringLiteral("K") + QString::number(i), QStringLiteral("Организация ") + QString::number(i));
        docs += QStringLiteral("<EX_DOC><ID>%1</ID><EX_ORG_ID TABLE=\"EX_ORG\">%2</EX_ORG_ID><NOTE>n%2</NOTE></EX_DOC>")
                    .arg(100000 + i)
                    .arg(i);
    }
    XmlDocumentPtr doc = XmlLoadFromText(file(nsi, docs));
    // Started after the text has been built and parsed, so the time covers the import and the
    // commit alone.
    QElapsedTimer timer;
    timer.start();
    const TExchangeImportCount n = ImportExchangeFile(doc.get());
    second->Commit();
    const double seconds = timer.elapsed() / 1000.0;
    EXPECT_EQ(n.nsi, count);
    EXPECT_EQ(n.docs, count);
    return seconds;
}

// A file of some hundred records imports completely, every record stored once with its
// reference translated (a template compiled once runs with each record's values only); the
// time bound only catches a gross slowness, as the machine's load varies the time severalfold.
TEST_F(ExchangeXmlTest, AFileOfManyRecordsImportsQuicklyAndCompletely)
{
    const int count = 300;
    // Reads the number of the transaction the query runs in. The difference between two readings
    // tells how many the database has started in between.
    const auto transactionNumber = [this] {
        return scalar(QStringLiteral("select current_transaction from rdb$database")).toLongLong();
    };
    // Has to be read before the import. 600 records with a transaction per new id would raise the
    // number by at least 600; the limit is 300 / 2 = 150.
    const qint64 before = transactionNumber();
    const double seconds = importMany(count);
    EXPECT_LT(seconds, 120.0);
    // New ids come from the session's reserved ranges: a transaction of its own per drawn id made
    // each record dearer than the one before while the file's transaction stayed open.
    EXPECT_LT(transactionNumber() - before, count / 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_org")).toInt(), count);
    // Together with the next query this covers completeness: all 300 documents exist, and for each
    // the digits after the K of its organisation's key equal those in its note.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_doc")).toInt(), count);
    // Every document points at the organisation its sender's reference named.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_doc d join ex_org o on o.id = d.org_id "
                                    "where d.note = 'n' || substring(o.kod from 2)"))
                  .toInt(),
        count);
    // One register row per record, 300 organisations and 300 documents. More would mean a record
    // registered twice.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_export_from")).toInt(), 2 * count);
}

// The import rate, run by hand: --gtest_also_run_disabled_tests --gtest_filter=*ImportRate*
TEST_F(ExchangeXmlTest, DISABLED_ImportRate)
{
    // The variable sets the number of organisations, and as many documents are added. A value that
    // is not a number is read as 0.
    const int count = qEnvironmentVariableIsSet("ZELMAR_IMPORT_RATE_COUNT") ? qEnvironmentVariableIntValue("ZELMAR_IMPORT_RATE_COUNT") : 5000;
    const double seconds = importMany(count);
    // Both kinds are counted, so the default of 5000 is reported as 10000 records. Nothing is
    // checked against a limit here.
    std::cout << "imported " << 2 * count << " records in " << seconds << " s: " << (2 * count) / seconds
              << " records per second\n";
}

} // namespace

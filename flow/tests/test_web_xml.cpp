// Publications of query rows as XML files from script templates, and their sending by HTTP
// POST to a fake server on 127.0.0.1, on a real Firebird database.
#include "web_fixture.h"

#include <flow/exchange/flow_web_xml.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

using namespace zelmar::testing;

namespace {

const char *const OrdersQuery =
    "Result = 'select \\'ORDERS\\' as ROOT0, d.id as DOC_ROOT1, d.num as NUM, l.head as HEAD_CHILD1, "
    "l.id as LINE_CHILD2, l.item as ITEM, l.descr as DESCR_CDATA from web_doc d join web_line l on l.doc_id = d.id "
    "' + Filter + ' order by d.id, l.id';";

class PublishTest : public WebRoutinesTest
{
protected:
    void SetUp() override
    {
        WebRoutinesTest::SetUp();
        SetBundleMode(false);
        run({QStringLiteral("insert into web_doc (id, num, note, sent) values (1, 'N1', 'a', 0)"),
            QStringLiteral("insert into web_doc (id, num, note, sent) values (2, 'N2', 'b', 0)"),
            QStringLiteral("insert into web_line (id, doc_id, head, item, descr) values (11, 1, 'H1', 'apple', 'x < y & z')"),
            QStringLiteral("insert into web_line (id, doc_id, head, item, descr) values (12, 1, 'H1', 'pear', 'p')"),
            QStringLiteral("insert into web_line (id, doc_id, head, item, descr) values (13, 1, 'H2', 'plum', 'q')"),
            QStringLiteral("insert into web_line (id, doc_id, head, item, descr) values (21, 2, 'H1', 'fig', 'r')")});
        base = files.filePath(QStringLiteral("out"));
        http.setHandler([this](const FakeHttpRequest &r) {
            FakeHttpReply reply;
            if (r.target == "/params") {
                reply.body = "<params><p><v>7</v><v>O'Neil; drop table web_doc</v></p>\n<p><v>x</v></p></params>";
            } else if (r.target == "/busy") {
                reply.status = 503;
                reply.reason = "Service Unavailable";
            } else if (r.target == "/stall") {
                reply.stall = true;
            } else if (r.target == "/fail") {
                reply.status = 500;
                reply.reason = "Internal Server Error";
            }
            return reply;
        });
    }
    void script(const QString &suffix, const QString &text)
    {
        QFile f(base + suffix);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    void ordersQuery(const QString &filter = QString())
    {
        script(QStringLiteral(".sqlib"), QStringLiteral("var Filter = '") + filter + QStringLiteral("';\n")
                + QString::fromUtf8(OrdersQuery));
    }
    int publish(const QString &url = QString(), const QString &xpath = QString(), TObjectID userId = TObjectID())
    {
        return CreateXMLFileFromWeb(url, base, xpath, userId, TObjectID(), 0);
    }
    int send(const QString &path, TObjectID userId = TObjectID())
    {
        return SendHtml(http.url(path), base, QString(), userId, TObjectID(), 0);
    }
    QString failure(const std::function<void()> &call, bool &silent)
    {
        silent = false;
        try {
            call();
        } catch (const EAbort &e) {
            silent = true;
            return e.message();
        } catch (const EFWError &e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }
    QStringList filesIn(const QString &folder, const QString &mask) const
    {
        return QDir(folder).entryList({mask}, QDir::Files, QDir::Name);
    }
    QString base;
};

TEST_F(PublishTest, RowsBecomeRecordsNestedElementsAndCData)
{
    ordersQuery();
    script(QStringLiteral(".xmlinfo"), QStringLiteral("Result = ' Заказы за день ';"));
    // Without an update script the file is written and the result is false.
    EXPECT_FALSE(publish());
    const QByteArray text = readFile(base + QStringLiteral(".xml"));
    EXPECT_TRUE(text.startsWith("<?xml version = '1.0' encoding='utf-8'?>")) << text.toStdString();
    const qsizetype info = text.indexOf(QStringLiteral("<!-- Заказы за день -->").toUtf8());
    const qsizetype maker = text.indexOf(QStringLiteral("<!-- Подготовлено с помощью программы Зелмар www.marvint.by-->").toUtf8());
    const qsizetype root = text.indexOf("<ORDERS>");
    EXPECT_TRUE(info > 0 && maker > info && root > maker) << text.toStdString();
    // One record per document: the number once, a new line under its head, a new head under
    // the document (never inside the line before it).
    EXPECT_EQ(text.mid(root).trimmed(),
        QByteArray("<ORDERS><DOC><NUM>N1</NUM><HEAD><LINE><ITEM>apple</ITEM><DESCR><![CDATA[x < y & z]]></DESCR></LINE>"
                   "<LINE><ITEM>pear</ITEM><DESCR><![CDATA[p]]></DESCR></LINE></HEAD><HEAD><LINE><ITEM>plum</ITEM>"
                   "<DESCR><![CDATA[q]]></DESCR></LINE></HEAD></DOC><DOC><NUM>N2</NUM><HEAD><LINE><ITEM>fig</ITEM>"
                   "<DESCR><![CDATA[r]]></DESCR></LINE></HEAD></DOC></ORDERS>"));
    // The file reads back as XML.
    const XmlDocumentPtr doc = XmlLoadFromFile(base + QStringLiteral(".xml"));
    EXPECT_EQ(XmlSelectNodes(doc.get(), QStringLiteral("/ORDERS/DOC/HEAD/LINE/ITEM")).size(), 4);
    EXPECT_TRUE(balloons.isEmpty());

    // A query without rows writes nothing.
    QFile::remove(base + QStringLiteral(".xml"));
    ordersQuery(QStringLiteral("where d.id < 0"));
    EXPECT_FALSE(publish());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xml")));
}

TEST_F(PublishTest, QueryAndCommentComeFromTheBundleInBundleMode)
{
    SetBundleMode(true);
    ZelmarBin().Put(base + QStringLiteral(".sql"),
        QStringLiteral("Result = 'select \\'B\\' as ROOT0, id as R_ROOT1, num as NUM from web_doc order by id';"));
    ZelmarBin().Put(base + QStringLiteral(".xmlinfo"), QStringLiteral("Result = 'из пакета';"));
    script(QStringLiteral(".sqlib"), QStringLiteral("Result = 'select * from no_such_table';")); // on disk only
    EXPECT_FALSE(publish());
    const QByteArray text = readFile(base + QStringLiteral(".xml"));
    EXPECT_TRUE(text.contains(QStringLiteral("<!--из пакета-->").toUtf8())) << text.toStdString();
    EXPECT_TRUE(text.contains("<B><R><NUM>N1</NUM></R><R><NUM>N2</NUM></R></B>")) << text.toStdString();
}

TEST_F(PublishTest, PrepareAndUpdateStepsRunWithTheWebValuesBound)
{
    ordersQuery(QStringLiteral("where d.id = 2"));
    script(QStringLiteral(".prepareib"), QStringLiteral("Result = 'update web_line set item = \\'changed\\' where id = 21';"));
    script(QStringLiteral(".updib"),
        QStringLiteral("Result = 'update web_doc set sent = :VarCount, note = :ParamsList where id = 1';"));
    EXPECT_TRUE(publish(http.url(QStringLiteral("/params")), QStringLiteral("/params/p")));
    EXPECT_TRUE(readFile(base + QStringLiteral(".xml")).contains("<ITEM>changed</ITEM>"));
    EXPECT_EQ(scalar(QStringLiteral("select sent from web_doc where id = 1")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select note from web_doc where id = 1")).toString(),
        QStringLiteral("7\r\nO'Neil; drop table web_doc\r\nx\r\n"));
    EXPECT_EQ(balloons, (QList<QStringList> {{QStringLiteral("Подготовка к формированию файла"),
                                                  QStringLiteral("Успешно подготовлено."), QStringLiteral("1")},
                            {QStringLiteral("Подготовка к отправке"), QStringLiteral("Успешно подготовлено."),
                                QStringLiteral("1")}}));
    ASSERT_FALSE(http.requests.isEmpty());
    EXPECT_EQ(http.requests.first().method, QByteArray("GET"));
}

TEST_F(PublishTest, FailuresOfTheTemplates)
{
    bool silent = false;
    // A compile error raises the engine's own message.
    const QString broken = QStringLiteral("Result = 'select 1 from rdb$database' +;");
    script(QStringLiteral(".sqlib"), broken);
    TFWScript engine;
    engine.SetText(broken);
    ASSERT_FALSE(engine.Compile());
    EXPECT_EQ(failure([this] { publish(); }, silent), engine.ErrorMessage());
    EXPECT_FALSE(silent);

    // A failing query ends silently, without a notice.
    script(QStringLiteral(".sqlib"), QStringLiteral("Result = 'select * from no_such_table';"));
    failure([this] { publish(); }, silent);
    EXPECT_TRUE(silent);
    EXPECT_TRUE(balloons.isEmpty());

    // A failing prepare step is told (balloon, or the recipient's message) and ends silently.
    ordersQuery();
    script(QStringLiteral(".prepareib"), QStringLiteral("Result = 'update no_such_table set x = 1';"));
    failure([this] { publish(); }, silent);
    EXPECT_TRUE(silent);
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first().at(0), QStringLiteral("Подготовка к формированию файла"));
    EXPECT_TRUE(balloons.first().at(1).startsWith(QStringLiteral("Ошибка ")));
    EXPECT_TRUE(balloons.first().at(1).contains(QLatin1String("NO_SUCH_TABLE"), Qt::CaseInsensitive));
    EXPECT_EQ(balloons.first().at(2), QStringLiteral("3"));
    const TObjectID recipient = addUser(QStringLiteral("PUBLISHER"))->GetID();
    session->Commit();
    failure([this, recipient] { publish(QString(), QString(), recipient); }, silent);
    const QStringList messages = messagesOf(recipient);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Подготовка к формированию файла| Ошибка ")));
    EXPECT_TRUE(messages.first().endsWith(QStringLiteral("|1")));
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xml")));
}

TEST_F(PublishTest, SendingAnswersByStatus)
{
    EXPECT_FALSE(send(QStringLiteral("/ok"))); // no file
    EXPECT_TRUE(http.requests.isEmpty());
    const QByteArray xml("<?xml version = '1.0' encoding='utf-8'?>\n<ORDERS><DOC><NUM>N1</NUM></DOC></ORDERS>\n");
    writeFile(base + QStringLiteral(".xml"), xml);

    // 200 without the follow-up script: false and the file stays for the next run.
    EXPECT_FALSE(send(QStringLiteral("/ok")));
    ASSERT_EQ(http.requests.size(), 1);
    const FakeHttpRequest &post = http.requests.first();
    EXPECT_EQ(post.method, QByteArray("POST"));
    EXPECT_EQ(post.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(post.body.contains("<ORDERS><DOC><NUM>N1</NUM></DOC></ORDERS>"));
    EXPECT_EQ(readFile(base + QStringLiteral(".xml")), xml);

    EXPECT_FALSE(send(QStringLiteral("/busy")));
    EXPECT_EQ(infos, QStringList {QStringLiteral("Ошибка сервера. Код ответа 503")});
    EXPECT_TRUE(balloons.isEmpty());
    EXPECT_FALSE(send(QStringLiteral("/fail")));
    EXPECT_EQ(balloons, (QList<QStringList> {{QStringLiteral("Отправка HTML(POST)"),
                            QStringLiteral("Неизвестная ошибка. Код  500"), QStringLiteral("3")}}));
    const TObjectID recipient = addUser(QStringLiteral("SENDER"))->GetID();
    session->Commit();
    EXPECT_FALSE(send(QStringLiteral("/fail"), recipient));
    EXPECT_EQ(messagesOf(recipient),
        QStringList {QStringLiteral("Отправка HTML(POST)|Неизвестная ошибка. Код  500|1")});
    EXPECT_EQ(readFile(base + QStringLiteral(".xml")), xml);

    // A server that never answers is given up after the total time-out.
    const int oldTotal = WebTotalTimeoutSeconds();
    WebTotalTimeoutSeconds() = 1;
    QString stalled;
    try {
        send(QStringLiteral("/stall"));
    } catch (const EFWError &e) {
        stalled = e.message();
    }
    WebTotalTimeoutSeconds() = oldTotal;
    // the reason tells that the time-out ended it, not the server
    EXPECT_TRUE(stalled.contains(QStringLiteral("Время ожидания истекло: сервер не ответил за 1 с"))) << stalled.toStdString();
    EXPECT_EQ(readFile(base + QStringLiteral(".xml")), xml);

    // No server at all: the request's error leaves the routine.
    bool silent = true;
    const QString error = failure(
        [this] { SendHtml(QStringLiteral("http://web:secret@127.0.0.1:1/x"), base, QString(), TObjectID(), TObjectID(), 0); },
        silent);
    EXPECT_FALSE(silent);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ошибка отправки http://127.0.0.1:1/x: "))) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("secret")));
}

TEST_F(PublishTest, SentFileIsArchivedAfterTheFollowUpStatement)
{
    const QByteArray xml("<?xml version = '1.0' encoding='utf-8'?>\n<ORDERS><DOC><NUM>N1</NUM></DOC></ORDERS>\n");
    writeFile(base + QStringLiteral(".xml"), xml);
    script(QStringLiteral(".sendupdib"), QStringLiteral("Result = 'update web_doc set sent = 5 where id = 2';"));
    EXPECT_TRUE(send(QStringLiteral("/ok")));
    EXPECT_EQ(scalar(QStringLiteral("select sent from web_doc where id = 2")).toInt(), 5);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xml")));
    const QStringList archived = filesIn(files.path(), QStringLiteral("out_*.xml"));
    ASSERT_EQ(archived.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^out_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.xml$"))
                    .match(archived.first())
                    .hasMatch())
        << archived.first().toStdString();
    EXPECT_TRUE(readFile(files.filePath(archived.first())).contains("<NUM>N1</NUM>"));
    EXPECT_EQ(balloons, (QList<QStringList> {{QStringLiteral("Отправка HTML(POST)"), QStringLiteral("Успешно отправлено"),
                            QStringLiteral("1")}}));

    // With an archive folder the copy goes there under the file's whole name.
    const QString archive = files.filePath(QStringLiteral("sent"));
    QDir().mkpath(archive);
    SetConstValue(second, QStringLiteral("SEND_XML_ARCHIVE"), archive + QLatin1Char('/'));
    second->Commit();
    writeFile(base + QStringLiteral(".xml"), xml);
    EXPECT_TRUE(send(QStringLiteral("/ok")));
    EXPECT_EQ(filesIn(archive, QStringLiteral("out.xml_*.xml")).size(), 1);

    // A failing follow-up statement is told, keeps the file and ends silently.
    balloons.clear();
    writeFile(base + QStringLiteral(".xml"), xml);
    script(QStringLiteral(".sendupdib"), QStringLiteral("Result = 'update no_such_table set x = 1';"));
    EXPECT_THROW(send(QStringLiteral("/ok")), EAbort);
    EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral(".xml")));
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(balloons.first().at(1).startsWith(QStringLiteral("Ошибка ")));
    EXPECT_EQ(balloons.first().at(2), QStringLiteral("3"));
}

} // namespace

// Publications of query rows as XML files and their sending by HTTP POST, with the web
// requests, node selection and script evaluation they share with the report browser page.
#pragma once

#include <core/base/fw_types.h>
#include <core/base/fw_xml.h>
#include <core/system/sys_web_fetch.h>

#include <QByteArray>
#include <QList>
#include <QString>

class TDMSession;
class TFWScript;
class TSDQuery;
class TSDQueryModel;

// The second session, on which the scheduled routines run; raises when it is not open.
TDMSession *RoutineSecondSession();

// Every node the XPath expression selects, evaluated on the document (document order); a bad
// expression raises "Неверный путь XML: ...".
QList<xmlNodePtr> XmlSelectNodes(xmlDocPtr doc, const QString &xpath);
// The element children of a node, in document order.
QList<xmlNodePtr> XmlChildElements(xmlNodePtr node);
// A text parsed as a document; a text that is not well-formed (or not in the encoding it
// declares) raises "Ошибка" with the parser's reason.
XmlDocumentPtr XmlLoadReply(const QByteArray &text);

// The script templates of a publication: texts of the script layer whose "Result" is SQL,
// given the web variables of one address and XPath expression.
class TWebTemplate
{
public:
    TWebTemplate(const QString &url, const QString &xpath);

    // Adds "VarCount" (integer) and "ParamsList" (string) to the script, fetched from the
    // address: the number of nodes the expression selects and the texts of their child nodes,
    // one a line (CR LF). With an empty address nothing is added. An address that does not
    // answer raises; a page that is no XML document selects nothing.
    void AddWebVariables(TFWScript &script);
    // The "Result" of the named text (bundle entry in bundle mode when allowBundle, else the
    // file). A missing text raises "Файл <path> не найден!", a compile error the engine's
    // message.
    QString EvalScriptFile(const QString &path, bool allowBundle);
    // Binds the fetched variables to the ":VarCount" and ":ParamsList" of a statement: values
    // that come from the web reach SQL as parameters only.
    void BindWebVariables(TSDQuery &query) const;

private:
    QString m_url;
    QString m_xpath;
    bool m_fetched = false;
    int m_varCount = 0;
    QString m_paramsList;
};

// Runs one statement on the session's separate connection (its parameters bound from the
// template's web variables) and commits it there; a failure rolls back there and raises the
// server's text. A transaction of the session is opened first and the SQL monitor told.
void ExecSeparateStatement(TDMSession *session, const QString &sql, const TWebTemplate &values,
    const QString &fileName);

// The document of a publication from the rows of an open query: the document element named by
// the first row's "ROOT0", a record element per change of a "_ROOT<column>" value, nested
// elements per change of a "_CHILD<level>" value, and text elements (CDATA for "_CDATA"
// columns) for the other columns of a record. The comments, when not empty, stand before the
// document element.
// A "_CHILD" column whose level is not a whole number from 1 up stops the build with a message
// that names the column.
XmlDocumentPtr BuildXmlFromRows(TSDQuery &rows, const QString &infoComment, const QString &makerComment);
// The same from rows already read (every row of the model, from the first).
XmlDocumentPtr BuildXmlFromRows(const TSDQueryModel &rows, const QString &infoComment, const QString &makerComment);
// The publication's bytes: the declaration " version = '1.0' encoding='utf-8'", then the
// document in UTF-8.
QByteArray PublicationXmlText(xmlDocPtr doc);
// The maker's web address in the comment of every publication: the global setting
// "MAKER_WEB_ADDRESS", else "www.marvint.by".
QString MakerWebAddress(TDMSession *session);

// The scheduled routines (update-factory contract): the publication of Path's templates as
// Path.xml, and its sending to the address.
int CreateXMLFileFromWeb(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
int SendHtml(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);

// Transforms a document with an XSLT style sheet (its name, a file path, locates its includes
// and names it in failures) and answers the result as the style sheet writes it. Neither the
// document nor the style sheet reaches the network, and the style sheet writes no files and
// makes no folders. A style sheet or document that cannot be read or transformed fails with a
// clear message.
QByteArray TransformXmlText(const QByteArray &xml, const QByteArray &style, const QString &styleName);
// The same with files: the XML file transformed by the style sheet file into the output file.
void TransformXmlWithStyle(const QString &xmlPath, const QString &stylePath, const QString &outputPath);

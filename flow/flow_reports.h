// Archived reports: one row per prepared report stored in the report archive folder.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

// What a stored prepared report was: its name and file, the folder, the filter and parameter
// texts, the operation that stored it and the document it was made for (0 for none).
class TpdReports : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Отчеты")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString ReportDir READ ReportDir WRITE SetReportDir)
    Q_PROPERTY(QString Filters READ Filters WRITE SetFilters)
    Q_PROPERTY(QString Info1 READ Info1 WRITE SetInfo1)
    Q_PROPERTY(QString Info2 READ Info2 WRITE SetInfo2)
    Q_PROPERTY(QString Info3 READ Info3 WRITE SetInfo3)
    Q_PROPERTY(QString Oper READ Oper WRITE SetOper)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
public:
    Q_INVOKABLE explicit TpdReports(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &v) { SetStringField(m_fileName, v); }
    QString ReportDir() const { return m_reportDir; }
    void SetReportDir(const QString &v) { SetStringField(m_reportDir, v); }
    QString Filters() const { return m_filters; }
    void SetFilters(const QString &v) { SetStringField(m_filters, v); }
    QString Info1() const { return m_info1; }
    void SetInfo1(const QString &v) { SetStringField(m_info1, v); }
    QString Info2() const { return m_info2; }
    void SetInfo2(const QString &v) { SetStringField(m_info2, v); }
    QString Info3() const { return m_info3; }
    void SetInfo3(const QString &v) { SetStringField(m_info3, v); }
    QString Oper() const { return m_oper; }
    void SetOper(const QString &v) { SetStringField(m_oper, v); }
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }

private:
    QString m_name;
    QString m_fileName;
    QString m_reportDir;
    QString m_filters;
    QString m_info1;
    QString m_info2;
    QString m_info3;
    QString m_oper;
    TObjectID m_docId;
};

class TpdReportsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportsList(TFWObject *owner = nullptr);
};

// The table reports, id column report_id.
class TdmReports : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmReports(TDMSession *session);
    QString TableName() const override { return QStringLiteral("reports"); }
    QString IdFieldName() const override { return QStringLiteral("report_id"); }
};

// Registers TpdReports with its mapper; a second call registers nothing twice.
void RegisterReportsClasses();

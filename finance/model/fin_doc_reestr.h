// Export registers of finance documents ("Экспорт финансовых документов"): one export of the
// documents of a period, guarded against reopening while exports wait in the queue.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_sql.h>

#include <core/model/fw_list.h>

class TpdFinDocReestr : public TpdFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Экспорт финансовых документов")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TDateTime DatBegin READ DatBegin WRITE SetDatBegin)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Month READ Month STORED false)
    Q_PROPERTY(int Year READ Year STORED false)
public:
    Q_INVOKABLE explicit TpdFinDocReestr(TFWObject *owner = nullptr) : TpdFlowDoc(owner) { }

    ZELMAR_FIN_FIELD(double, Num, m_num, SetFloatField)
    double GetNumValue() override { return m_num; }
    ZELMAR_FIN_FIELD(TDateTime, Dat, m_dat, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DatBegin, m_datBegin, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, DatEnd, m_datEnd, SetDateTimeField)
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)
    // The name of DatBegin's month; empty without a DatBegin.
    QString Month() const;
    int Year() const;

    // Refused while any export of any document waits in the queue.
    bool CanOpen() override;
    // "№ <number> от <date>".
    QString GetExportDescription() override;

private:
    double m_num = 0;
    TDateTime m_dat;
    TDateTime m_datBegin;
    TDateTime m_datEnd;
    QString m_info;
};

class TpdFinDocReestrList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinDocReestrList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFinDocReestr::staticMetaObject);
    }
    TpdFinDocReestr *GetItem(int index) override { return static_cast<TpdFinDocReestr *>(TPDList::GetItem(index)); }
};

// The register's own Num and Dat columns, which number and date it.
class TdmFinDocReestr : public TSQLpdFlowDoc3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmFinDocReestr(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_doc_reestr"); }
    QString IdFieldName() const override { return QStringLiteral("doc_reestr_id"); }
    QString DateFieldName() const override { return QStringLiteral("dat"); }
    QString NumberFieldName() const override { return QStringLiteral("num"); }
};

// The cash rest of a fiscal registrar in one currency since its last Z report.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// One rest row per registrar and currency. Its table, mapper and named queries belong to the
// fiscal registrar client, which registers the mapper; the class is not entered in the
// domain-class registry.
class TpdFiscalRest : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TDateTime FrDat READ FrDat WRITE SetFrDat)
    Q_PROPERTY(TDateTime FiscalDat READ FiscalDat WRITE SetFiscalDat)
    Q_PROPERTY(double PSumm READ PSumm WRITE SetPSumm)
    Q_PROPERTY(double PSummNde READ PSummNde WRITE SetPSummNde)
    Q_PROPERTY(int Section READ Section WRITE SetSection)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod WRITE SetCurrencyKod)
    Q_PROPERTY(QString RegisterNum READ RegisterNum WRITE SetRegisterNum)
    Q_PROPERTY(TObjectID ScsReportID READ ScsReportID WRITE SetScsReportID)
public:
    Q_INVOKABLE explicit TpdFiscalRest(TFWObject *owner = nullptr) : TPDObject(owner) { }

    ZELMAR_FIN_FIELD(TDateTime, FrDat, m_frDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(TDateTime, FiscalDat, m_fiscalDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(double, PSumm, m_pSumm, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSummNde, m_pSummNde, SetFloatField)
    ZELMAR_FIN_FIELD(int, Section, m_section, SetIntegerField)
    ZELMAR_FIN_FIELD(QString, CurrencyKod, m_currencyKod, SetStringField)
    ZELMAR_FIN_FIELD(QString, RegisterNum, m_registerNum, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, ScsReportID, m_scsReportId, SetIDField)

private:
    TDateTime m_frDat;
    TDateTime m_fiscalDat;
    double m_pSumm = 0;
    double m_pSummNde = 0;
    int m_section = 0;
    QString m_currencyKod;
    QString m_registerNum;
    TObjectID m_scsReportId;
};

class TpdFiscalRestList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFiscalRestList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFiscalRest::staticMetaObject);
    }
    TpdFiscalRest *Current() const { return static_cast<TpdFiscalRest *>(GetCurrent()); }
    TpdFiscalRest *GetItem(int index) override { return static_cast<TpdFiscalRest *>(TPDList::GetItem(index)); }
};

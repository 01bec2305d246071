// One operation a fiscal registrar recorded: a sale, a payment out, a refund, a cancellation or
// a cash operation, with its sums and the check it printed.
#pragma once

#include "fin_fields.h"

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// Holds one recorded registrar operation and a list that hands such records out already typed.
// Plain values get their accessors from ZELMAR_FIN_FIELD, while the operation kind sits in a pick
// object and the check is reached through an id and a pointer. The list names its item class by
// metaobject, and its typed access relies on that class.
class TPickObject;
class TpdFinCheck;
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<finance/model/fin_check.h>)

// Its table, mapper and named queries belong to the fiscal registrar client, which registers
// the mapper.
class TpdFiscalOperations : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TPickObject *TypeOper READ TypeOper)
    Q_PROPERTY(TDateTime FrDat READ FrDat WRITE SetFrDat)
    Q_PROPERTY(double PSumm READ PSumm WRITE SetPSumm)
    Q_PROPERTY(double PSummNde READ PSummNde WRITE SetPSummNde)
    Q_PROPERTY(double Course READ Course WRITE SetCourse)
    Q_PROPERTY(QString CurrencyKod READ CurrencyKod WRITE SetCurrencyKod)
    Q_PROPERTY(QString RegisterNum READ RegisterNum WRITE SetRegisterNum)
    Q_PROPERTY(int NumCheck READ NumCheck WRITE SetNumCheck)
    Q_PROPERTY(TObjectID FiscalRestID READ FiscalRestID WRITE SetFiscalRestID)
    Q_PROPERTY(TObjectID ReportID READ ReportID WRITE SetReportID)
    Q_PROPERTY(TObjectID FinCheckId READ FinCheckId WRITE SetFinCheckId)
    Q_PROPERTY(TpdFinCheck *FinCheck READ FinCheck)
    Q_PROPERTY(int TypeOpl READ TypeOpl WRITE SetTypeOpl)
    Q_PROPERTY(int TypeRec READ TypeRec WRITE SetTypeRec)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    // Q_INVOKABLE lets Qt construct the record from its metaobject alone; QMetaObject::newInstance
    // sees only constructors marked this way.
    Q_INVOKABLE explicit TpdFiscalOperations(TFWObject *owner = nullptr);

    // The kinds of operation by index, 0 the empty text.
    static const QStringList &OperationNames();
    // There is no setter: callers reach the kind through this object, which the constructor
    // creates.
    TPickObject *TypeOper() const { return m_typeOper; }
    ZELMAR_FIN_FIELD(TDateTime, FrDat, m_frDat, SetDateTimeField)
    ZELMAR_FIN_FIELD(double, PSumm, m_pSumm, SetFloatField)
    ZELMAR_FIN_FIELD(double, PSummNde, m_pSummNde, SetFloatField)
    ZELMAR_FIN_FIELD(double, Course, m_course, SetFloatField)
    ZELMAR_FIN_FIELD(QString, CurrencyKod, m_currencyKod, SetStringField)
    ZELMAR_FIN_FIELD(QString, RegisterNum, m_registerNum, SetStringField)
    ZELMAR_FIN_FIELD(int, NumCheck, m_numCheck, SetIntegerField)
    ZELMAR_FIN_FIELD(TObjectID, FiscalRestID, m_fiscalRestId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, ReportID, m_reportId, SetIDField)
    TObjectID FinCheckId();
    // The body comes from ZELMAR_FIN_REFERENCE in the source file, which receives both
    // m_finCheckId and m_finCheck. Go through this setter rather than assigning the id, since the
    // two fields stand for the same check.
    void SetFinCheckId(TObjectID v);
    TpdFinCheck *FinCheck();
    ZELMAR_FIN_FIELD(int, TypeOpl, m_typeOpl, SetIntegerField)
    ZELMAR_FIN_FIELD(int, TypeRec, m_typeRec, SetIntegerField)
    ZELMAR_FIN_FIELD(QString, Info, m_info, SetStringField)

private:
    TPickObject *m_typeOper = nullptr;
    TDateTime m_frDat;
    // Zero is also the starting value, so a sum that was not set cannot be told from a real zero.
    double m_pSumm = 0;
    double m_pSummNde = 0;
    double m_course = 0;
    QString m_currencyKod;
    QString m_registerNum;
    int m_numCheck = 0;
    // The rest and the report are kept as ids only; unlike the check, they have no accessor here
    // that returns an object.
    TObjectID m_fiscalRestId;
    TObjectID m_reportId;
    TObjectID m_finCheckId;
    TpdFinCheck *m_finCheck = nullptr;
    int m_typeOpl = 0;
    int m_typeRec = 0;
    QString m_info;
};

class TpdFiscalOperationsList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFiscalOperationsList(TFWObject *owner = nullptr) : TPDList(owner)
    {
        SetPDClass(&TpdFiscalOperations::staticMetaObject);
    }
    // Narrows the return type only. The cast is unchecked, so an object of another class in this
    // list would give undefined behaviour.
    TpdFiscalOperations *GetItem(int index) override
    {
        return static_cast<TpdFiscalOperations *>(TPDList::GetItem(index));
    }
};

// Dated and numbered documents and the base of document lines.
#pragma once

#include "flow_doc.h"

class TpdCondition;

class TpdFlowDocDatNum : public TpdFlowDoc
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(QString NumStr READ NumStr WRITE SetNumStr)
public:
    Q_INVOKABLE explicit TpdFlowDocDatNum(TFWObject *owner = nullptr);

    TDateTime Dat() const { return m_dat; }
    virtual void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    double Num() const { return m_num; }
    // A changed number while idle also gives NumStr its text.
    virtual void SetNum(double v);
    QString NumStr() const { return m_numStr; }
    virtual void SetNumStr(const QString &v) { SetStringField(m_numStr, v); }

    double GetNumValue() override { return m_num; }
    // "№ <number> от <date>" for a stored, idle document.
    QString GetDocInfo() override;

private:
    TDateTime m_dat;
    double m_num = 0;
    QString m_numStr;
};

class TpdFlowLineDatNum : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID DocId READ DocId WRITE SetDocId)
    Q_PROPERTY(TObjectID ConditionID READ ConditionID WRITE SetConditionID)
public:
    Q_INVOKABLE explicit TpdFlowLineDatNum(TFWObject *owner = nullptr);

    TObjectID DocId() const { return m_docId; }
    void SetDocId(TObjectID v) { SetIDField(m_docId, v); }
    TObjectID ConditionID() const { return m_conditionId; }
    virtual void SetConditionID(TObjectID v) { SetIDField(m_conditionId, v); }

private:
    TObjectID m_docId;
    TObjectID m_conditionId;
};

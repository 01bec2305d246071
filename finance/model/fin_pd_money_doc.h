// Money documents (the allocation documents of cash and bank) and the currency conversions.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>

class TPickObject;

// A money document: its sums, counterparty, own organisation, article and persons.
class TpdFinMoneyDoc2 : public TpdFlowDocCur
{
    Q_OBJECT
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumDoc READ PsumDoc WRITE SetPsumDoc)
    Q_PROPERTY(TDateTime DatWire READ DatWire WRITE SetDatWire)
    Q_PROPERTY(TObjectID OrgSobstvID READ OrgSobstvID WRITE SetOrgSobstvID)
    Q_PROPERTY(TObjectID FinArticleID READ FinArticleID WRITE SetFinArticleID)
    Q_PROPERTY(double PSumCurr READ PSumCurr WRITE SetPSumCurr)
    Q_PROPERTY(TPickObject *TypeOpl READ TypeOpl)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString Foundation READ Foundation WRITE SetFoundation)
    Q_PROPERTY(TObjectID MolSrcId READ MolSrcId WRITE SetMolSrcId)
    Q_PROPERTY(TObjectID MolTgtId READ MolTgtId WRITE SetMolTgtId)
    Q_PROPERTY(TObjectID ParentDocId READ ParentDocId WRITE SetParentDocId)
public:
    Q_INVOKABLE explicit TpdFinMoneyDoc2(TFWObject *owner = nullptr);

    ZELMAR_FIN_FIELD(double, Psum, m_psum, SetFloatField)
    ZELMAR_FIN_FIELD(double, PsumDoc, m_psumDoc, SetFloatField)
    ZELMAR_FIN_FIELD(TDateTime, DatWire, m_datWire, SetDateTimeField)
    ZELMAR_FIN_FIELD(TObjectID, OrgSobstvID, m_orgSobstvId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinArticleID, m_finArticleId, SetIDField)
    ZELMAR_FIN_FIELD(double, PSumCurr, m_psumCurr, SetFloatField)
    // Settlement kind: "касса", "банк", "зачет".
    TPickObject *TypeOpl() const { return m_typeOpl; }
    ZELMAR_FIN_FIELD(TObjectID, OrgId, m_orgId, SetIDField)
    ZELMAR_FIN_FIELD(QString, Rem, m_rem, SetStringField)
    ZELMAR_FIN_FIELD(QString, Foundation, m_foundation, SetStringField)
    ZELMAR_FIN_FIELD(TObjectID, MolSrcId, m_molSrcId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolTgtId, m_molTgtId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, ParentDocId, m_parentDocId, SetIDField)

private:
    double m_psum = 0;
    double m_psumDoc = 0;
    TDateTime m_datWire;
    TObjectID m_orgSobstvId;
    TObjectID m_finArticleId;
    double m_psumCurr = 0;
    TPickObject *m_typeOpl = nullptr;
    TObjectID m_orgId;
    QString m_rem;
    QString m_foundation;
    TObjectID m_molSrcId;
    TObjectID m_molTgtId;
    TObjectID m_parentDocId;
};

// A conversion of money into another currency at its rate.
class TpdFinMoneyConv : public TpdFinMoneyDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID CurrToID READ CurrToID WRITE SetCurrToID)
    Q_PROPERTY(double PsumNds READ PsumNds WRITE SetPsumNds)
    Q_PROPERTY(double CourseTo READ CourseTo WRITE SetCourseTo)
public:
    Q_INVOKABLE explicit TpdFinMoneyConv(TFWObject *owner = nullptr) : TpdFinMoneyDoc2(owner) { }

    ZELMAR_FIN_FIELD(TObjectID, CurrToID, m_currToId, SetIDField)
    ZELMAR_FIN_FIELD(double, PsumNds, m_psumNds, SetFloatField)
    ZELMAR_FIN_FIELD(double, CourseTo, m_courseTo, SetFloatField)

private:
    TObjectID m_currToId;
    double m_psumNds = 0;
    double m_courseTo = 0;
};

// The second kind of conversion, stored as the first.
class TpdFinMoneyConv2 : public TpdFinMoneyConv
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinMoneyConv2(TFWObject *owner = nullptr) : TpdFinMoneyConv(owner) { }
};

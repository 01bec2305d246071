// Fuel norm documents of an aircraft type: per hour of flight a line of figures at every five
// minutes and a season; closing the document expands the lines into one norm row per minute.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <core/sql/sql_object.h>

class TPickObject;
class TpdTypeVS;
class TpdAviaGsmNormaDocLine;
Q_MOC_INCLUDE(<avia/avia_aircraft.h>)
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)

// The seasons of the norms: none (any season), "Л" summer, "З" winter.
TPickObject *NewSeasonPick(TFWObject *owner);

class TpdAviaGsmNormaDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Документ норма расхода топлива")
    Q_PROPERTY(TObjectID TypeVsId READ TypeVsId WRITE SetTypeVsId)
    Q_PROPERTY(TpdTypeVS *TypeVs READ TypeVs)
public:
    Q_INVOKABLE explicit TpdAviaGsmNormaDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) {}
    const QMetaObject *LineClass() const override;

    TObjectID TypeVsId();
    void SetTypeVsId(TObjectID v);
    TpdTypeVS *TypeVs();

    // Expands the lines into norm rows, then closes. An hour outside 0 to 23 stops the close
    // before any row is written.
    bool CloseDoc() override;
    // Deletes the norm rows of the lines, then reopens.
    void OpenDoc() override;
    // Whether another fuel norm document has the same aircraft type.
    bool ExistsForType();

private:
    TObjectID m_typeVsId;
    TpdTypeVS *m_typeVs = nullptr;
};

class TpdAviaGsmNormaDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAviaGsmNormaDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) {}
};

class TdmAviaGsmNormaDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmAviaGsmNormaDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("avia_gsm_norma_doc"); }
    QString IdFieldName() const override { return QStringLiteral("avia_gsm_norma_doc_id"); }
    bool ExistsForType(TObjectID typeId, TObjectID ownId);
};

// One hour of flight: the figures at 0, 5, ..., 55 minutes past Hr hours.
class TpdAviaGsmNormaDocLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Линии документа нормы расхода топлива")
    Q_PROPERTY(int Hr READ Hr WRITE SetHr)
    Q_PROPERTY(double M0 READ M0 WRITE SetM0)
    Q_PROPERTY(double M5 READ M5 WRITE SetM5)
    Q_PROPERTY(double M10 READ M10 WRITE SetM10)
    Q_PROPERTY(double M15 READ M15 WRITE SetM15)
    Q_PROPERTY(double M20 READ M20 WRITE SetM20)
    Q_PROPERTY(double M25 READ M25 WRITE SetM25)
    Q_PROPERTY(double M30 READ M30 WRITE SetM30)
    Q_PROPERTY(double M35 READ M35 WRITE SetM35)
    Q_PROPERTY(double M40 READ M40 WRITE SetM40)
    Q_PROPERTY(double M45 READ M45 WRITE SetM45)
    Q_PROPERTY(double M50 READ M50 WRITE SetM50)
    Q_PROPERTY(double M55 READ M55 WRITE SetM55)
    Q_PROPERTY(TPickObject *WS READ WS)
public:
    static constexpr int Marks = 12;

    Q_INVOKABLE explicit TpdAviaGsmNormaDocLine(TFWObject *owner = nullptr);
    const QMetaObject *DocClass() const override { return &TpdAviaGsmNormaDoc::staticMetaObject; }

    int Hr() const { return m_hr; }
    void SetHr(int v) { SetIntegerField(m_hr, v); }
#define ZELMAR_GSM_MARK(n)                                                                                            \
    double M##n() const { return m_marks[n / 5]; }                                                                    \
    void SetM##n(double v) { SetFloatField(m_marks[n / 5], v); }
    ZELMAR_GSM_MARK(0)
    ZELMAR_GSM_MARK(5)
    ZELMAR_GSM_MARK(10)
    ZELMAR_GSM_MARK(15)
    ZELMAR_GSM_MARK(20)
    ZELMAR_GSM_MARK(25)
    ZELMAR_GSM_MARK(30)
    ZELMAR_GSM_MARK(35)
    ZELMAR_GSM_MARK(40)
    ZELMAR_GSM_MARK(45)
    ZELMAR_GSM_MARK(50)
    ZELMAR_GSM_MARK(55)
#undef ZELMAR_GSM_MARK
    // The figure at the mark (0 to 11).
    double Mark(int index) const { return m_marks[index]; }
    TPickObject *WS();

private:
    int m_hr = 0;
    double m_marks[Marks] = {};
    TPickObject *m_ws = nullptr;
};

class TdmAviaGsmNormaDocLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmAviaGsmNormaDocLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("avia_gsm_norma_doc_line"); }
    QString IdFieldName() const override { return QStringLiteral("avia_gsm_norma_doc_line_id"); }
};

// One fuel norm: the figure for a flight time of an aircraft type in a season.
class TpdAviaGsmNorma : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Норма расхода топлива")
    Q_PROPERTY(TObjectID LineId READ LineId WRITE SetLineId)
    Q_PROPERTY(TpdAviaGsmNormaDocLine *Line READ Line)
    Q_PROPERTY(TObjectID TypeVsId READ TypeVsId WRITE SetTypeVsId)
    Q_PROPERTY(TpdTypeVS *TypeVs READ TypeVs)
    Q_PROPERTY(TDateTime PolTime READ PolTime WRITE SetPolTime)
    Q_PROPERTY(double NormaGsm READ NormaGsm WRITE SetNormaGsm)
    Q_PROPERTY(TPickObject *WS READ WS)
public:
    Q_INVOKABLE explicit TpdAviaGsmNorma(TFWObject *owner = nullptr);

    TObjectID LineId() { return ReferenceID(m_lineId, m_line); }
    void SetLineId(TObjectID v) { SetReferenceID(m_lineId, m_line, v); }
    TpdAviaGsmNormaDocLine *Line();
    TObjectID TypeVsId();
    void SetTypeVsId(TObjectID v);
    TpdTypeVS *TypeVs();
    TDateTime PolTime() const { return m_polTime; }
    void SetPolTime(TDateTime v) { SetDateTimeField(m_polTime, v); }
    double NormaGsm() const { return m_norma; }
    void SetNormaGsm(double v) { SetFloatField(m_norma, v); }
    TPickObject *WS();

private:
    TObjectID m_lineId;
    TPDObject *m_line = nullptr;
    TObjectID m_typeVsId;
    TpdTypeVS *m_typeVs = nullptr;
    TDateTime m_polTime;
    double m_norma = 0;
    TPickObject *m_ws = nullptr;
};

class TpdAviaGsmNormaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAviaGsmNormaList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The norm rows made from the line.
    static TpdAviaGsmNormaList *CreateByLine(TFWObject *owner, TObjectID lineId);
};

class TdmAviaGsmNorma : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmAviaGsmNorma(TDMSession *session);
    QString TableName() const override { return QStringLiteral("avia_gsm_norma"); }
    QString IdFieldName() const override { return QStringLiteral("avia_gsm_norma_id"); }
    // The norm for the aircraft type at the flight time in the season (a row of that season or
    // of none); 0 without a row.
    double GetNorma(TObjectID typeVsId, TDateTime polTime, int season);
    void OpenByLine(TObjectID lineId);
    // Deletes the norm rows made from the line.
    void DeleteByLine(TObjectID lineId);
};

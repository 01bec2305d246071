// Technical speeds of an aircraft type for per-flight payment: per thousand kilometres a line
// of speeds at every 100 km; closing the document expands the lines into one row per km.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

#include <core/sql/sql_object.h>

class TpdTypeVS;
class TpdAviaSpeedDocLine;
// Qt's generated meta-object code needs the full TpdTypeVS for the pointer property. This puts the
// include into that generated code only, so users of this header get by with the forward
// declaration.
Q_MOC_INCLUDE(<avia/avia_aircraft.h>)

class TpdAviaSpeedDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Технические скорости для порейсовой оплаты")
    Q_PROPERTY(TObjectID TypeVsId READ TypeVsId WRITE SetTypeVsId)
    Q_PROPERTY(TpdTypeVS *TypeVs READ TypeVs)
public:
    // Q_INVOKABLE makes the constructor reachable through the meta-object, so a document can be
    // created from its class description alone.
    Q_INVOKABLE explicit TpdAviaSpeedDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) {}
    // Names the line class of this document; DocClass() of the line names the document in return,
    // and the two must stay a pair.
    const QMetaObject *LineClass() const override;

    TObjectID TypeVsId();
    void SetTypeVsId(TObjectID v);
    TpdTypeVS *TypeVs();

    // Expands the lines into speed rows, then closes.
    bool CloseDoc() override;
    // Deletes the speed rows of the lines, then reopens.
    void OpenDoc() override;

private:
    // The id and the object pointer describe one reference. Change them through SetTypeVsId, which
    // passes both to the framework, and not one by one.
    TObjectID m_typeVsId;
    TpdTypeVS *m_typeVs = nullptr;
};

class TpdAviaSpeedDocList : public TpdFlowDocDatNumList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAviaSpeedDocList(TFWObject *owner = nullptr) : TpdFlowDocDatNumList(owner) {}
    // The speed documents of the aircraft type.
    static TpdAviaSpeedDocList *CreateByType(TFWObject *owner, TObjectID typeVsId);
};

// Maps speed documents to their table. Its id column name is repeated as text in the constructor
// of the line mapper, so a change here has to be made there too.
class TdmAviaSpeedDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmAviaSpeedDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("avia_speed_doc"); }
    QString IdFieldName() const override { return QStringLiteral("avia_speed_doc_id"); }
    // Leaves the select open on the mapper; CreateByType fills its list from it straight
    // afterwards.
    void OpenByType(TObjectID typeVsId);
};

// One thousand kilometres: the speeds at 0, 100, ..., 900 km past Km thousand km.
class TpdAviaSpeedDocLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Технические скорости для порейсовой оплаты - линии")
    Q_PROPERTY(double Km READ Km WRITE SetKm)
    Q_PROPERTY(double V0 READ V0 WRITE SetV0)
    Q_PROPERTY(double V100 READ V100 WRITE SetV100)
    Q_PROPERTY(double V200 READ V200 WRITE SetV200)
    Q_PROPERTY(double V300 READ V300 WRITE SetV300)
    Q_PROPERTY(double V400 READ V400 WRITE SetV400)
    Q_PROPERTY(double V500 READ V500 WRITE SetV500)
    Q_PROPERTY(double V600 READ V600 WRITE SetV600)
    Q_PROPERTY(double V700 READ V700 WRITE SetV700)
    Q_PROPERTY(double V800 READ V800 WRITE SetV800)
    Q_PROPERTY(double V900 READ V900 WRITE SetV900)
public:
    // Must agree with the number of V properties, of accessor pairs below and of fields added by
    // the line mapper. CloseDoc reads exactly this many marks per line.
    static constexpr int Marks = 10;

    Q_INVOKABLE explicit TpdAviaSpeedDocLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) {}
    const QMetaObject *DocClass() const override { return &TpdAviaSpeedDoc::staticMetaObject; }

    // Counted in thousands of kilometres and may be fractional, while Km of a speed row is in
    // single kilometres: Km 2 here starts at 2000 there.
    double Km() const { return m_km; }
    void SetKm(double v) { SetFloatField(m_km, v); }
// Generates the getter and setter of one mark. The integer division turns kilometres into an array
// index, so n = 300 uses m_marks[3]. Valid arguments are the multiples of 100 from 0 to 900; 1000
// would index past the end of the array.
#define ZELMAR_SPEED_MARK(n)                                                                                          \
    double V##n() const { return m_marks[n / 100]; }                                                                  \
    void SetV##n(double v) { SetFloatField(m_marks[n / 100], v); }
    ZELMAR_SPEED_MARK(0)
    ZELMAR_SPEED_MARK(100)
    ZELMAR_SPEED_MARK(200)
    ZELMAR_SPEED_MARK(300)
    ZELMAR_SPEED_MARK(400)
    ZELMAR_SPEED_MARK(500)
    ZELMAR_SPEED_MARK(600)
    ZELMAR_SPEED_MARK(700)
    ZELMAR_SPEED_MARK(800)
    ZELMAR_SPEED_MARK(900)
#undef ZELMAR_SPEED_MARK
    // The speed at the mark (0 to 9).
    double Mark(int index) const { return m_marks[index]; }

private:
    double m_km = 0;
    // Element i holds the speed at i * 100 km. The initializer sets all marks to 0, so a mark that
    // was never entered reads as speed 0.
    double m_marks[Marks] = {};
};

// Maps each mark to a column of its own, so one table row holds a whole thousand kilometres. The
// constructor gives the base class the column that ties a line to its document.
class TdmAviaSpeedDocLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmAviaSpeedDocLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("avia_speed_doc_line"); }
    QString IdFieldName() const override { return QStringLiteral("avia_speed_doc_line_id"); }
};

// One speed row: the speed of an aircraft type at a distance, computed on a work date.
class TpdAviaSpeedNorma : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(TObjectID TypeVsId READ TypeVsId WRITE SetTypeVsId)
    Q_PROPERTY(TpdTypeVS *TypeVs READ TypeVs)
    Q_PROPERTY(TObjectID AviaSpeedDocLineId READ AviaSpeedDocLineId WRITE SetAviaSpeedDocLineId)
    Q_PROPERTY(TpdAviaSpeedDocLine *AviaSpeedDocLine READ AviaSpeedDocLine)
    Q_PROPERTY(TDateTime Rasst READ Rasst WRITE SetRasst)
    Q_PROPERTY(double Speed READ Speed WRITE SetSpeed)
    Q_PROPERTY(int Km READ Km WRITE SetKm)
public:
    // The default values leave the row without a type, line or date; CloseDoc sets every property
    // itself before saving.
    Q_INVOKABLE explicit TpdAviaSpeedNorma(TFWObject *owner = nullptr) : TPDObject(owner) {}

    TObjectID TypeVsId();
    void SetTypeVsId(TObjectID v);
    TpdTypeVS *TypeVs();
    // Links the row to the document line it was expanded from. This id is the key by which OpenDoc
    // finds the rows to delete, so a row saved without it would survive a reopen.
    TObjectID AviaSpeedDocLineId() { return ReferenceID(m_lineId, m_line); }
    void SetAviaSpeedDocLineId(TObjectID v) { SetReferenceID(m_lineId, m_line, v); }
    TpdAviaSpeedDocLine *AviaSpeedDocLine();
    // A date despite standing beside the distance: CloseDoc stores the work date of the close
    // here.
    TDateTime Rasst() const { return m_rasst; }
    void SetRasst(TDateTime v) { SetDateTimeField(m_rasst, v); }
    double Speed() const { return m_speed; }
    void SetSpeed(double v) { SetFloatField(m_speed, v); }
    // Distance in whole kilometres from zero, not from the start of the line: the 300 km mark of a
    // line with Km 2 belongs to 2300.
    int Km() const { return m_km; }
    void SetKm(int v) { SetIntegerField(m_km, v); }

private:
    TObjectID m_typeVsId;
    TpdTypeVS *m_typeVs = nullptr;
    TObjectID m_lineId;
    // Held as the base class because the generic reference helpers work on it; AviaSpeedDocLine()
    // casts it to the line class.
    TPDObject *m_line = nullptr;
    TDateTime m_rasst;
    double m_speed = 0;
    int m_km = 0;
};

// Holds rows loaded through the mapper; CreateByLine opens the select for one line and fills the
// list from it.
class TpdAviaSpeedNormaList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdAviaSpeedNormaList(TFWObject *owner = nullptr) : TPDList(owner) {}
    // The speed rows made from the line.
    static TpdAviaSpeedNormaList *CreateByLine(TFWObject *owner, TObjectID lineId);
};

// Besides the usual mapping, it reads and deletes rows by the document line they came from. Both
// lookups use the same column, so what OpenByLine shows is what DeleteByLine removes.
class TdmAviaSpeedNorma : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmAviaSpeedNorma(TDMSession *session);
    QString TableName() const override { return QStringLiteral("avia_speed_norma"); }
    QString IdFieldName() const override { return QStringLiteral("avia_speed_norma_id"); }
    void OpenByLine(TObjectID lineId);
    // Deletes the speed rows made from the line.
    void DeleteByLine(TObjectID lineId);
};

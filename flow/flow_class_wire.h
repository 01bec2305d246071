// The entry carrier: an in-memory document with lines that a module fills with what is to be
// posted and hands to the entry procedure.
#pragma once

#include "flow_doc_cur.h"

// Carries a posting in memory from the module that prepares it to the procedure that makes the
// entries. The module fills the public fields of one TpdClassWire and of the TpdClassWireLine
// items in a TpdClassWireLineList, then passes both to CloseToWireClass. Document and line name
// each other through LineClass and DocClass, so either class can be found from the other. The
// fields have no setters, so filling them triggers no check and no change mark. Each is also a Qt
// property of the same name, which lets code reach it by name through the meta-object.
class TpdClassWireLineList;

// Never stored: sums, source document and analytic objects (each with the table its id refers to).
class TpdClassWire : public TpdFlowDocCur
{
    Q_OBJECT
    Q_PROPERTY(double PSum1 MEMBER PSum1)
    Q_PROPERTY(double PSum2 MEMBER PSum2)
    Q_PROPERTY(double PSum3 MEMBER PSum3)
    Q_PROPERTY(double PSum4 MEMBER PSum4)
    Q_PROPERTY(double PSum5 MEMBER PSum5)
    Q_PROPERTY(QString Info MEMBER Info)
    Q_PROPERTY(TObjectID DocInId MEMBER DocInId)
    Q_PROPERTY(TObjectID Analitic1 MEMBER Analitic1)
    Q_PROPERTY(TObjectID Analitic2 MEMBER Analitic2)
    Q_PROPERTY(TObjectID Analitic3 MEMBER Analitic3)
    Q_PROPERTY(TObjectID Analitic4 MEMBER Analitic4)
    Q_PROPERTY(TObjectID Analitic5 MEMBER Analitic5)
    Q_PROPERTY(TObjectID Analitic6 MEMBER Analitic6)
    Q_PROPERTY(TObjectID Analitic7 MEMBER Analitic7)
    Q_PROPERTY(TObjectID Analitic8 MEMBER Analitic8)
    Q_PROPERTY(TObjectID Analitic9 MEMBER Analitic9)
    Q_PROPERTY(QString AnaliticTable1 MEMBER AnaliticTable1)
    Q_PROPERTY(QString AnaliticTable2 MEMBER AnaliticTable2)
    Q_PROPERTY(QString AnaliticTable3 MEMBER AnaliticTable3)
    Q_PROPERTY(QString AnaliticTable4 MEMBER AnaliticTable4)
    Q_PROPERTY(QString AnaliticTable5 MEMBER AnaliticTable5)
    Q_PROPERTY(QString AnaliticTable6 MEMBER AnaliticTable6)
    Q_PROPERTY(QString AnaliticTable7 MEMBER AnaliticTable7)
    Q_PROPERTY(QString AnaliticTable8 MEMBER AnaliticTable8)
    Q_PROPERTY(QString AnaliticTable9 MEMBER AnaliticTable9)
public:
    // Q_INVOKABLE lets the meta-object create a carrier when only its class is known; with no
    // owner given, the caller has to free it.
    Q_INVOKABLE explicit TpdClassWire(TFWObject *owner = nullptr);
    // Names the line class that belongs to this document; TpdClassWireLine::DocClass is the
    // counterpart and the two must stay in step.
    const QMetaObject *LineClass() const override;

    // The published fields, written directly by the module that fills the carrier.
    double PSum1 = 0;
    // The sums start at zero explicitly, because a plain double member would otherwise hold an
    // undefined value until the module writes it.
    double PSum2 = 0;
    double PSum3 = 0;
    double PSum4 = 0;
    double PSum5 = 0;
    QString Info;
    // Id of the source document; the line has a field of the same name, so lines can refer to
    // different sources.
    TObjectID DocInId;
    // Each analytic id is read together with the table name of the same number: Analitic3 refers
    // to a row of the table named in AnaliticTable3. An id without its table name does not tell
    // which object is meant.
    TObjectID Analitic1;
    TObjectID Analitic2;
    TObjectID Analitic3;
    TObjectID Analitic4;
    TObjectID Analitic5;
    TObjectID Analitic6;
    TObjectID Analitic7;
    TObjectID Analitic8;
    TObjectID Analitic9;
    // Table names for the ids above, matched by number only. Nothing here checks the pairing, so
    // the filling module must set both halves.
    QString AnaliticTable1;
    QString AnaliticTable2;
    QString AnaliticTable3;
    QString AnaliticTable4;
    QString AnaliticTable5;
    QString AnaliticTable6;
    QString AnaliticTable7;
    QString AnaliticTable8;
    QString AnaliticTable9;
};

// A line of the carrier: sums, texts, date, analytics of the line and of the debit and credit
// sides, currency and rate, source document and line, debit and credit accounts.
class TpdClassWireLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_PROPERTY(double PSum1 MEMBER PSum1)
    Q_PROPERTY(double PSum2 MEMBER PSum2)
    Q_PROPERTY(double PSum3 MEMBER PSum3)
    Q_PROPERTY(double PSum4 MEMBER PSum4)
    Q_PROPERTY(double PSum5 MEMBER PSum5)
    Q_PROPERTY(QString Info1 MEMBER Info1)
    Q_PROPERTY(QString Info2 MEMBER Info2)
    Q_PROPERTY(QString Info3 MEMBER Info3)
    Q_PROPERTY(QString Info4 MEMBER Info4)
    Q_PROPERTY(QString Info5 MEMBER Info5)
    Q_PROPERTY(TDateTime Dat MEMBER Dat)
    Q_PROPERTY(TObjectID Analitic1 MEMBER Analitic1)
    Q_PROPERTY(TObjectID Analitic2 MEMBER Analitic2)
    Q_PROPERTY(TObjectID Analitic3 MEMBER Analitic3)
    Q_PROPERTY(TObjectID Analitic4 MEMBER Analitic4)
    Q_PROPERTY(TObjectID Analitic5 MEMBER Analitic5)
    Q_PROPERTY(TObjectID Analitic6 MEMBER Analitic6)
    Q_PROPERTY(TObjectID Analitic7 MEMBER Analitic7)
    Q_PROPERTY(TObjectID Analitic8 MEMBER Analitic8)
    Q_PROPERTY(TObjectID Analitic9 MEMBER Analitic9)
    Q_PROPERTY(TObjectID AnaliticD1 MEMBER AnaliticD1)
    Q_PROPERTY(TObjectID AnaliticD2 MEMBER AnaliticD2)
    Q_PROPERTY(TObjectID AnaliticD3 MEMBER AnaliticD3)
    Q_PROPERTY(TObjectID AnaliticD4 MEMBER AnaliticD4)
    Q_PROPERTY(TObjectID AnaliticD5 MEMBER AnaliticD5)
    Q_PROPERTY(TObjectID AnaliticK1 MEMBER AnaliticK1)
    Q_PROPERTY(TObjectID AnaliticK2 MEMBER AnaliticK2)
    Q_PROPERTY(TObjectID AnaliticK3 MEMBER AnaliticK3)
    Q_PROPERTY(TObjectID AnaliticK4 MEMBER AnaliticK4)
    Q_PROPERTY(TObjectID AnaliticK5 MEMBER AnaliticK5)
    Q_PROPERTY(TObjectID CurrencyId MEMBER CurrencyId)
    Q_PROPERTY(double Kurs MEMBER Kurs)
    Q_PROPERTY(QString AnaliticTable1 MEMBER AnaliticTable1)
    Q_PROPERTY(QString AnaliticTable2 MEMBER AnaliticTable2)
    Q_PROPERTY(QString AnaliticTable3 MEMBER AnaliticTable3)
    Q_PROPERTY(QString AnaliticTable4 MEMBER AnaliticTable4)
    Q_PROPERTY(QString AnaliticTable5 MEMBER AnaliticTable5)
    Q_PROPERTY(QString AnaliticTable6 MEMBER AnaliticTable6)
    Q_PROPERTY(QString AnaliticTable7 MEMBER AnaliticTable7)
    Q_PROPERTY(QString AnaliticTable8 MEMBER AnaliticTable8)
    Q_PROPERTY(QString AnaliticTable9 MEMBER AnaliticTable9)
    Q_PROPERTY(QString AnaliticTableD1 MEMBER AnaliticTableD1)
    Q_PROPERTY(QString AnaliticTableD2 MEMBER AnaliticTableD2)
    Q_PROPERTY(QString AnaliticTableD3 MEMBER AnaliticTableD3)
    Q_PROPERTY(QString AnaliticTableD4 MEMBER AnaliticTableD4)
    Q_PROPERTY(QString AnaliticTableD5 MEMBER AnaliticTableD5)
    Q_PROPERTY(QString AnaliticTableK1 MEMBER AnaliticTableK1)
    Q_PROPERTY(QString AnaliticTableK2 MEMBER AnaliticTableK2)
    Q_PROPERTY(QString AnaliticTableK3 MEMBER AnaliticTableK3)
    Q_PROPERTY(QString AnaliticTableK4 MEMBER AnaliticTableK4)
    Q_PROPERTY(QString AnaliticTableK5 MEMBER AnaliticTableK5)
    Q_PROPERTY(TObjectID DocInId MEMBER DocInId)
    Q_PROPERTY(TObjectID DocLineInId MEMBER DocLineInId)
    Q_PROPERTY(TObjectID Dt MEMBER Dt)
    Q_PROPERTY(TObjectID Kt MEMBER Kt)
public:
    // Invokable for the same reason as the carrier's constructor: lines can be made from the class
    // that LineClass or the list's SetPDClass names.
    Q_INVOKABLE explicit TpdClassWireLine(TFWObject *owner = nullptr);
    // Defined inline because TpdClassWire is already complete here, while the carrier's LineClass
    // has to wait for the .cpp file, where the line class is known.
    const QMetaObject *DocClass() const override { return &TpdClassWire::staticMetaObject; }

    // The published fields, written directly by the module that fills the carrier.
    double PSum1 = 0;
    double PSum2 = 0;
    double PSum3 = 0;
    double PSum4 = 0;
    double PSum5 = 0;
    QString Info1;
    QString Info2;
    QString Info3;
    QString Info4;
    QString Info5;
    TDateTime Dat;
    // Analytics of the line as a whole, paired by number with AnaliticTable1 to AnaliticTable9,
    // independently of the analytics in the carrier's header.
    TObjectID Analitic1;
    TObjectID Analitic2;
    TObjectID Analitic3;
    TObjectID Analitic4;
    TObjectID Analitic5;
    TObjectID Analitic6;
    TObjectID Analitic7;
    TObjectID Analitic8;
    TObjectID Analitic9;
    // Analytics of the debit side, five against the nine of the line; AnaliticD2 goes with
    // AnaliticTableD2.
    TObjectID AnaliticD1;
    TObjectID AnaliticD2;
    TObjectID AnaliticD3;
    TObjectID AnaliticD4;
    TObjectID AnaliticD5;
    // Analytics of the credit side, paired in the same way with the AnaliticTableK names.
    TObjectID AnaliticK1;
    TObjectID AnaliticK2;
    TObjectID AnaliticK3;
    TObjectID AnaliticK4;
    TObjectID AnaliticK5;
    TObjectID CurrencyId;
    // The rate starts at 0, not 1, so a line whose rate was not filled shows 0 to the procedure
    // that reads it.
    double Kurs = 0;
    QString AnaliticTable1;
    QString AnaliticTable2;
    QString AnaliticTable3;
    QString AnaliticTable4;
    QString AnaliticTable5;
    QString AnaliticTable6;
    QString AnaliticTable7;
    QString AnaliticTable8;
    QString AnaliticTable9;
    // Debit and credit table names are kept apart from those of the line, so the same number can
    // mean a different table on each: AnaliticTable1, AnaliticTableD1 and AnaliticTableK1 are
    // unrelated.
    QString AnaliticTableD1;
    QString AnaliticTableD2;
    QString AnaliticTableD3;
    QString AnaliticTableD4;
    QString AnaliticTableD5;
    QString AnaliticTableK1;
    QString AnaliticTableK2;
    QString AnaliticTableK3;
    QString AnaliticTableK4;
    QString AnaliticTableK5;
    TObjectID DocInId;
    // The line within the source document, which narrows DocInId down to one row.
    TObjectID DocLineInId;
    // Debit account of the entry; Kt below holds the credit account. Both are ids, and the
    // analytics of each side are in the D and K fields.
    TObjectID Dt;
    TObjectID Kt;
};

// A list whose accessors return the carrier's line type, so callers need no casts. The constructor
// sets the item class to match.
class TpdClassWireLineList : public TpdFlowLineCurList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdClassWireLineList(TFWObject *owner = nullptr);
    // Narrows the return type of the base method; as an override it also serves callers that hold
    // the list as its base class.
    TpdClassWireLine *GetItem(int index) override;
    // An unchecked cast of the base list's current item; a null current item stays null.
    TpdClassWireLine *CurrentItem() const { return static_cast<TpdClassWireLine *>(GetCurrent()); }
};

// Hands the filled carrier and its lines to the entry procedure "CloseToWireClass".
void CloseToWireClass(TpdClassWire *wire, TpdClassWireLineList *lines);

// The exchange-rate-difference document of the accounting entries: the balances of the chosen
// accounts in the chosen currencies, taken from the entries at the end of a day, revalued at
// the day's rate, one line per balance whose national value changes, with the analytics of the
// balance. The entries made from the document tie it: it cannot be deleted while they exist.
#pragma once

#include <finance/model/fin_kurs_razn.h>

class TpdWireList;
class TpdWireNsi;
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_accounts.h>)

// A line with the five analytic items of its balance.
class TpdWireKursRaznLine : public TpdFinKursRaznLine
{
    Q_OBJECT
    Q_PROPERTY(TObjectID An1ID READ An1ID WRITE SetAn1ID)
    Q_PROPERTY(TObjectID An2ID READ An2ID WRITE SetAn2ID)
    Q_PROPERTY(TObjectID An3ID READ An3ID WRITE SetAn3ID)
    Q_PROPERTY(TObjectID An4ID READ An4ID WRITE SetAn4ID)
    Q_PROPERTY(TObjectID An5ID READ An5ID WRITE SetAn5ID)
    Q_PROPERTY(TpdWireNsi *An1 READ An1)
    Q_PROPERTY(TpdWireNsi *An2 READ An2)
    Q_PROPERTY(TpdWireNsi *An3 READ An3)
    Q_PROPERTY(TpdWireNsi *An4 READ An4)
    Q_PROPERTY(TpdWireNsi *An5 READ An5)
public:
    Q_INVOKABLE explicit TpdWireKursRaznLine(TFWObject *owner = nullptr) : TpdFinKursRaznLine(owner) { }

    // Analytic k (1 to 5).
    TObjectID AnID(int k);
    void SetAnID(int k, TObjectID v);
    TpdWireNsi *An(int k);

    TObjectID An1ID() { return AnID(1); }
    TObjectID An2ID() { return AnID(2); }
    TObjectID An3ID() { return AnID(3); }
    TObjectID An4ID() { return AnID(4); }
    TObjectID An5ID() { return AnID(5); }
    void SetAn1ID(TObjectID v) { SetAnID(1, v); }
    void SetAn2ID(TObjectID v) { SetAnID(2, v); }
    void SetAn3ID(TObjectID v) { SetAnID(3, v); }
    void SetAn4ID(TObjectID v) { SetAnID(4, v); }
    void SetAn5ID(TObjectID v) { SetAnID(5, v); }
    TpdWireNsi *An1() { return An(1); }
    TpdWireNsi *An2() { return An(2); }
    TpdWireNsi *An3() { return An(3); }
    TpdWireNsi *An4() { return An(4); }
    TpdWireNsi *An5() { return An(5); }

private:
    TObjectID m_anId[5];
    TpdWireNsi *m_an[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

class TpdWireKursRaznLineList : public TpdFinKursRaznLineList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireKursRaznLineList(TFWObject *owner = nullptr) : TpdFinKursRaznLineList(owner)
    {
        SetPDClass(&TpdWireKursRaznLine::staticMetaObject);
    }
    TpdWireKursRaznLine *ItemAt(int index) const { return static_cast<TpdWireKursRaznLine *>(Item(index)); }
};

class TpdWireKursRaznDoc : public TpdFinKursRaznDoc
{
    Q_OBJECT
    Q_PROPERTY(TObjectID WireNsiId READ WireNsiId WRITE SetWireNsiId)
    Q_PROPERTY(TpdWireNsi *WireNsi READ WireNsi)
public:
    Q_INVOKABLE explicit TpdWireKursRaznDoc(TFWObject *owner = nullptr) : TpdFinKursRaznDoc(owner) { }

    // An analytic dictionary (a root item), used by the saldo drop.
    TObjectID WireNsiId();
    void SetWireNsiId(TObjectID v);
    TpdWireNsi *WireNsi();

    const QMetaObject *KursRaznLineClass() const override { return &TpdWireKursRaznLine::staticMetaObject; }
    TpdWireKursRaznLine *LineAt(int index) { return static_cast<TpdWireKursRaznLine *>(GetLines()->Item(index)); }
    // The entries made from the document (any process), loaded on first use.
    TpdWireList *GetWires();

    // Writes one line per balance of each chosen account in each chosen currency at the end of
    // DatAccount whose national value at the day's rate differs after rounding; lines are saved
    // one by one, the document is not. The caller has deleted the old lines.
    void Calc();
    void Calculate() override { Calc(); }
    // Refused while the document has entries; otherwise its lines, accounts, currencies and the
    // document go.
    void Delete() override;

private:
    TObjectID m_wireNsiId;
    TpdWireNsi *m_wireNsi = nullptr;
    TpdWireList *m_wires = nullptr;
};

class TpdWireKursRaznDocList : public TpdFinKursRaznDocList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireKursRaznDocList(TFWObject *owner = nullptr) : TpdFinKursRaznDocList(owner)
    {
        SetPDClass(&TpdWireKursRaznDoc::staticMetaObject);
    }
};

class TdmWireKursRaznDoc : public TdmFinKursRaznDoc
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc)
public:
    Q_INVOKABLE explicit TdmWireKursRaznDoc(TDMSession *session);
};

class TdmWireKursRaznLine : public TdmFinKursRaznLine
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmWireKursRaznLine(TDMSession *session);
};

// The refusal of a document's delete while it has entries.
inline const char *const KursRaznHasWiresText = "Удалить документ невозможно. Удалите проводки.";

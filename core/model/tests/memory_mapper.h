// A mapper for the tests of the mapper contract that keeps its rows in memory.
#pragma once

#include <core/model/dmfactory.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_pick_object.h>

#include <QHash>
#include <QVariantMap>

// The rows of the in-memory table and counters of what the mapper was asked to do.
struct MemoryTable
{
    QHash<qint64, QVariantMap> rows; // raw id -> property values
    TObjectID source;                // the id source, advanced by the id step
    // Counts FetchByID calls, misses included, and FetchRow calls that deliver a row; a FetchRow
    // past the end adds nothing.
    int fetches = 0;
    int inserts = 0;
    int updates = 0;
    int deletes = 0;
    int nextIdCalls = 0;
    // While true, Insert throws EFWError before it writes the row; Update is unaffected.
    bool failInsert = false;
    // Assigns a newly built table, so a field added later is reset too, provided it has a default
    // value.
    void reset() { *this = MemoryTable(); }
};
MemoryTable &memoryTable();

// Keeps just the scan position in the object; rows and counters live in memoryTable(), so a second
// mapper finds what the first one wrote.
class TdmMemory : public TDMObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmMemory(TDMSession *session);

    bool FetchByID(TPDObject *object) override;
    void Insert(TPDObject *object) override;
    void Update(TPDObject *object) override;
    void DeleteRow(TPDObject *object) override;
    TObjectID GetNextID() override;
    void OpenAll() override;
    bool NotEof() override;
    bool FetchRow(TPDObject *object) override;
    QString TableName() const override { return QStringLiteral("memory"); }

private:
    void writeRow(TPDObject *object);
    void readRow(TPDObject *object, const QVariantMap &row);
    // The ids present when OpenAll ran. Rows inserted later are not visited until the next
    // OpenAll.
    QList<qint64> m_open;
    // Index in m_open of the next row to deliver; the scan is at its end when it equals the size.
    int m_cursor = 0;
};

// Rows are filled from the stored properties below, so a new Q_PROPERTY is saved and loaded
// without a change to the mapper, provided QVariant can carry its type.
class TpdTestItem : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.2$")
    Q_CLASSINFO("ClassCaption", "Тестовый объект")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(int Count READ Count WRITE SetCount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(int KindIndex READ KindIndex WRITE SetKindIndex)
    Q_PROPERTY(TObjectID RefID READ RefID WRITE SetRefID)
    Q_PROPERTY(TpdTestItem *Ref READ Ref STORED false)
public:
    Q_INVOKABLE explicit TpdTestItem(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { SetFloatField(m_amount, v); }
    int Count() const { return m_count; }
    void SetCount(int v) { SetIntegerField(m_count, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TPickObject *Kind() const { return m_kind; }
    int KindIndex() const { return m_kind->ValueIndex(); }
    void SetKindIndex(int v) { m_kind->SetValueIndex(v); }
    // RefID, SetRefID and Ref work on the same pair, m_refId and m_ref, and pass both to the
    // helpers, so the two fields should not be changed separately.
    TObjectID RefID() { return ReferenceID(m_refId, m_ref); }
    void SetRefID(TObjectID v) { SetReference(m_refId, m_ref, v); }
    TpdTestItem *Ref() { return GetReference(m_ref, m_refId); }
    // The three lower-case setters hand back the field helper's bool result, which the property
    // setters drop. setNameByKey also passes true as the helper's third argument.
    bool setNameChanged(const QString &v) { return SetStringField(m_name, v); }
    bool setAmountChanged(double v) { return SetFloatField(m_amount, v); }
    bool setNameByKey(const QString &v) { return SetStringField(m_name, v, true); }
    // The key is the name, and LoadByKodValue compares the row's "Name"; the two have to stay in
    // step.
    QVariant GetKodValue() const override { return m_name; }
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_name;
    double m_amount = 0;
    int m_count = 0;
    TDateTime m_dat;
    TPickObject *m_kind;
    TObjectID m_refId;
    TpdTestItem *m_ref = nullptr;
};

// A domain class that no mapper serves.
class TpdUnmapped : public TPDObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdUnmapped(TFWObject *owner = nullptr) : TPDObject(owner) {}
};

// A fresh factory with TpdTestItem mapped to TdmMemory and one session of user "TESTER".
class MemoryFixture
{
public:
    // Meant for one live fixture at a time: the constructor empties the shared table and replaces
    // the factory singleton.
    MemoryFixture();
    ~MemoryFixture();
    TDMObjectFactory *factory = nullptr;
    TDMSession *session = nullptr;
    TdmMemory *mapper();
};

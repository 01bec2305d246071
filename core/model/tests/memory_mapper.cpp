// A mapper for the tests of the mapper contract that keeps its rows in memory.
#include "memory_mapper.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

#include <QMetaProperty>

// One static table serves the whole process, so each TdmMemory sees the same rows and counters,
// and they last until reset() is called.
MemoryTable &memoryTable()
{
    static MemoryTable t;
    return t;
}

TdmMemory::TdmMemory(TDMSession *session)
    : TDMObject(session)
{
}

// Sets the id first, then writes the row's other keys through the meta-object. A key that names no
// property is passed over, so a row may hold extra or outdated keys.
void TdmMemory::readRow(TPDObject *object, const QVariantMap &row)
{
    object->SetID(row.value(QStringLiteral("ID")).value<TObjectID>());
    const QMetaObject *m = object->metaObject();
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key() == QLatin1String("ID"))
            continue;
        const int i = m->indexOfProperty(it.key().toLatin1().constData());
        if (i >= 0)
            m->property(i).write(object, it.value());
    }
    // Runs after the loop so that the row's Owner and ChangeTime have the last word over the
    // property writes above. A row without these keys yields an empty owner and a default time.
    object->SetOwnerRaw(row.value(QStringLiteral("Owner")).toString());
    object->SetChangeTimeRaw(row.value(QStringLiteral("ChangeTime")).value<TDateTime>());
}

void TdmMemory::writeRow(TPDObject *object)
{
    QVariantMap row;
    const QMetaObject *m = object->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
        const QMetaProperty p = m->property(i);
        // Skips properties declared STORED false: Ref stays out of the row and RefID carries the
        // link.
        if (p.isStored())
            row.insert(QString::fromLatin1(p.name()), p.read(object));
    }
    // QHash::insert replaces a row with the same id, so Insert over an existing id overwrites it
    // and Update of an absent one creates it.
    memoryTable().rows.insert(object->GetID().raw, row);
}

bool TdmMemory::FetchByID(TPDObject *object)
{
    ++memoryTable().fetches;
    auto it = memoryTable().rows.constFind(object->GetID().raw);
    if (it == memoryTable().rows.cend())
        return false;
    readRow(object, it.value());
    return true;
}

void TdmMemory::Insert(TPDObject *object)
{
    ++memoryTable().inserts;
    // The call is counted before the throw, so a forced failure raises inserts by one and leaves
    // rows untouched.
    if (memoryTable().failInsert)
        throw EFWError(QStringLiteral("insert failed"));
    writeRow(object);
}

void TdmMemory::Update(TPDObject *object)
{
    ++memoryTable().updates;
    writeRow(object);
}

void TdmMemory::DeleteRow(TPDObject *object)
{
    ++memoryTable().deletes;
    memoryTable().rows.remove(object->GetID().raw);
}

TObjectID TdmMemory::GetNextID()
{
    ++memoryTable().nextIdCalls;
    memoryTable().source = memoryTable().source + TObjectID::fromInt(fwids::IdStep());
    return memoryTable().source;
}

void TdmMemory::OpenAll()
{
    m_open = memoryTable().rows.keys();
    // QHash has no defined order; sorting the keys makes the walk run by ascending raw id.
    std::sort(m_open.begin(), m_open.end());
    m_cursor = 0;
}

bool TdmMemory::NotEof()
{
    return m_cursor < m_open.size();
}

bool TdmMemory::FetchRow(TPDObject *object)
{
    if (!NotEof())
        return false;
    ++memoryTable().fetches;
    readRow(object, memoryTable().rows.value(m_open.at(m_cursor++)));
    return true;
}

TpdTestItem::TpdTestItem(TFWObject *owner)
    : TPDObject(owner)
    , m_kind(new TPickObject(this, {QStringLiteral("Первый"), QStringLiteral("Второй"), QStringLiteral("Третий")}))
{
}

bool TpdTestItem::LoadByKodValue(const QVariant &key)
{
    // Scans in hash order and stops at the first match, so with duplicate names it is undefined
    // which row is loaded.
    for (auto it = memoryTable().rows.cbegin(); it != memoryTable().rows.cend(); ++it) {
        if (it.value().value(QStringLiteral("Name")).toString() == key.toString()) {
            Load(TObjectID::fromRaw(it.key()));
            return true;
        }
    }
    return false;
}

namespace {
// The factory singleton under test is a plain TDMObjectFactory.
TDMObjectFactory *freshFactory()
{
    if (TDMObjectFactory *old = TDMObjectFactory::AccessInstance(0))
        delete old;
    return TDMObjectFactory::Instance();
}
} // namespace

MemoryFixture::MemoryFixture()
{
    // The shared table and the id allocation outlive a fixture, so both are reset before the new
    // factory and session are made.
    memoryTable().reset();
    fwids::resetAllocation();
    factory = freshFactory();
    factory->RegisterClasses(&TpdTestItem::staticMetaObject, &TdmMemory::staticMetaObject);
    session = factory->CreateSession();
    session->UserName = QStringLiteral("TESTER");
}

MemoryFixture::~MemoryFixture()
{
    delete factory;
}

TdmMemory *MemoryFixture::mapper()
{
    // The cast relies on the constructor having registered TdmMemory for TpdTestItem.
    return static_cast<TdmMemory *>(GetDMObject(session, &TpdTestItem::staticMetaObject, false));
}

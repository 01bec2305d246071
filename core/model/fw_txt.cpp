// Text lists: domain objects kept as TAB-separated lines of a file or a bundle entry.
#include "fw_txt.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include "fw_pick_object.h"
#include <core/base/fw_strings.h>
#include "zelmar_bin.h"

#include <QMetaProperty>
#include <QSaveFile>

namespace {

const QChar Tab = QLatin1Char('\t');

// Lines that hold no record: empty ones and comments.
bool isRecordLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char(';'));
}

// The id of a record line: its first tab-separated value read as a number.
TObjectID lineID(const QString &line)
{
    const qsizetype tab = line.indexOf(Tab);
    return StrToID(tab < 0 ? line : line.left(tab));
}

// Whether a published property is copied by AssignTyped: ordinals, floats (dates and ids
// among them), texts and text lists.
bool isCopiedValue(const QMetaProperty &p)
{
    const QMetaType t = p.metaType();
    if (p.isEnumType() || t.id() == QMetaType::QStringList)
        return true;
    return !(t.flags() & QMetaType::PointerToQObject) && QMetaType::canConvert(t, QMetaType::fromType<double>());
}

} // namespace

// --- TpdObjectTxt --------------------------------------------------------------------------

TpdObjectTxt::TpdObjectTxt(TFWObject *owner)
    : TPDObject(owner)
{
}

void TpdObjectTxt::Load(TObjectID)
{
}

void TpdObjectTxt::Save()
{
    auto *list = qobject_cast<TpdListTxt *>(Parent());
    if (!list)
        return;
    Saving = true;
    try {
        if (!HasID())
            SetID(list->NextID());
        list->WriteRecord(this);
    } catch (...) {
        Saving = false;
        throw;
    }
    Saving = false;
    SetModified(false);
}

void TpdObjectTxt::Delete()
{
    FireStateChange(StateDeleted);
    TpdListTxt *list = qobject_cast<TpdListTxt *>(Parent());
    if (!list)
        list = m_removedFrom;
    if (list && HasID())
        list->RemoveRecord(GetID());
}

int TpdObjectTxt::Lock()
{
    return 0;
}

void TpdObjectTxt::AssignTyped(TPDObject *source, const QMetaObject *typeInfo)
{
    if (!source)
        return;
    const QMetaObject *meta = typeInfo ? typeInfo : source->metaObject();
    const QMetaObject *own = metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty from = meta->property(i);
        const int index = own->indexOfProperty(from.name());
        if (index < 0)
            continue;
        const QMetaProperty to = own->property(index);
        if (to.metaType().flags() & QMetaType::PointerToQObject) {
            auto *pickFrom = qobject_cast<TPickObject *>(from.read(source).value<QObject *>());
            auto *pickTo = qobject_cast<TPickObject *>(to.read(this).value<QObject *>());
            if (pickFrom && pickTo)
                pickTo->SetValueIndex(pickFrom->ValueIndex());
            continue;
        }
        if (to.isWritable() && isCopiedValue(from) && isCopiedValue(to))
            to.write(this, from.read(source));
    }
}

void TpdObjectTxt::GetTextLine(QString &line) const
{
    line.clear();
}

void TpdObjectTxt::LoadFromFields(const QStringList &)
{
}

// --- TpdListTxt ----------------------------------------------------------------------------

TpdListTxt::TpdListTxt(TFWObject *owner)
    : TPDList(owner)
{
}

TpdListTxt::~TpdListTxt() = default;

TpdListTxt *TpdListTxt::CreateFromFile(TFWObject *owner, TPDClass itemClass, const QString &fileName,
                                       TPDClass listClass)
{
    TpdListTxt *list = nullptr;
    if (!listClass) {
        list = new TpdListTxt(owner);
    } else {
        TFWObject *made = TFWObject::CreateInstance(listClass, owner);
        list = qobject_cast<TpdListTxt *>(made);
        if (!list) {
            delete made;
            throw EFWError(QString::fromLatin1(listClass->className()) + QStringLiteral(".Create: not a TpdListTxt"));
        }
    }
    try {
        list->LoadFromFile(itemClass, fileName);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

void TpdListTxt::LoadFromFile(TPDClass itemClass, const QString &fileName)
{
    Clear();
    SetPDClass(itemClass);
    m_fileName = fileName;
    m_lines.clear();
    m_lastId = TObjectID();
    if (!FileExistsEx(fileName, true))
        return;
    QString text = NamedText(fileName);
    m_lineBreak = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it starts no empty one.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    for (const QString &line : std::as_const(m_lines)) {
        if (!isRecordLine(line))
            continue;
        auto *item = qobject_cast<TpdObjectTxt *>(TPDObject::Create(itemClass, this));
        if (!item)
            throw EFWError(QString::fromLatin1(itemClass->className()) + QStringLiteral(".Create: not a TpdObjectTxt"));
        SplitString(line, Tab, m_fields);
        item->SetID(StrToID(m_fields.first()));
        // The largest id read, so that new records never take an id already in the file.
        if (item->GetID() > m_lastId)
            m_lastId = item->GetID();
        item->SetLoading(true);
        try {
            item->LoadFromFields(m_fields);
        } catch (...) {
            item->SetLoading(false);
            throw;
        }
        item->SetLoading(false);
        item->SetModified(false);
    }
    SetModified(false);
}

void TpdListTxt::ItemChanged(QObject *sender, TPDObject *item, int code)
{
    // Code 3 comes before the list hands the item to its holder of removed items.
    if (code == TPDObject::StateDeleted) {
        if (auto *record = qobject_cast<TpdObjectTxt *>(item))
            record->m_removedFrom = this;
    }
    TPDList::ItemChanged(sender, item, code);
}

TPDObject *TpdListTxt::GetItem(int position)
{
    return qobject_cast<TPDObject *>(Child(position));
}

QStringList &TpdListTxt::GetLines()
{
    return m_lines;
}

QStringList &TpdListTxt::GetFields()
{
    return m_fields;
}

TObjectID TpdListTxt::NextID()
{
    m_lastId = m_lastId + TObjectID::fromInt(1);
    return m_lastId;
}

int TpdListTxt::findLine(TObjectID id) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        if (isRecordLine(line) && lineID(line) == id)
            return i;
    }
    return -1;
}

void TpdListTxt::WriteRecord(TpdObjectTxt *record)
{
    QString fields;
    record->GetTextLine(fields);
    const QString line = IDToStr(record->GetID()) + Tab + fields;
    QStringList lines = m_lines;
    const int at = findLine(record->GetID());
    if (at >= 0)
        lines[at] = line;
    else
        lines << line;
    writeLines(lines);
    m_lines = lines;
}

void TpdListTxt::RemoveRecord(TObjectID id)
{
    const int at = findLine(id);
    if (at < 0)
        return;
    QStringList lines = m_lines;
    lines.removeAt(at);
    writeLines(lines);
    m_lines = lines;
}

void TpdListTxt::WriteFile()
{
    writeLines(m_lines);
}

void TpdListTxt::writeLines(const QStringList &lines) const
{
    // Written through a temporary file, so that a failed write leaves the old file whole.
    QSaveFile file(NamedTextLocalPath(m_fileName));
    QString text;
    for (const QString &line : lines)
        text += line + m_lineBreak;
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw EFWError(QStringLiteral("Ошибка записи файла ") + m_fileName + QStringLiteral(": ") + file.errorString());
}

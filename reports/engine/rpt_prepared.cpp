// The prepared report: pages of placed objects, the outline of groups, save, load and dump.
#include "rpt_prepared.h"

#include <core/base/fw_exceptions.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Holds the finished report as plain values and gives it a text search, a readable dump and a
// binary file form. Saving writes the signature, then a header with version, length and checksum,
// then the payload; loading checks them in that order before it parses anything. The write and
// read sides list the same fields in the same order, so a change to one needs the same change to
// the other and a new version number. Failures are thrown as EFWError.
const QByteArray kSignature = QByteArrayLiteral("ZELMAR-PREPARED-REPORT\n");
// Version 2 adds the typed value and format of a text; files of version 1 still load.
constexpr quint32 kVersion = 2;
constexpr quint32 kEndMark = 0x5A52454E; // "ZREN"

QString mm(double v)
{
    return QString::number(v, 'f', 1);
}

// There is no default case, so a compiler that checks enum switches can point at a kind added
// later but not named here.
const char *kindName(TRPlacedObject::Kind k)
{
    switch (k) {
    case TRPlacedObject::Text:
        return "text";
    case TRPlacedObject::Line:
        return "line";
    case TRPlacedObject::Rect:
        return "rect";
    case TRPlacedObject::Picture:
        return "picture";
    }
    return "";
}

const char *bandTypeName(int t)
{
    // Indexed by the band's type number, so the order is fixed by those numbers; the bound 10
    // below must grow with the list.
    static const char *names[] = {"reportTitle", "reportSummary", "pageHeader", "pageFooter",
        "columnHeader", "masterData", "detailData", "groupHeader", "groupFooter", "child"};
    return t >= 0 && t < 10 ? names[t] : "?";
}

// The typed value of a text: 0 none, 1 a number, 2 a date and time.
enum : qint8 { NoValue = 0, NumberValue = 1, DateValue = 2 };

// The order and the fixed-width casts are the file format itself. Only a double or a QDateTime
// keeps its typed value; a variant of another type is written as NoValue and comes back invalid,
// while the format string is written in every case.
void writeObject(QDataStream &s, const TRPlacedObject &o)
{
    s << qint32(o.kind) << o.rect << o.text << o.fontFamily << o.fontSize << o.bold << o.italic
      << o.underline << qint32(o.alignment) << o.wordWrap << qint32(o.frame) << o.frameWidth
      << o.color << o.background << o.image;
    if (o.value.typeId() == QMetaType::Double)
        s << qint8(NumberValue) << o.value.toDouble();
    else if (o.value.typeId() == QMetaType::QDateTime)
        s << qint8(DateValue) << o.value.toDateTime();
    else
        s << qint8(NoValue);
    s << o.format;
}

void readObject(QDataStream &s, TRPlacedObject &o, quint32 version)
{
    qint32 kind = 0;
    qint32 align = 0;
    qint32 frame = 0;
    s >> kind >> o.rect >> o.text >> o.fontFamily >> o.fontSize >> o.bold >> o.italic
        >> o.underline >> align >> o.wordWrap >> frame >> o.frameWidth >> o.color >> o.background
        >> o.image;
    // A wrong kind marks the stream as corrupt instead of throwing. The loops in fromBytes stop on
    // that status and its last check rejects the whole report, so the bad enum value set below
    // never reaches a caller.
    if (kind < 0 || kind > TRPlacedObject::Picture)
        s.setStatus(QDataStream::ReadCorruptData);
    o.kind = TRPlacedObject::Kind(kind);
    o.alignment = align;
    o.frame = frame;
    // A version 1 object ends with its image. Reading on would take the next object's bytes as a
    // value, so value and format keep their defaults.
    if (version < 2)
        return;
    qint8 valueKind = NoValue;
    s >> valueKind;
    if (valueKind == NumberValue) {
        double v = 0;
        s >> v;
        o.value = v;
    } else if (valueKind == DateValue) {
        QDateTime v;
        s >> v;
        o.value = v;
    } else if (valueKind != NoValue) {
        // An unknown tag gives no clue how many bytes follow, so the rest of the stream can't be
        // read.
        s.setStatus(QDataStream::ReadCorruptData);
    }
    s >> o.format;
}

} // namespace

// Looks inside one text object at a time, so words split between two objects are not found. A
// negative start counts as 0, and a start past the last page gives -1 because the loop never runs.
int TRPreparedReport::findText(const QString &text, int fromPage) const
{
    if (text.isEmpty())
        return -1;
    for (int p = qMax(0, fromPage); p < pages.size(); ++p) {
        for (const TRPlacedBand &b : pages.at(p).bands) {
            for (const TRPlacedObject &o : b.objects) {
                if (o.kind == TRPlacedObject::Text && o.text.contains(text, Qt::CaseInsensitive))
                    return p;
            }
        }
    }
    return -1;
}

QString TRPreparedReport::dump() const
{
    QString out;
    for (int p = 0; p < pages.size(); ++p) {
        const TRPreparedPage &page = pages.at(p);
        // Pages are counted from 1 here though they are stored from 0: a first A4 page gives "page
        // 1 210.0x297.0".
        out += QStringLiteral("page %1 %2x%3\n")
                   .arg(p + 1)
                   .arg(mm(page.size.width()), mm(page.size.height()));
        for (const TRPlacedBand &b : page.bands) {
            out += QStringLiteral("  band %1 %2 y=%3 h=%4")
                       .arg(QLatin1String(bandTypeName(b.type)), b.name, mm(b.top), mm(b.height));
            if (b.drillGroup >= 0)
                out += QStringLiteral(" group=%1").arg(b.drillGroup);
            out += u'\n';
            for (const TRPlacedObject &o : b.objects) {
                out += QStringLiteral("    %1 %2,%3 %4x%5")
                           .arg(QLatin1String(kindName(o.kind)), mm(o.rect.x()), mm(o.rect.y()),
                               mm(o.rect.width()), mm(o.rect.height()));
                if (o.kind == TRPlacedObject::Text) {
                    QString t = o.text;
                    // Keeps each object on one line of the dump even when its text has several.
                    t.replace(u'\n', QStringLiteral("\\n"));
                    out += QStringLiteral(" \"%1\"").arg(t);
                }
                out += u'\n';
            }
        }
    }
    if (!outline.isEmpty()) {
        out += QStringLiteral("outline\n");
        for (const TROutlineItem &i : outline) {
            // Two spaces for each level: an entry of level 2 is indented by four more than one of
            // level 0.
            out += QStringLiteral("  %1%2 page %3 y=%4\n")
                       .arg(QString(i.level * 2, u' '), i.text)
                       .arg(i.page + 1)
                       .arg(mm(i.top));
        }
    }
    return out;
}

// The payload is built first because the header in front of it needs its length and checksum.
QByteArray TRPreparedReport::toBytes() const
{
    QByteArray payload;
    {
        QDataStream s(&payload, QIODevice::WriteOnly);
        // Pins the encoding of Qt types such as QColor and QDateTime, whichever Qt the program is
        // built with. fromBytes must set the same version.
        s.setVersion(QDataStream::Qt_6_0);
        s << quint32(pages.size());
        for (const TRPreparedPage &p : pages) {
            s << p.size << quint32(p.bands.size());
            for (const TRPlacedBand &b : p.bands) {
                s << b.name << qint32(b.type) << b.top << b.height << qint32(b.drillGroup)
                  << quint32(b.objects.size());
                for (const TRPlacedObject &o : b.objects)
                    writeObject(s, o);
            }
        }
        s << quint32(outline.size());
        for (const TROutlineItem &i : outline)
            s << i.text << qint32(i.level) << qint32(i.page) << i.top;
        s << drillGroups << drillCollapsed << kEndMark;
    }
    QByteArray out = kSignature;
    // Append makes the header follow the signature; without it writing would start at the first
    // byte. The header takes 4 + 8 + 2 = 14 bytes, the number fromBytes cuts off.
    QDataStream h(&out, QIODevice::WriteOnly | QIODevice::Append);
    h << kVersion << quint64(payload.size()) << quint16(qChecksum(payload));
    out += payload;
    return out;
}

TRPreparedReport TRPreparedReport::fromBytes(const QByteArray &bytes, const QString &name)
{
    const EFWError damaged(QStringLiteral("Файл подготовленного отчета поврежден: ") + name);
    // A file cut off inside the signature counts as damaged, not as foreign. An empty one falls
    // through to the unknown format error below.
    if (!bytes.isEmpty() && bytes.size() < kSignature.size() && kSignature.startsWith(bytes))
        throw damaged;
    if (!bytes.startsWith(kSignature))
        throw EFWError(QStringLiteral("Неизвестный формат подготовленного отчета ") + name);
    QDataStream h(bytes.mid(kSignature.size(), 14));
    quint32 version = 0;
    quint64 size = 0;
    quint16 sum = 0;
    h >> version >> size >> sum;
    if (h.status() != QDataStream::Ok)
        throw damaged;
    // Checked before length and checksum, so a file of a later version is reported as such and not
    // as damaged.
    if (version < 1 || version > kVersion)
        throw EFWError(QStringLiteral("Неизвестная версия подготовленного отчета ") + name);
    const QByteArray payload = bytes.mid(kSignature.size() + 14);
    if (quint64(payload.size()) != size || qChecksum(payload) != sum)
        throw damaged;
    QDataStream s(payload);
    s.setVersion(QDataStream::Qt_6_0);
    TRPreparedReport r;
    quint32 n = 0;
    s >> n;
    // The counts come from the file, so each loop also watches the stream status: a huge count
    // over a short payload ends at the first failed read. The half-read entry added then is
    // dropped with the whole report by the check at the end.
    for (quint32 p = 0; p < n && s.status() == QDataStream::Ok; ++p) {
        TRPreparedPage page;
        quint32 nb = 0;
        s >> page.size >> nb;
        for (quint32 i = 0; i < nb && s.status() == QDataStream::Ok; ++i) {
            TRPlacedBand b;
            qint32 type = 0;
            qint32 group = 0;
            quint32 no = 0;
            s >> b.name >> type >> b.top >> b.height >> group >> no;
            b.type = type;
            b.drillGroup = group;
            for (quint32 k = 0; k < no && s.status() == QDataStream::Ok; ++k) {
                TRPlacedObject o;
                readObject(s, o, version);
                b.objects.append(o);
            }
            page.bands.append(b);
        }
        r.pages.append(page);
    }
    quint32 no = 0;
    s >> no;
    for (quint32 i = 0; i < no && s.status() == QDataStream::Ok; ++i) {
        TROutlineItem item;
        qint32 level = 0;
        qint32 page = 0;
        s >> item.text >> level >> page >> item.top;
        item.level = level;
        item.page = page;
        r.outline.append(item);
    }
    // The end mark shows that reading stayed in step with writing: a field missed or read twice
    // shifts the bytes, which a correct checksum would not reveal.
    quint32 end = 0;
    s >> r.drillGroups >> r.drillCollapsed >> end;
    if (s.status() != QDataStream::Ok || end != kEndMark)
        throw damaged;
    return r;
}

void TRPreparedReport::saveFile(const QString &path) const
{
    QSaveFile f(path);
    // Runs strictly left to right: open, write, commit. QSaveFile replaces the target only on
    // commit, so a failure at an earlier step leaves an existing file as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(toBytes()) < 0 || !f.commit())
        throw EFWError(QStringLiteral("Не удалось сохранить отчет %1").arg(path));
}

TRPreparedReport TRPreparedReport::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось открыть отчет %1").arg(path));
    return fromBytes(f.readAll(), QFileInfo(path).fileName());
}

// The ".grid" layout files of the list forms.
#include "grid_layout_file.h"

#include <core/model/fw_txt.h>
#include <forms/grid/data_grid.h>

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

namespace GridLayoutFile {
namespace {

// Converts a grid's layout to and from a run of equally sized binary records. Record wraps the
// bytes of one of them and reads or writes values at fixed offsets; toRecords fills and joins such
// records, and fromRecords cuts the bytes up again and sorts them by their kind field. save and
// load put file access around this pair. load touches the grid only after the whole file has
// parsed, and takes from the live grid what the records lack.
class Record
{
public:
    Record()
        : m_bytes(RecordSize, '\0')
    {
        // Zero would be a real group index, so a record that never sets this field carries -1.
        setInt(OfsGroupIndex, -1);
    }
    // The accessors do no length check of their own: the bytes must be RecordSize long, which
    // fromRecords ensures before slicing.
    explicit Record(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }
    const QByteArray &bytes() const { return m_bytes; }

    // Only the low eight bits survive: 300 is stored as 44, and -1 reads back as 255.
    void setByte(int ofs, int v) { m_bytes[ofs] = char(quint8(v)); }
    int byte(int ofs) const { return quint8(m_bytes.at(ofs)); }
    void setInt(int ofs, qint32 v) { qToLittleEndian<qint32>(v, m_bytes.data() + ofs); }
    qint32 integer(int ofs) const { return qFromLittleEndian<qint32>(m_bytes.constData() + ofs); }

    // Encodes one character at a time, so that one without a windows-1251 code becomes "?" and the
    // rest of the text is kept.
    void setText(int ofs, int room, const QString &text)
    {
        QByteArray out;
        for (const QChar ch : text) {
            if (out.size() >= room)
                break;
            QByteArray one;
            out += EncodeWindows1251(QString(ch), one) ? one : QByteArray("?");
        }
        out.truncate(room);
        // The length byte comes on top of the room: a name at 2 takes 1 + 50 bytes and ends right
        // before OfsVisible at 53, a filter text at 90 takes 1 + 250 and ends before
        // OfsFooterShown at 341.
        setByte(ofs, int(out.size()));
        for (int i = 0; i < out.size(); ++i)
            m_bytes[ofs + 1 + i] = out.at(i);
    }
    QString text(int ofs, int room) const
    {
        // The cap keeps a damaged length byte, say 200 in a name, from pulling the following
        // fields into the text.
        const int len = qMin(byte(ofs), room);
        return DecodeWindows1251(m_bytes.mid(ofs + 1, len));
    }

private:
    QByteArray m_bytes;
};

} // namespace

QByteArray toRecords(const GridLayout &layout)
{
    QByteArray out;
    Record header;
    header.setByte(OfsFilterActive, layout.filterActive);
    header.setByte(OfsBandsShown, layout.bandsShown);
    header.setInt(OfsKind, HeaderRecord);
    header.setByte(OfsGroupPanel, layout.groupPanelShown);
    header.setByte(OfsFooterShown, layout.footerShown);
    out += header.bytes();
    for (const GridLayoutColumn &c : layout.columns) {
        Record r;
        r.setText(OfsName, NameRoom, c.name);
        r.setByte(OfsVisible, c.visible);
        r.setInt(OfsKind, ColumnRecord);
        r.setInt(OfsBand, c.band);
        r.setInt(OfsPosition, c.position);
        r.setInt(OfsGroupIndex, c.groupIndex);
        r.setInt(OfsRowIndex, c.rowIndex);
        r.setByte(OfsSort, c.sortState);
        r.setInt(OfsWidth, c.width);
        r.setByte(OfsFooterKind, c.footerKind);
        // Without a filter the flag and the text stay zero from the constructor.
        if (c.hasFilter) {
            r.setByte(OfsHasFilter, 1);
            r.setText(OfsFilterText, FilterRoom, c.filterText);
        }
        out += r.bytes();
    }
    for (const GridLayoutBand &b : layout.bands) {
        Record r;
        r.setText(OfsName, NameRoom, b.caption);
        r.setByte(OfsVisible, b.visible);
        r.setInt(OfsKind, BandRecord);
        // A band record uses the column's band field for its own index.
        r.setInt(OfsBand, b.index);
        out += r.bytes();
    }
    return out;
}

bool fromRecords(const QByteArray &bytes, GridLayout *layout)
{
    // 1032 bytes pass as three records; 1000 leave a remainder of 312 and are refused.
    if (bytes.isEmpty() || bytes.size() % RecordSize != 0)
        return false;
    // Filled apart from the output, so a bad record halfway leaves the caller's layout unchanged.
    GridLayout result;
    for (int at = 0; at < bytes.size(); at += RecordSize) {
        const Record r(bytes.mid(at, RecordSize));
        switch (r.integer(OfsKind)) {
        case HeaderRecord:
            result.filterActive = r.byte(OfsFilterActive) != 0;
            result.bandsShown = r.byte(OfsBandsShown) != 0;
            result.groupPanelShown = r.byte(OfsGroupPanel) != 0;
            result.footerShown = r.byte(OfsFooterShown) != 0;
            break;
        case ColumnRecord: {
            GridLayoutColumn c;
            c.name = r.text(OfsName, NameRoom);
            c.visible = r.byte(OfsVisible) != 0;
            c.band = r.integer(OfsBand);
            c.position = r.integer(OfsPosition);
            c.groupIndex = r.integer(OfsGroupIndex);
            c.rowIndex = r.integer(OfsRowIndex);
            c.sortState = r.byte(OfsSort);
            c.width = r.integer(OfsWidth);
            c.footerKind = r.byte(OfsFooterKind);
            c.hasFilter = r.byte(OfsHasFilter) != 0;
            if (c.hasFilter)
                c.filterText = r.text(OfsFilterText, FilterRoom);
            result.columns << c;
            break;
        }
        case BandRecord: {
            GridLayoutBand b;
            b.caption = r.text(OfsName, NameRoom);
            b.visible = r.byte(OfsVisible) != 0;
            b.index = r.integer(OfsBand);
            result.bands << b;
            break;
        }
        default:
            return false;
        }
    }
    *layout = result;
    return true;
}

bool save(const DataGrid *grid, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A failed write needs no check here: QSaveFile remembers it, and commit then returns false
    // and leaves the old file in place.
    file.write(toRecords(grid->saveLayout()));
    return file.commit();
}

bool load(DataGrid *grid, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    GridLayout stored;
    if (!fromRecords(file.readAll(), &stored))
        return false;
    // what the records do not hold stays as the grid has it
    const GridLayout now = grid->saveLayout();
    // Bands are paired by stored index, not by place in the file; one whose index the grid lacks
    // keeps the default fixedLeft.
    stored.filterRowShown = now.filterRowShown;
    for (GridLayoutBand &b : stored.bands)
        if (b.index >= 0 && b.index < now.bands.size())
            b.fixedLeft = now.bands.at(b.index).fixedLeft;
    // Must come before restoreLayout, or it would wipe the filter values just restored.
    grid->clearFilter();
    grid->restoreLayout(stored);
    return true;
}

} // namespace GridLayoutFile

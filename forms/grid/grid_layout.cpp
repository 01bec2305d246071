// Text form of the data grid's layout description.
#include <forms/grid/grid_layout.h>

#include <QStringList>

namespace {

// Turns a GridLayout into sectioned key=value text and reads such text back. Writing puts one grid
// section first, then a section per band and per column in list order, so that order survives the
// round trip. Reading goes line by line and keeps a current section, and a key=value line is
// stored in the grid flags or in the band or column appended last. Since a line break ends an
// entry, free text such as captions, names and filters is escaped on writing, and the reader
// reverses that after splitting the lines.
QString escaped(const QString &value)
{
    QString out;
    for (const QChar ch : value) {
        // The backslash itself is doubled so that a backslash followed by the letter n in a
        // caption is not read back as a line break.
        if (ch == u'\\')
            out += QLatin1String("\\\\");
        else if (ch == u'\n')
            out += QLatin1String("\\n");
        else if (ch == u'\r')
            out += QLatin1String("\\r");
        else
            out += ch;
    }
    return out;
}

QString unescaped(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        // A backslash that is the last character has nothing to combine with and falls through to
        // be kept as it is.
        if (ch == u'\\' && i + 1 < value.size()) {
            // Taking the next character here moves the index past it, so the second of two
            // backslashes cannot start another escape. A character other than n or r after the
            // backslash stands for itself.
            const QChar next = value.at(++i);
            out += next == u'n' ? QChar(u'\n') : (next == u'r' ? QChar(u'\r') : next);
        } else {
            out += ch;
        }
    }
    return out;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Keys and section names must match the ones fromText compares with; a key renamed only here would
// be dropped silently on reading.
QString GridLayout::toText() const
{
    QStringList lines;
    lines << QStringLiteral("[grid]") << QStringLiteral("filterActive=") + flag(filterActive)
          << QStringLiteral("bandsShown=") + flag(bandsShown) << QStringLiteral("groupPanelShown=") + flag(groupPanelShown)
          << QStringLiteral("footerShown=") + flag(footerShown) << QStringLiteral("filterRowShown=") + flag(filterRowShown);
    for (const GridLayoutBand &b : bands) {
        lines << QStringLiteral("[band]") << QStringLiteral("index=") + QString::number(b.index)
              << QStringLiteral("caption=") + escaped(b.caption) << QStringLiteral("visible=") + flag(b.visible)
              << QStringLiteral("fixedLeft=") + flag(b.fixedLeft);
    }
    for (const GridLayoutColumn &c : columns) {
        lines << QStringLiteral("[column]") << QStringLiteral("name=") + escaped(c.name)
              << QStringLiteral("visible=") + flag(c.visible) << QStringLiteral("band=") + QString::number(c.band)
              << QStringLiteral("position=") + QString::number(c.position)
              << QStringLiteral("rowIndex=") + QString::number(c.rowIndex)
              << QStringLiteral("groupIndex=") + QString::number(c.groupIndex)
              << QStringLiteral("sortState=") + QString::number(c.sortState)
              << QStringLiteral("sortIndex=") + QString::number(c.sortIndex)
              << QStringLiteral("width=") + QString::number(c.width)
              << QStringLiteral("footerKind=") + QString::number(c.footerKind)
              << QStringLiteral("hasFilter=") + flag(c.hasFilter) << QStringLiteral("filterText=") + escaped(c.filterText);
    }
    return lines.join(u'\n') + u'\n';
}

// Parses into a local layout and assigns it at the end, so the caller's layout stays unchanged
// when the answer is false. Keys absent from the text leave the defaults of the structs in place.
bool GridLayout::fromText(const QString &text, GridLayout *layout)
{
    GridLayout result;
    enum { None, Grid, Band, Column } section = None;
    bool sawGrid = false;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        // Accepts text with CRLF line ends. A carriage return belonging to a value was written as
        // an escape, so this one is never part of the data.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        if (line == QLatin1String("[grid]")) {
            section = Grid;
            sawGrid = true;
            continue;
        }
        if (line == QLatin1String("[band]")) {
            section = Band;
            // The new element is appended before its keys arrive, which is why last() below always
            // has an element to refer to.
            result.bands << GridLayoutBand();
            continue;
        }
        if (line == QLatin1String("[column]")) {
            section = Column;
            result.columns << GridLayoutColumn();
            continue;
        }
        // The first equals sign splits the line, so a filter text like a=b keeps its own. A line
        // without one, with an empty key, or before the first section header rejects the whole
        // text.
        const int eq = line.indexOf(u'=');
        if (eq <= 0 || section == None)
            return false;
        const QString key = line.left(eq);
        const QString value = unescaped(line.mid(eq + 1));
        // The value is read as flag and number up front, and the key decides which is used.
        // Anything but 1 is false, and text that is no number gives 0.
        const bool on = value == QLatin1String("1");
        const int number = value.toInt();
        if (section == Grid) {
            // Unknown keys are passed over in all three sections without an error.
            if (key == QLatin1String("filterActive"))
                result.filterActive = on;
            else if (key == QLatin1String("bandsShown"))
                result.bandsShown = on;
            else if (key == QLatin1String("groupPanelShown"))
                result.groupPanelShown = on;
            else if (key == QLatin1String("footerShown"))
                result.footerShown = on;
            else if (key == QLatin1String("filterRowShown"))
                result.filterRowShown = on;
        } else if (section == Band) {
            GridLayoutBand &b = result.bands.last();
            if (key == QLatin1String("index"))
                b.index = number;
            else if (key == QLatin1String("caption"))
                b.caption = value;
            else if (key == QLatin1String("visible"))
                b.visible = on;
            else if (key == QLatin1String("fixedLeft"))
                b.fixedLeft = on;
        } else {
            GridLayoutColumn &c = result.columns.last();
            if (key == QLatin1String("name"))
                c.name = value;
            else if (key == QLatin1String("visible"))
                c.visible = on;
            else if (key == QLatin1String("band"))
                c.band = number;
            else if (key == QLatin1String("position"))
                c.position = number;
            else if (key == QLatin1String("rowIndex"))
                c.rowIndex = number;
            else if (key == QLatin1String("groupIndex"))
                c.groupIndex = number;
            else if (key == QLatin1String("sortState"))
                c.sortState = number;
            else if (key == QLatin1String("sortIndex"))
                c.sortIndex = number;
            else if (key == QLatin1String("width"))
                c.width = number;
            else if (key == QLatin1String("footerKind"))
                c.footerKind = number;
            else if (key == QLatin1String("hasFilter"))
                c.hasFilter = on;
            else if (key == QLatin1String("filterText"))
                c.filterText = value;
        }
    }
    // Empty text ends up here too, because it has no grid section.
    if (!sawGrid)
        return false;
    *layout = result;
    return true;
}

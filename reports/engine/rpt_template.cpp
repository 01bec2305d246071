// The report template: page, datasets, bands and objects, read from and written to XML.
#include "rpt_template.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Reads report templates from XML into TRTemplate and writes them back. loadXml checks the root,
// walks its child elements and uses Reader to turn attributes into typed values; once the whole
// document is read, it names unnamed bands and checks the references between them. toXml writes
// the same elements, leaving out many values that reading would supply by default, and both
// directions share the name tables. loadFile and saveFile add the file access. Errors are thrown
// as ERTemplateError, with the line number where the parser's position is known.
ERTemplateError::ERTemplateError(const QString &message, int line)
    : EFWError(message), m_line(line)
{
}

namespace {

const QString kRoot = QStringLiteral("zelmarReport");

struct BandName
{
    TRTemplateBand::Type type;
    const char16_t *name;
};

// Serves both directions: readBand looks up the type by name and bandTypeName the name by type. A
// band type without an entry here would be written with an empty type, which readBand rejects.
constexpr BandName kBandNames[] = {
    {TRTemplateBand::ReportTitle, u"reportTitle"},
    {TRTemplateBand::ReportSummary, u"reportSummary"},
    {TRTemplateBand::PageHeader, u"pageHeader"},
    {TRTemplateBand::PageFooter, u"pageFooter"},
    {TRTemplateBand::ColumnHeader, u"columnHeader"},
    {TRTemplateBand::MasterData, u"masterData"},
    {TRTemplateBand::DetailData, u"detailData"},
    {TRTemplateBand::GroupHeader, u"groupHeader"},
    {TRTemplateBand::GroupFooter, u"groupFooter"},
    {TRTemplateBand::Child, u"child"},
};

// Gives an empty string for a type that is not in the table. Besides toXml, loadXml uses it to
// build names for unnamed bands.
QString bandTypeName(TRTemplateBand::Type t)
{
    for (const BandName &b : kBandNames) {
        if (b.type == t)
            return QString::fromUtf16(b.name);
    }
    return QString();
}

// The index is the numeric value of TRTemplateObject::Kind: readBand casts it to the enum and
// toXml indexes with the kind. The order must follow the enum, and the count of 4 in readBand must
// follow the table.
constexpr const char16_t *kKindNames[] = {u"text", u"line", u"rect", u"picture"};

// Reads attributes with a clear error for a wrong value.
class Reader
{
public:
    // Keeps a reference to the caller's stream and reads the attributes of the element it
    // currently stands on. They must therefore be read before readElementText or
    // skipCurrentElement moves the stream on.
    Reader(QXmlStreamReader &xml, const QString &name) : m_xml(xml), m_name(name) {}

    // Marked noreturn so that functions with a result can end in a call to it. The line is the
    // parser's current position, given both in the message and as a number in the exception.
    [[noreturn]] void fail(const QString &message) const
    {
        throw ERTemplateError(QStringLiteral("Ошибка в шаблоне %1, строка %2: %3")
                                  .arg(m_name)
                                  .arg(m_xml.lineNumber())
                                  .arg(message),
            int(m_xml.lineNumber()));
    }

    // The default replaces only a missing attribute; one that is present but empty gives an empty
    // string.
    QString text(QStringView attr, const QString &def = QString()) const
    {
        const auto a = m_xml.attributes();
        return a.hasAttribute(attr.toString()) ? a.value(attr.toString()).toString() : def;
    }

    // A missing attribute gives def, but an empty one is an error, as it is no number. Parsing
    // does not depend on the locale: "12.5" is read and "12,5" fails. Values beyond 10000 in
    // either direction are refused.
    double number(QStringView attr, double def) const
    {
        const auto a = m_xml.attributes();
        if (!a.hasAttribute(attr.toString()))
            return def;
        bool ok = false;
        const double v = a.value(attr.toString()).toDouble(&ok);
        if (!ok || v < -10000 || v > 10000)
            fail(QStringLiteral("неверное число в атрибуте %1").arg(attr));
        return v;
    }

    // Missing and empty both mean false. The comparison is exact, so "True" is an error and not a
    // true value.
    bool flag(QStringView attr) const
    {
        const QString v = text(attr);
        if (v.isEmpty() || v == u"false" || v == u"0")
            return false;
        if (v == u"true" || v == u"1")
            return true;
        fail(QStringLiteral("неверное значение атрибута %1").arg(attr));
    }

    // Missing and empty both give def, which may itself be an invalid colour: readObject passes
    // one for the background to mean that there is none.
    QColor color(QStringView attr, const QColor &def) const
    {
        const QString v = text(attr);
        if (v.isEmpty())
            return def;
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("неверный цвет %1").arg(v));
        return c;
    }

    QXmlStreamReader &m_xml;
    QString m_name;
};

// Left is stored as 0 and not as Qt::AlignLeft: the renderer takes 0 for the default, and toXml
// then leaves the attribute out.
int parseHAlign(const Reader &r, const QString &v)
{
    if (v.isEmpty() || v == u"left")
        return 0;
    if (v == u"center")
        return Qt::AlignHCenter;
    if (v == u"right")
        return Qt::AlignRight;
    if (v == u"justify")
        return Qt::AlignJustify;
    r.fail(QStringLiteral("неверное выравнивание %1").arg(v));
}

// Top is 0 for the same reason. The word "center" is used for both directions but gives a
// different flag here.
int parseVAlign(const Reader &r, const QString &v)
{
    if (v.isEmpty() || v == u"top")
        return 0;
    if (v == u"center")
        return Qt::AlignVCenter;
    if (v == u"bottom")
        return Qt::AlignBottom;
    r.fail(QStringLiteral("неверное выравнивание %1").arg(v));
}

// Joins the sides of a comma-separated list as bits: "left, top" gives FrameLeft | FrameTop.
// Repeated sides change nothing, and an empty value gives 0, no frame.
int parseFrame(const Reader &r, const QString &v)
{
    int f = 0;
    for (const QString &s : v.split(u',', Qt::SkipEmptyParts)) {
        const QString p = s.trimmed();
        if (p == u"all")
            f |= TRTemplateObject::FrameAll;
        else if (p == u"left")
            f |= TRTemplateObject::FrameLeft;
        else if (p == u"top")
            f |= TRTemplateObject::FrameTop;
        else if (p == u"right")
            f |= TRTemplateObject::FrameRight;
        else if (p == u"bottom")
            f |= TRTemplateObject::FrameBottom;
        else
            r.fail(QStringLiteral("неверная рамка %1").arg(p));
    }
    return f;
}

// Expects the stream on the object's start element and leaves it on the matching end element, so
// that the loop in readBand goes on with the next object. All attributes are read before the
// content for that reason.
TRTemplateObject readObject(Reader &r, TRTemplateObject::Kind kind)
{
    TRTemplateObject o;
    o.kind = kind;
    o.name = r.text(u"name");
    o.left = r.number(u"left", 0);
    o.top = r.number(u"top", 0);
    o.width = r.number(u"width", 0);
    o.height = r.number(u"height", 0);
    o.color = r.color(u"color", Qt::black);
    o.background = r.color(u"background", QColor());
    o.frame = parseFrame(r, r.text(u"frame"));
    // Frames of texts are thinner by default than lines and rectangles: 0.2 against 0.3.
    o.frameWidth = r.number(u"frameWidth", kind == TRTemplateObject::Text ? 0.2 : 0.3);
    if (kind == TRTemplateObject::Text) {
        o.displayFormat = r.text(u"format");
        // Without the attribute the family set by TRTemplateObject itself stays.
        o.fontFamily = r.text(u"font", o.fontFamily);
        o.fontSize = r.number(u"size", 10);
        // number() lets zero and negative values through, which are valid for positions but not
        // for a font.
        if (o.fontSize <= 0)
            r.fail(QStringLiteral("неверный размер шрифта"));
        o.bold = r.flag(u"bold");
        o.italic = r.flag(u"italic");
        o.underline = r.flag(u"underline");
        o.hAlign = parseHAlign(r, r.text(u"align"));
        o.vAlign = parseVAlign(r, r.text(u"valign"));
        o.wordWrap = r.flag(u"wordWrap");
        o.stretch = r.flag(u"stretch");
        // The element's content is the text. A nested element raises an error in the stream rather
        // than an exception; the reading loops then stop, and loadXml reports it.
        o.text = r.m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return o;
    }
    if (kind == TRTemplateObject::Picture) {
        o.pictureFile = r.text(u"file");
        o.pictureField = r.text(u"field");
    }
    // These kinds have no content of their own, so whatever stands inside the element is passed
    // over.
    r.m_xml.skipCurrentElement();
    return o;
}

// Reads one band with its objects, from its start element to its end element. Only what the band
// alone can show is checked here; references to other bands wait for loadXml, since the band named
// may come later in the file.
TRTemplateBand readBand(Reader &r)
{
    TRTemplateBand b;
    const QString type = r.text(u"type");
    bool known = false;
    for (const BandName &n : kBandNames) {
        if (type == QStringView(n.name)) {
            b.type = n.type;
            known = true;
        }
    }
    if (!known)
        r.fail(QStringLiteral("неизвестный вид бэнда \"%1\"").arg(type));
    b.name = r.text(u"name");
    b.height = r.number(u"height", 0);
    b.dataset = r.text(u"dataset");
    b.master = r.text(u"master");
    b.condition = r.text(u"condition");
    b.drillDown = r.flag(u"drillDown");
    b.group = r.text(u"group");
    b.child = r.text(u"child");
    b.startNewPage = r.flag(u"startNewPage");
    // The data set is only required to be named; whether a dataset element of that name exists is
    // not checked here.
    if ((b.type == TRTemplateBand::MasterData || b.type == TRTemplateBand::DetailData)
        && b.dataset.isEmpty())
        r.fail(QStringLiteral("у бэнда данных %1 не указан набор данных").arg(b.name));
    if (b.type == TRTemplateBand::GroupHeader && b.condition.isEmpty())
        r.fail(QStringLiteral("у заголовка группы %1 не указано условие").arg(b.name));
    // Ends at the band's end element, and also when the stream has an error, which loadXml picks
    // up after its own loop.
    while (r.m_xml.readNextStartElement()) {
        const auto n = r.m_xml.name();
        // Stays -1 when no name fits; otherwise it is the index that becomes the Kind.
        int kind = -1;
        for (int i = 0; i < 4; ++i) {
            if (n == QStringView(kKindNames[i]))
                kind = i;
        }
        if (kind < 0)
            r.fail(QStringLiteral("неизвестный объект \"%1\"").arg(n));
        b.objects.append(readObject(r, TRTemplateObject::Kind(kind)));
    }
    return b;
}

// The type is read first, because readElementText leaves the start element and its attributes.
// Without a type the value is a string and keeps its spaces; the other types are trimmed before
// they are parsed. The stream ends on the variable's end element.
QVariant readVariableValue(Reader &r)
{
    const QString type = r.text(u"type", QStringLiteral("string"));
    const QString v = r.m_xml.readElementText();
    if (type == u"string")
        return v;
    if (type == u"number") {
        bool ok = false;
        const double d = v.trimmed().toDouble(&ok);
        if (!ok)
            r.fail(QStringLiteral("неверное число %1").arg(v));
        return d;
    }
    if (type == u"date") {
        const QDate d = QDate::fromString(v.trimmed(), Qt::ISODate);
        if (!d.isValid())
            r.fail(QStringLiteral("неверная дата %1").arg(v));
        return d;
    }
    // Only the exact word "true" gives true; any other content gives false without an error.
    if (type == u"bool")
        return v.trimmed() == u"true";
    r.fail(QStringLiteral("неизвестный тип переменной %1").arg(type));
}

} // namespace

// pageSize keeps the size as written in the template, and only this result is turned: 210 x 297
// with landscape set gives 297 x 210.
QSizeF TRTemplate::orientedPageSize() const
{
    return landscape ? pageSize.transposed() : pageSize;
}

// Ignores letter case and returns the first match, or null when there is none. The pointer leads
// into the bands list and is valid only until that list changes.
const TRTemplateBand *TRTemplate::band(const QString &bandName) const
{
    for (const TRTemplateBand &b : bands) {
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

TRTemplate TRTemplate::loadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ERTemplateError(QStringLiteral("Не удалось открыть шаблон %1").arg(path));
    // Messages name the template by its file name alone, without the folders.
    return loadXml(f.readAll(), QFileInfo(path).fileName());
}

// Returns a complete template or throws; a partly read one never reaches the caller. The name is
// used for messages only, while t.name comes from the root's attribute.
TRTemplate TRTemplate::loadXml(const QByteArray &data, const QString &name)
{
    QXmlStreamReader xml(data);
    Reader r(xml, name);
    // Anything that is not our XML with our root is a foreign template.
    if (!xml.readNextStartElement() || xml.name() != kRoot)
        throw ERTemplateError(QStringLiteral("Неизвестный формат шаблона ") + name);
    TRTemplate t;
    t.name = r.text(u"name");
    // Each branch must leave the stream on the end of its element, by skipping it or through a
    // reading function. Otherwise the next call would enter the element's children or take its end
    // for the end of the root.
    while (xml.readNextStartElement()) {
        const auto n = xml.name();
        if (n == u"page") {
            // The size is stored before any turning; landscape is kept as a flag for
            // orientedPageSize. Missing attributes give 210 x 297 with margins of 10.
            t.pageSize = QSizeF(r.number(u"width", 210), r.number(u"height", 297));
            const QString o = r.text(u"orientation", QStringLiteral("portrait"));
            if (o != u"portrait" && o != u"landscape")
                r.fail(QStringLiteral("неверная ориентация %1").arg(o));
            t.landscape = o == u"landscape";
            t.margins = QMarginsF(r.number(u"left", 10), r.number(u"top", 10),
                r.number(u"right", 10), r.number(u"bottom", 10));
            // number() accepts zero and negative values, so the page size needs its own check.
            if (t.pageSize.width() <= 0 || t.pageSize.height() <= 0)
                r.fail(QStringLiteral("неверный размер страницы"));
            xml.skipCurrentElement();
        } else if (n == u"dataset") {
            TRTemplateDataset d;
            d.name = r.text(u"name");
            d.master = r.text(u"master");
            d.keyFields = r.text(u"keyFields").split(u';', Qt::SkipEmptyParts);
            d.masterFields = r.text(u"masterFields").split(u';', Qt::SkipEmptyParts);
            if (d.name.isEmpty())
                r.fail(QStringLiteral("у набора данных нет имени"));
            // The fields are paired by position: keyFields "A;B" with masterFields "C;D" pairs A
            // with C and B with D. Two empty lists pass, as for a data set without a master.
            if (d.keyFields.size() != d.masterFields.size())
                r.fail(QStringLiteral("ключевые поля набора %1 не совпадают с полями главного")
                           .arg(d.name));
            t.datasets.append(d);
            xml.skipCurrentElement();
        } else if (n == u"variable") {
            TRTemplateVariable v;
            v.name = r.text(u"name");
            // Consumes the whole element, so no skip follows; readBand does the same for bands.
            v.value = readVariableValue(r);
            t.variables.append(v);
        } else if (n == u"band") {
            t.bands.append(readBand(r));
        } else {
            r.fail(QStringLiteral("неизвестный элемент \"%1\"").arg(n));
        }
    }
    // readNextStartElement returns false both at the end of the root and on broken XML. Without
    // this check a file cut off in the middle would pass as a shorter template.
    if (xml.hasError()) {
        throw ERTemplateError(QStringLiteral("Ошибка в шаблоне %1, строка %2: %3")
                                  .arg(name)
                                  .arg(xml.lineNumber())
                                  .arg(xml.errorString()),
            int(xml.lineNumber()));
    }
    // Bands refer to each other by name.
    for (int i = 0; i < t.bands.size(); ++i) {
        TRTemplateBand &b = t.bands[i];
        // The number is the place among all bands, not among those of one type: an unnamed
        // masterData band in third place becomes "masterData3". This is done before the checks
        // below, so a reference may use such a name, and an empty reference matches no band.
        if (b.name.isEmpty())
            b.name = bandTypeName(b.type) + QString::number(i + 1);
    }
    for (const TRTemplateBand &b : std::as_const(t.bands)) {
        // A child is optional for any band, but when named it must exist and be of type Child.
        if (!b.child.isEmpty()) {
            const TRTemplateBand *c = t.band(b.child);
            if (!c || c->type != TRTemplateBand::Child)
                throw ERTemplateError(
                    QStringLiteral("Ошибка в шаблоне %1: нет дочернего бэнда %2").arg(name, b.child));
        }
        // Unlike the child, the group is required: a footer with an empty one finds no header and
        // fails.
        if (b.type == TRTemplateBand::GroupFooter) {
            const TRTemplateBand *g = t.band(b.group);
            if (!g || g->type != TRTemplateBand::GroupHeader)
                throw ERTemplateError(
                    QStringLiteral("Ошибка в шаблоне %1: подвал %2 не связан с заголовком группы")
                        .arg(name, b.name));
        }
        // The master has to be a MasterData band, so a detail band cannot hang on another detail
        // band.
        if (b.type == TRTemplateBand::DetailData) {
            const TRTemplateBand *m = t.band(b.master);
            if (!m || m->type != TRTemplateBand::MasterData)
                throw ERTemplateError(
                    QStringLiteral("Ошибка в шаблоне %1: у бэнда %2 нет главного бэнда данных")
                        .arg(name, b.name));
        }
    }
    return t;
}

// Takes one flag, horizontal or vertical, not the two combined. One switch serves both because the
// Qt flags have different values. Anything else, 0 included, gives an empty string.
static QString alignName(int a)
{
    switch (a) {
    case Qt::AlignHCenter:
    case Qt::AlignVCenter:
        return QStringLiteral("center");
    case Qt::AlignRight:
        return QStringLiteral("right");
    case Qt::AlignBottom:
        return QStringLiteral("bottom");
    case Qt::AlignJustify:
        return QStringLiteral("justify");
    default:
        return QString();
    }
}

// Builds the document in memory. Within an element the attributes come before text and child
// elements, because QXmlStreamWriter can add them only directly after the start element.
QByteArray TRTemplate::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    if (!name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), name);
    // QString::number keeps six significant digits and does not depend on the locale, so
    // Reader::number can read the result.
    auto num = [&w](const QString &attr, double v) { w.writeAttribute(attr, QString::number(v)); };
    w.writeStartElement(QStringLiteral("page"));
    // The unturned size goes out beside the orientation; writing orientedPageSize() here would
    // make a landscape page turn twice when it is read.
    num(QStringLiteral("width"), pageSize.width());
    num(QStringLiteral("height"), pageSize.height());
    w.writeAttribute(QStringLiteral("orientation"),
        landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    num(QStringLiteral("left"), margins.left());
    num(QStringLiteral("top"), margins.top());
    num(QStringLiteral("right"), margins.right());
    num(QStringLiteral("bottom"), margins.bottom());
    w.writeEndElement();
    for (const TRTemplateDataset &d : datasets) {
        w.writeStartElement(QStringLiteral("dataset"));
        w.writeAttribute(QStringLiteral("name"), d.name);
        // The field lists only have a meaning together with a master, so they are written with it.
        // They are joined with the semicolon at which loadXml splits them.
        if (!d.master.isEmpty()) {
            w.writeAttribute(QStringLiteral("master"), d.master);
            w.writeAttribute(QStringLiteral("keyFields"), d.keyFields.join(u';'));
            w.writeAttribute(QStringLiteral("masterFields"), d.masterFields.join(u';'));
        }
        w.writeEndElement();
    }
    for (const TRTemplateVariable &v : variables) {
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        // Integers and doubles share the type "number" and therefore come back as doubles. Strings
        // need no type attribute, since that is the default in readVariableValue; values of other
        // types are written as strings too.
        switch (v.value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("number"));
            // Fifteen digits instead of the six of num: 1234567.89 would otherwise turn into
            // 1.23457e+06.
            w.writeCharacters(QString::number(v.value.toDouble(), 'g', 15));
            break;
        case QMetaType::QDate:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("date"));
            w.writeCharacters(v.value.toDate().toString(Qt::ISODate));
            break;
        case QMetaType::Bool:
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("bool"));
            w.writeCharacters(v.value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        default:
            w.writeCharacters(v.value.toString());
        }
        w.writeEndElement();
    }
    for (const TRTemplateBand &b : bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        w.writeAttribute(QStringLiteral("name"), b.name);
        num(QStringLiteral("height"), b.height);
        // Pairs of attribute name and pointer to the band's own string, so that one loop writes
        // those that are set. An omitted one is read back as empty.
        const std::pair<const char *, const QString *> texts[] = {{"dataset", &b.dataset},
            {"master", &b.master}, {"condition", &b.condition}, {"group", &b.group},
            {"child", &b.child}};
        for (const auto &[attr, value] : texts) {
            if (!value->isEmpty())
                w.writeAttribute(QLatin1String(attr), *value);
        }
        if (b.drillDown)
            w.writeAttribute(QStringLiteral("drillDown"), QStringLiteral("true"));
        if (b.startNewPage)
            w.writeAttribute(QStringLiteral("startNewPage"), QStringLiteral("true"));
        for (const TRTemplateObject &o : b.objects) {
            w.writeStartElement(QString::fromUtf16(kKindNames[o.kind]));
            if (!o.name.isEmpty())
                w.writeAttribute(QStringLiteral("name"), o.name);
            num(QStringLiteral("left"), o.left);
            num(QStringLiteral("top"), o.top);
            num(QStringLiteral("width"), o.width);
            num(QStringLiteral("height"), o.height);
            // Black is what readObject assumes when the attribute is missing.
            if (o.color != Qt::black)
                w.writeAttribute(QStringLiteral("color"), o.color.name());
            if (o.background.isValid())
                w.writeAttribute(QStringLiteral("background"), o.background.name());
            if (o.frame) {
                QStringList f;
                if (o.frame == TRTemplateObject::FrameAll) {
                    f << QStringLiteral("all");
                } else {
                    // The name at index i belongs to bit i, so this order must follow the values
                    // of the Frame constants: bits 0 and 2 together give "left,right".
                    const char *names[] = {"left", "top", "right", "bottom"};
                    for (int i = 0; i < 4; ++i) {
                        if (o.frame & (1 << i))
                            f << QLatin1String(names[i]);
                    }
                }
                w.writeAttribute(QStringLiteral("frame"), f.join(u','));
                num(QStringLiteral("frameWidth"), o.frameWidth);
            }
            if (o.kind == TRTemplateObject::Text) {
                w.writeAttribute(QStringLiteral("font"), o.fontFamily);
                num(QStringLiteral("size"), o.fontSize);
                // Only flags that are on are written, as Reader::flag takes a missing attribute
                // for false.
                const std::pair<const char *, bool> flags[] = {{"bold", o.bold},
                    {"italic", o.italic}, {"underline", o.underline}, {"wordWrap", o.wordWrap},
                    {"stretch", o.stretch}};
                for (const auto &[attr, on] : flags) {
                    if (on)
                        w.writeAttribute(QLatin1String(attr), QStringLiteral("true"));
                }
                // Zero is the default, left or top, for which alignName has no word.
                if (o.hAlign)
                    w.writeAttribute(QStringLiteral("align"), alignName(o.hAlign));
                if (o.vAlign)
                    w.writeAttribute(QStringLiteral("valign"), alignName(o.vAlign));
                if (!o.displayFormat.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), o.displayFormat);
                // Comes after all the attributes of the text, since none can be added once content
                // has begun.
                w.writeCharacters(o.text);
            }
            if (o.kind == TRTemplateObject::Picture) {
                if (!o.pictureFile.isEmpty())
                    w.writeAttribute(QStringLiteral("file"), o.pictureFile);
                if (!o.pictureField.isEmpty())
                    w.writeAttribute(QStringLiteral("field"), o.pictureField);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void TRTemplate::saveFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit. The conditions
    // run from left to right, so commit is reached only after a successful open and write; on
    // failure an existing template keeps its old content.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml()) < 0 || !f.commit())
        throw ERTemplateError(QStringLiteral("Не удалось сохранить шаблон %1").arg(path));
}

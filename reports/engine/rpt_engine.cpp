// The report engine: a template over named datasets, its variables and handlers, preparing.
#include "rpt_engine.h"

#include "rpt_expression.h"
#include "rpt_renderer.h"

#include <core/model/pd_list_dataset.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <atomic>

// --- variables -----------------------------------------------------------------------------

void TRVariables::addCategory(const QString &title)
{
    // The leading blank is what marks an entry as a heading. Trimming first leaves exactly one,
    // and the lookups below skip every entry that starts with it.
    m_items.append({u' ' + title.trimmed(), QVariant()});
}

// A linear search replaces the value in place, so the variable keeps its position in the list and
// the spelling it was first added with. "Total" and "TOTAL" are one entry.
void TRVariables::set(const QString &name, const QVariant &value)
{
    for (auto &item : m_items) {
        if (!item.first.startsWith(u' ') && item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    m_items.append({name, value});
}

// An invalid QVariant may be a stored value, so only `found` tells an empty variable from an
// absent one. The expression lookup relies on this to decide whether to go on to the template's
// variables.
QVariant TRVariables::value(const QString &name, bool *found) const
{
    for (const auto &item : m_items) {
        if (!item.first.startsWith(u' ') && item.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return item.second;
        }
    }
    if (found)
        *found = false;
    return QVariant();
}

bool TRVariables::contains(const QString &name) const
{
    bool found = false;
    value(name, &found);
    return found;
}

// Category titles keep their leading blank here, so a caller can tell them from variables.
QStringList TRVariables::names() const
{
    QStringList out;
    for (const auto &item : m_items)
        out.append(item.first);
    return out;
}

void TRVariables::clear()
{
    m_items.clear();
}

// --- preparing -----------------------------------------------------------------------------

namespace {

using Band = TRTemplateBand;

// A dataset while the report is prepared: its model, columns by field name and cursor.
struct DatasetState
{
    // Turns null when the model is destroyed, so the engine holds no ownership and fieldValue()
    // can test for it.
    QPointer<QAbstractItemModel> model;
    QHash<QString, int> columns; // upper-case field name -> column
    // -1 means there is no current row; fields then read as an invalid QVariant instead of
    // failing.
    int row = -1;
    // Detail datasets: rows by the text of their key fields.
    int masterIndex = -1;
    // Runs parallel to masterColumns: entry i of both lists is one pair of linked fields, and both
    // are joined into key texts in that order.
    QList<int> keyColumns;
    QList<int> masterColumns;
    // Built once when the datasets are opened; the row numbers hold only as long as the model
    // keeps its rows during the prepare.
    QHash<QString, QList<int>> rowsByKey;
};

// When a total goes back to empty: at no point inside a pass, when its group opens, after the page
// footer is placed, or before each master row.
enum ResetKind { ResetNever, ResetGroup, ResetPage, ResetMasterRow };

// One aggregate call inside one expression. The expression is told its position in `slots`, and
// evaluation comes back through aggregate() with that number.
struct Slot
{
    TRExpression *expression = nullptr;
    // The number of the aggregate within its own expression, not its position in `slots`.
    int index = 0;
    QString function;
    // The band whose rows feed the total; -1 matches no band, so the total stays empty.
    int dataBand = -1;
    ResetKind reset = ResetNever;
    // A group header's index for ResetGroup, a master band's index for ResetMasterRow; not looked
    // at for ResetPage.
    int resetBand = -1;
    TRAccumulator acc;
};

// Points into the engine's template, so it holds only until that template is replaced or changed.
// Each prepare compiles again.
struct CompiledObject
{
    const TRTemplateObject *source = nullptr;
    TRTextTemplate text;
};

struct CompiledBand
{
    const Band *source = nullptr;
    std::vector<CompiledObject> objects;
    std::unique_ptr<TRExpression> condition;
    int child = -1;
    int dataset = -1; // data bands
};

// The separator follows every value, so the pairs ("ab", "c") and ("a", "bc") give different keys.
// Master and detail rows must both go through this function for their texts to match.
QString rowKey(const QAbstractItemModel *m, int row, const QList<int> &columns)
{
    QString key;
    for (int c : columns) {
        key += TRValue::fromVariant(m->index(row, c).data(Qt::EditRole)).toText();
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

// The state of the engine and also the context that expressions call back for names, functions and
// totals. What an expression yields therefore depends on the dataset cursors, page count and
// accumulators at the moment it is evaluated.
class TREngine::Private : public TRExprContext
{
public:
    TRTemplate tmpl;
    QString templatePath;
    QHash<QString, QPointer<QAbstractItemModel>> models; // upper-case name
    TRVariables variables;
    TVariableHandler variableHandler;
    TFunctionHandler functionHandler;
    // Indexed by the number a drill-down group gets in the order the groups open; a group past the
    // end is expanded unless allCollapsed is set.
    QList<bool> drillCollapsed;
    bool allCollapsed = false;
    std::atomic<bool> cancelled{false};
    TREngine *q = nullptr;

    // State of one prepare.
    std::vector<CompiledBand> bands;
    std::vector<DatasetState> datasets;
    QHash<QString, int> datasetIndex; // upper-case name -> index
    std::vector<Slot> slots;
    TRPreparedReport out;
    // 0 during the first pass; the second pass sees the page count of the first.
    int totalPages = 0;
    // The distance in millimetres from the top edge of the page to where the next flow band goes.
    double curY = 0;
    // True once placeFlow() has put a band on the current page. Page headers and repeated column
    // headers do not set it, so a page holding only those still counts as empty and is not broken
    // again.
    bool pageHasFlow = false;
    // The column header that newPage() repeats, or -1. Set only while the first master band is
    // running.
    int columnHeaderActive = -1;
    int line = 0;
    // An open group. The id is its drill-down number, or -1 when its header has no drill-down.
    struct Drill
    {
        int id;
        bool collapsed;
    };
    // One entry per open group, outermost first; openGroup() pushes and closeGroup() pops.
    QList<Drill> drillStack;
    // File contents by resolved path, kept over both passes of a prepare and emptied at the start
    // of the next.
    QHash<QString, QByteArray> pictureFiles;

    // --- expression context ------------------------------------------------------------------

    TRValue variable(const QString &name) override
    {
        // TRValue::number() takes a scaled integer, hence the factor. The page is appended before
        // its header is evaluated, so the count of pages is also the current page's number,
        // starting at 1.
        if (name.compare(u"Page#", Qt::CaseInsensitive) == 0)
            return TRValue::number(qint64(out.pages.size()) * TRValue::Scale);
        if (name.compare(u"TotalPages#", Qt::CaseInsensitive) == 0)
            return TRValue::number(qint64(totalPages) * TRValue::Scale);
        if (name.compare(u"Line#", Qt::CaseInsensitive) == 0)
            return TRValue::number(qint64(line) * TRValue::Scale);
        // A prefix that is no dataset falls through to the variables, so a variable's name may
        // contain a dot. A prefix that is a dataset settles the matter: an unknown field then
        // fails and no variable is tried.
        const int dot = name.indexOf(u'.');
        if (dot > 0) {
            const auto it = datasetIndex.constFind(name.left(dot).toUpper());
            if (it != datasetIndex.constEnd())
                return TRValue::fromVariant(fieldValue(*it, name.mid(dot + 1), name));
        }
        bool found = false;
        QVariant v = variables.value(name, &found);
        if (found)
            return TRValue::fromVariant(v);
        // Reached only when the variable list has no such name, so a value set by the program
        // overrides the template's own.
        for (const TRTemplateVariable &tv : std::as_const(tmpl.variables)) {
            if (!tv.name.startsWith(u' ') && tv.name.compare(name, Qt::CaseInsensitive) == 0)
                return TRValue::fromVariant(tv.value);
        }
        if (variableHandler && variableHandler(name, v))
            return TRValue::fromVariant(v);
        throw ERExpressionError(QStringLiteral("Неизвестная переменная \"%1\"").arg(name));
    }

    TRValue callFunction(const QString &name, const QList<TRValue> &args) override
    {
        QVariantList values;
        values.reserve(args.size());
        for (const TRValue &a : args)
            values.append(a.toVariant());
        QVariant result;
        // The handler gets the name in upper case and can compare it directly; the message below
        // keeps the spelling of the template.
        if (functionHandler && functionHandler(name.toUpper(), values, result))
            return TRValue::fromVariant(result);
        throw ERExpressionError(QStringLiteral("Неизвестная функция \"%1\"").arg(name));
    }

    // Gives the total as it stands now. Rows are added after they are placed, so a band sees only
    // rows accumulated before it was evaluated.
    TRValue aggregate(int slot) override
    {
        const Slot &s = slots.at(slot);
        return s.acc.result(s.function);
    }

    // An unknown field fails even when the dataset is empty, so a misspelt name shows up without
    // data. A known field without a current row gives an invalid value.
    QVariant fieldValue(int ds, const QString &field, const QString &fullName) const
    {
        const DatasetState &d = datasets.at(ds);
        const auto c = d.columns.constFind(field.toUpper());
        if (c == d.columns.constEnd())
            throw ERExpressionError(QStringLiteral("Неизвестное поле \"%1\"").arg(fullName));
        if (!d.model || d.row < 0 || d.row >= d.model->rowCount())
            return QVariant();
        // The edit role carries the typed value; the display text serves only models that give
        // nothing for it.
        QVariant v = d.model->index(d.row, *c).data(Qt::EditRole);
        if (!v.isValid())
            v = d.model->index(d.row, *c).data(Qt::DisplayRole);
        return v;
    }

    // --- compiling -----------------------------------------------------------------------------

    void openDatasets()
    {
        datasets.clear();
        datasetIndex.clear();
        // Declared datasets come first, then those named only by a band. Every one of them needs a
        // live model, even if no band prints it.
        QStringList names;
        for (const TRTemplateDataset &d : std::as_const(tmpl.datasets))
            names.append(d.name);
        for (const Band &b : std::as_const(tmpl.bands)) {
            if (!b.dataset.isEmpty() && !names.contains(b.dataset, Qt::CaseInsensitive))
                names.append(b.dataset);
        }
        for (const QString &n : std::as_const(names)) {
            DatasetState st;
            st.model = models.value(n.toUpper());
            if (!st.model)
                throw EFWError(QStringLiteral("Нет набора данных \"%1\" для отчета").arg(n));
            for (int c = 0; c < st.model->columnCount(); ++c) {
                QString f = st.model->headerData(c, Qt::Horizontal, TPDListDataset::FieldNameRole)
                                .toString();
                if (f.isEmpty())
                    f = st.model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                // When two columns share a name, the first one keeps it.
                if (!f.isEmpty() && !st.columns.contains(f.toUpper()))
                    st.columns.insert(f.toUpper(), c);
            }
            datasetIndex.insert(n.toUpper(), int(datasets.size()));
            datasets.push_back(std::move(st));
        }
        // Links are resolved in a second loop so that a detail may name a master declared after
        // it. The vector no longer grows here, which keeps the reference `st` valid.
        for (const TRTemplateDataset &d : std::as_const(tmpl.datasets)) {
            if (d.master.isEmpty())
                continue;
            DatasetState &st = datasets[datasetIndex.value(d.name.toUpper())];
            const auto m = datasetIndex.constFind(d.master.toUpper());
            if (m == datasetIndex.constEnd())
                throw EFWError(QStringLiteral("Нет главного набора данных \"%1\"").arg(d.master));
            st.masterIndex = *m;
            auto column = [](const DatasetState &s, const QString &f, const QString &ds) {
                const auto c = s.columns.constFind(f.toUpper());
                if (c == s.columns.constEnd())
                    throw ERExpressionError(
                        QStringLiteral("Неизвестное поле \"%1.%2\"").arg(ds, f));
                return *c;
            };
            // Key field i is matched with master field i, so the template has to list both in the
            // same order.
            for (int i = 0; i < d.keyFields.size(); ++i) {
                st.keyColumns.append(column(st, d.keyFields.at(i), d.name));
                st.masterColumns.append(column(datasets[*m], d.masterFields.at(i), d.master));
            }
            // Indexing the detail rows once replaces a scan per master row. If rows 0, 3 and 4
            // hold key 7, that key's entry is the list 0, 3, 4, in model order.
            for (int r = 0; r < st.model->rowCount(); ++r)
                st.rowsByKey[rowKey(st.model, r, st.keyColumns)].append(r);
        }
    }

    int bandIndex(const QString &name) const
    {
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].source->name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // Page header, page footer, column header, title and summary are all found this way, so just
    // the first band of each of those types is printed.
    int firstBand(Band::Type type) const
    {
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].source->type == type)
                return int(i);
        }
        return -1;
    }

    // The band whose child this one is, -1 when none.
    int parentOf(int child) const
    {
        for (size_t i = 0; i < bands.size(); ++i) {
            if (bands[i].child == child)
                return int(i);
        }
        return -1;
    }

    // Needs openDatasets() to have run, because bands take their dataset numbers from
    // datasetIndex.
    void compile()
    {
        bands.clear();
        slots.clear();
        for (const Band &b : std::as_const(tmpl.bands)) {
            CompiledBand cb;
            // The const iteration keeps the list from detaching, so this is the address of the
            // band stored in tmpl.
            cb.source = &b;
            for (const TRTemplateObject &o : b.objects) {
                CompiledObject co;
                co.source = &o;
                if (o.kind == TRTemplateObject::Text)
                    co.text = TRTextTemplate::parse(o.text);
                cb.objects.push_back(std::move(co));
            }
            if (!b.condition.isEmpty())
                cb.condition = TRExpression::parse(b.condition);
            if (!b.dataset.isEmpty())
                cb.dataset = datasetIndex.value(b.dataset.toUpper(), -1);
            bands.push_back(std::move(cb));
        }
        // A child may stand after its parent in the template, so names are resolved once all bands
        // are there.
        for (size_t i = 0; i < bands.size(); ++i) {
            if (!bands[i].source->child.isEmpty())
                bands[i].child = bandIndex(bands[i].source->child);
        }
        // The fallback source for totals that name neither a band nor a dataset in use.
        const int master = firstBand(Band::MasterData);
        for (size_t i = 0; i < bands.size(); ++i) {
            for (CompiledObject &co : bands[i].objects) {
                for (TRExpression *e : co.text.expressions()) {
                    for (int a = 0; a < e->aggregateCount(); ++a)
                        addSlot(int(i), e, a, master);
                }
            }
        }
    }

    // Settles two things for an aggregate: which band's rows feed it, and when it starts again.
    // The first comes from its arguments, the second from the band it is printed in.
    void addSlot(int band, TRExpression *e, int index, int master)
    {
        Slot s;
        s.expression = e;
        s.index = index;
        s.function = e->aggregateFunction(index);
        // An explicitly named band must exist; the other two ways of choosing never fail.
        if (!e->aggregateBand(index).isEmpty()) {
            s.dataBand = bandIndex(e->aggregateBand(index));
            if (s.dataBand < 0)
                throw ERExpressionError(
                    QStringLiteral("Нет бэнда данных \"%1\"").arg(e->aggregateBand(index)));
        } else {
            const int ds = datasetIndex.value(e->aggregateDataset(index).toUpper(), -1);
            // Takes the first master or detail band that runs over the aggregate's dataset. Group
            // headers and other bands are passed over because accumulate() is called only for
            // master and detail bands.
            for (size_t i = 0; i < bands.size() && ds >= 0; ++i) {
                const auto t = bands[i].source->type;
                if (bands[i].dataset == ds && (t == Band::MasterData || t == Band::DetailData)) {
                    s.dataBand = int(i);
                    break;
                }
            }
            if (s.dataBand < 0)
                s.dataBand = master;
        }
        // Where the total stands decides when it starts again.
        int where = band;
        // A child band counts as the band it belongs to, so a total in the child of a group footer
        // starts again with the group, just as in the footer itself.
        while (bands[where].source->type == Band::Child && parentOf(where) >= 0)
            where = parentOf(where);
        const Band *wb = bands[where].source;
        if (wb->type == Band::GroupFooter) {
            s.reset = ResetGroup;
            s.resetBand = bandIndex(wb->group);
        } else if (wb->type == Band::PageFooter) {
            s.reset = ResetPage;
        } else if (wb->type == Band::MasterData && s.dataBand >= 0
            && bands[s.dataBand].source->type == Band::DetailData) {
            // A total of details printed with a master row covers that row's details alone. The
            // master's child band is placed after the details, so there it shows their finished
            // sum: details 2, 3 and 5 give 10, and the next row starts from empty.
            s.reset = ResetMasterRow;
            s.resetBand = where;
        }
        e->setAggregateSlot(index, int(slots.size()));
        slots.push_back(std::move(s));
    }

    void resetSlots(ResetKind kind, int band)
    {
        // Page totals start again whatever band they stand in, so the band number is ignored for
        // them.
        for (Slot &s : slots) {
            if (s.reset == kind && (kind == ResetPage || s.resetBand == band))
                s.acc.reset();
        }
    }

    // Called once for each row of a data band, after the row is placed and even when a collapsed
    // group hides it, so totals do not depend on what is expanded.
    void accumulate(int dataBand)
    {
        for (Slot &s : slots) {
            if (s.dataBand != dataBand)
                continue;
            if (s.expression->aggregateHasArgument(s.index))
                s.acc.add(s.expression->evaluateAggregateArgument(s.index, *this));
            else
                s.acc.add(TRValue::number(TRValue::Scale));
        }
    }

    // --- placing -------------------------------------------------------------------------------

    double contentTop() const { return tmpl.margins.top(); }

    // The footer's template height is kept free on every page. With a 297 mm page, a 10 mm bottom
    // margin and a 15 mm footer, the flow ends at 272.
    double contentBottom() const
    {
        double bottom = tmpl.orientedPageSize().height() - tmpl.margins.bottom();
        const int footer = firstBand(Band::PageFooter);
        if (footer >= 0)
            bottom -= bands[footer].source->height;
        return bottom;
    }

    static double textHeight(const TRTemplateObject &o, const QString &text)
    {
        // Points to millimetres, then 1.2 for line spacing: 10 pt is about 3.53 mm and gives lines
        // of about 4.23 mm.
        const double lineHeight = o.fontSize * 25.4 / 72.0 * 1.2;
        const QStringList paragraphs = text.split(u'\n');
        int lines = 0;
        if (!o.wordWrap) {
            lines = int(paragraphs.size());
        } else {
            const QFontMetricsF fm(TRRenderer::font(o.fontFamily, o.fontSize, o.bold, o.italic,
                o.underline, 1000 / (o.fontSize * 25.4 / 72.0)));
            // The metrics are of a 1000-pixel font; a millimetre of this font's size is
            // 1000 / size pixels.
            const double pxPerMm = 1000 / (o.fontSize * 25.4 / 72.0);
            const double avail = (o.width - 2 * TRRenderer::TextPadding) * pxPerMm;
            for (const QString &p : paragraphs) {
                int count = 1;
                double x = 0;
                for (const QString &word : p.split(u' ')) {
                    const double w = fm.horizontalAdvance(word);
                    const double space = x > 0 ? fm.horizontalAdvance(u' ') : 0;
                    // Greedy wrapping: a word moves to a new line only if something already stands
                    // on this one, so a word wider than the object counts as one line. An empty
                    // paragraph also counts as one.
                    if (x > 0 && x + space + w > avail) {
                        ++count;
                        x = w;
                    } else {
                        x += space + w;
                    }
                }
                lines += count;
            }
        }
        return lines * lineHeight + 2 * TRRenderer::TextPaddingV;
    }

    // A field takes precedence over a file. The field may be written with or without brackets but
    // must name its dataset; with neither field nor file the picture is empty.
    QByteArray pictureBytes(const TRTemplateObject &o)
    {
        if (!o.pictureField.isEmpty()) {
            QString f = o.pictureField;
            if (f.startsWith(u'[') && f.endsWith(u']'))
                f = f.mid(1, f.size() - 2);
            const int dot = f.indexOf(u'.');
            const int ds = dot > 0 ? datasetIndex.value(f.left(dot).toUpper(), -1) : -1;
            if (ds < 0)
                throw ERExpressionError(QStringLiteral("Неизвестное поле \"%1\"").arg(f));
            return fieldValue(ds, f.mid(dot + 1), f).toByteArray();
        }
        if (o.pictureFile.isEmpty())
            return QByteArray();
        QString path = o.pictureFile;
        // Relative paths are taken from the template's folder, not the working directory, once a
        // template path is known.
        if (QFileInfo(path).isRelative() && !templatePath.isEmpty())
            path = QFileInfo(templatePath).absolutePath() + u'/' + path;
        auto it = pictureFiles.constFind(path);
        if (it == pictureFiles.constEnd()) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EFWError(QStringLiteral("Не найден рисунок %1").arg(o.pictureFile));
            it = pictureFiles.insert(path, f.readAll());
        }
        return *it;
    }

    // Evaluates a band against the current cursors without placing it. It changes no totals or
    // positions, so placeFlow() can call it again for the same band. Object rectangles are already
    // in page coordinates across, but relative to the band downwards until append() moves them.
    TRPlacedBand evaluateBand(int index)
    {
        const CompiledBand &cb = bands[index];
        TRPlacedBand pb;
        pb.name = cb.source->name;
        pb.type = cb.source->type;
        pb.height = cb.source->height;
        pb.objects.reserve(qsizetype(cb.objects.size()));
        for (const CompiledObject &co : cb.objects) {
            const TRTemplateObject &o = *co.source;
            TRPlacedObject po;
            // A plain cast, so both Kind enumerations must keep the same values.
            po.kind = TRPlacedObject::Kind(o.kind);
            po.rect = QRectF(tmpl.margins.left() + o.left, o.top, o.width, o.height);
            po.frame = o.frame;
            po.frameWidth = o.frameWidth;
            po.color = o.color;
            po.background = o.background;
            if (o.kind == TRTemplateObject::Text) {
                po.text = co.text.evaluate(*this, o.displayFormat, &po.value);
                po.format = o.displayFormat;
                po.fontFamily = o.fontFamily;
                po.fontSize = o.fontSize;
                po.bold = o.bold;
                po.italic = o.italic;
                po.underline = o.underline;
                po.alignment = o.hAlign | o.vAlign;
                po.wordWrap = o.wordWrap;
                // Stretching only enlarges: text that needs less room leaves the template height
                // as it is.
                if (o.stretch) {
                    const double h = textHeight(o, po.text);
                    if (h > po.rect.height())
                        po.rect.setHeight(h);
                }
            } else if (o.kind == TRTemplateObject::Picture) {
                po.image = pictureBytes(o);
            }
            // The band grows to its lowest object and never shrinks below its template height. A 6
            // mm band with an object at top 1 stretched to 9 mm becomes 10 mm high.
            pb.height = qMax(pb.height, po.rect.bottom());
            pb.objects.append(std::move(po));
        }
        return pb;
    }

    // Adds to the last page, so a page must exist. Does not move curY; callers that place flow or
    // header bands do that themselves.
    void append(TRPlacedBand pb, double top)
    {
        pb.top = top;
        for (TRPlacedObject &o : pb.objects)
            o.rect.translate(0, top);
        out.pages.last().bands.append(std::move(pb));
    }

    // One collapsed group anywhere on the stack is enough, so an expanded group inside a collapsed
    // one stays hidden.
    bool hidden() const
    {
        for (const Drill &d : drillStack) {
            if (d.collapsed)
                return true;
        }
        return false;
    }

    // Places a band of the flow at the current height, on a new page when it does not fit.
    // Returns the page and height where it stands, or false when a collapsed group hides it.
    bool placeFlow(int index, int drillGroup, int *page = nullptr, double *top = nullptr)
    {
        TRPlacedBand pb = evaluateBand(index);
        pb.drillGroup = drillGroup;
        // At curY 265 a band of 8 would end at 273, past a bottom of 272, and goes to a new page.
        // The small tolerance lets a band that fits exactly stay despite rounding. Requiring
        // earlier flow makes a band taller than the page stand on an otherwise empty one, instead
        // of leaving a blank page before it.
        if (pageHasFlow && curY + pb.height > contentBottom() + 1e-9) {
            newPage();
            // The page break changed the page number and emptied the page totals, so the texts
            // from before it may no longer hold.
            pb = evaluateBand(index);
            pb.drillGroup = drillGroup;
        }
        // Taken after a possible page break, so the caller learns where the band really stands.
        if (page)
            *page = int(out.pages.size()) - 1;
        if (top)
            *top = curY;
        const double h = pb.height;
        append(std::move(pb), curY);
        curY += h;
        pageHasFlow = true;
        return true;
    }

    void placeWithChild(int index, int drillGroup)
    {
        placeFlow(index, drillGroup);
        // The child is placed by a call of its own, so a page break can fall between it and its
        // parent.
        if (bands[index].child >= 0)
            placeFlow(bands[index].child, drillGroup);
    }

    void finishPage()
    {
        const int footer = firstBand(Band::PageFooter);
        if (footer >= 0 && !out.pages.isEmpty()) {
            // The footer has to be evaluated before the page totals are reset below. A row that
            // caused the break is not accumulated yet, so it counts towards the page it is printed
            // on.
            TRPlacedBand pb = evaluateBand(footer);
            append(std::move(pb),
                tmpl.orientedPageSize().height() - tmpl.margins.bottom() - bands[footer].source->height);
        }
        resetSlots(ResetPage, -1);
    }

    void newPage()
    {
        // The very first page has nothing before it to finish.
        if (!out.pages.isEmpty())
            finishPage();
        TRPreparedPage page;
        page.size = tmpl.orientedPageSize();
        // Must precede the header, which reads the page number from the count and is appended to
        // the last page.
        out.pages.append(page);
        curY = contentTop();
        pageHasFlow = false;
        const int header = firstBand(Band::PageHeader);
        if (header >= 0) {
            TRPlacedBand pb = evaluateBand(header);
            const double h = pb.height;
            append(std::move(pb), curY);
            curY += h;
        }
        // Repeats the column header on pages that begin while the first master band is running.
        if (columnHeaderActive >= 0) {
            TRPlacedBand pb = evaluateBand(columnHeaderActive);
            const double h = pb.height;
            append(std::move(pb), curY);
            curY += h;
        }
    }

    int currentDrill() const { return drillStack.isEmpty() ? -1 : drillStack.last().id; }

    // Prints, for the current master row, each detail band that names this master band, in
    // template order.
    void printDetails(int master)
    {
        for (size_t i = 0; i < bands.size(); ++i) {
            const CompiledBand &cb = bands[i];
            if (cb.source->type != Band::DetailData || bandIndex(cb.source->master) != master)
                continue;
            DatasetState &ds = datasets[cb.dataset];
            QList<int> rows;
            // A linked dataset gives only the rows whose key text equals that of the master's
            // current row, possibly none. An unlinked one gives all its rows again for every
            // master row.
            if (ds.masterIndex >= 0) {
                const DatasetState &m = datasets[ds.masterIndex];
                rows = ds.rowsByKey.value(rowKey(m.model, m.row, ds.masterColumns));
            } else {
                for (int r = 0; r < ds.model->rowCount(); ++r)
                    rows.append(r);
            }
            int n = 0;
            for (int r : std::as_const(rows)) {
                ds.row = r;
                // Numbering starts at 1 again for each master row and each detail band.
                line = ++n;
                if (!hidden())
                    placeWithChild(int(i), currentDrill());
                accumulate(int(i));
            }
        }
    }

    // Expects the cursor on the group's first row. The stack entry is pushed last, so hidden()
    // looks only at the outer groups until then and a collapsed group still shows its own header
    // and the header's child.
    void openGroup(int header)
    {
        resetSlots(ResetGroup, header);
        const Band *b = bands[header].source;
        // Breaks only after earlier flow, so a group that already starts at the top of a page
        // leaves no blank page behind.
        if (b->startNewPage && pageHasFlow && !hidden())
            newPage();
        int id = -1;
        bool collapsed = false;
        if (b->drillDown) {
            // The number is the count of drill-down groups recorded so far. With collapsed states
            // (true, false), the first group to open is collapsed and the second expanded.
            id = int(out.drillGroups.size());
            collapsed = allCollapsed || (id < drillCollapsed.size() && drillCollapsed.at(id));
        }
        if (!hidden()) {
            int page = 0;
            double top = 0;
            placeFlow(header, id >= 0 ? id : currentDrill(), &page, &top);
            // placeFlow() has just appended the header, so it is the last band of that page; the
            // title must be read before the child is placed. The title is the first text object
            // that is not blank.
            const TRPlacedBand &placed = out.pages[page].bands.last();
            QString title;
            for (const TRPlacedObject &o : placed.objects) {
                if (o.kind == TRPlacedObject::Text && !o.text.trimmed().isEmpty()) {
                    title = o.text.trimmed();
                    break;
                }
            }
            // The outline depth is the number of group headers above this one in the template: the
            // first gets 0, the second 1.
            int level = 0;
            for (size_t i = 0; i < size_t(header); ++i) {
                if (bands[i].source->type == Band::GroupHeader)
                    ++level;
            }
            out.outline.append(TROutlineItem{title, level, page, top});
            if (id >= 0) {
                out.drillGroups.append(title);
                out.drillCollapsed.append(collapsed);
            }
            if (bands[header].child >= 0)
                placeFlow(bands[header].child, id >= 0 ? id : currentDrill());
        } else if (id >= 0) {
            // A group inside a collapsed one is recorded as well, with an empty title. Otherwise
            // collapsing an outer group would shift the numbers of all later groups and the saved
            // states would apply to the wrong ones.
            out.drillGroups.append(QString());
            out.drillCollapsed.append(collapsed);
        }
        drillStack.append(Drill{id, collapsed});
    }

    // Groups must close innermost first. The entry is taken off before hidden() is asked, so that
    // tests the outer groups only, and the group's own state is tested separately.
    void closeGroup(int header)
    {
        const Drill d = drillStack.takeLast();
        for (size_t i = 0; i < bands.size(); ++i) {
            const Band *b = bands[i].source;
            if (b->type == Band::GroupFooter && bandIndex(b->group) == header && !hidden()
                && !d.collapsed)
                placeWithChild(int(i), d.id >= 0 ? d.id : currentDrill());
        }
    }

    // The column header stands above the first master band's rows in every pass; only the
    // first pass reports progress.
    void runMaster(int master, const QList<int> &groups, bool firstMaster, bool progress)
    {
        DatasetState &ds = datasets[bands[master].dataset];
        const int rows = ds.model ? ds.model->rowCount() : 0;
        if (progress)
            Q_EMIT q->progressStarted(rows);
        const int columnHeader = firstMaster ? firstBand(Band::ColumnHeader) : -1;
        // Marked active only after it is placed: if placing it started a new page, newPage() would
        // otherwise print it there a first time.
        if (columnHeader >= 0) {
            placeFlow(columnHeader, -1);
            columnHeaderActive = columnHeader;
        }
        QList<TRValue> previous;
        for (int r = 0; r < rows; ++r) {
            // Checked once per master row; the exception leaves the pass at once, and prepare()
            // still signals the end.
            if (cancelled)
                throw EAbort();
            ds.row = r;
            QList<TRValue> keys;
            for (int g : groups)
                keys.append(bands[g].condition->evaluate(*this));
            // The outermost level whose key changed, or groups.size() when none did. Going from
            // keys (A, 1) to (B, 1) gives 0, so both levels close and open again although the
            // inner key is the same. The first row opens every level.
            int changed = r == 0 ? 0 : int(groups.size());
            for (int l = 0; r > 0 && l < groups.size(); ++l) {
                if (TRValue::compare(keys[l], previous[l]) != 0 || keys[l].kind() != previous[l].kind()) {
                    changed = l;
                    break;
                }
            }
            if (r > 0 && changed < groups.size()) {
                // Footers must read the last row of the ending group, so the cursor steps back
                // while they are printed and returns before the new headers.
                ds.row = r - 1;
                for (int l = int(groups.size()) - 1; l >= changed; --l)
                    closeGroup(groups[l]);
                ds.row = r;
            }
            for (int l = changed; l < groups.size(); ++l)
                openGroup(groups[l]);
            previous = keys;
            // Must come before the details are accumulated, so that a master row's totals hold its
            // own details only.
            resetSlots(ResetMasterRow, master);
            line = r + 1;
            if (!hidden())
                placeFlow(master, currentDrill());
            accumulate(master);
            printDetails(master);
            // Placed after the details rather than with the master band, which lets it close the
            // row with their totals.
            if (bands[master].child >= 0 && !hidden())
                placeFlow(bands[master].child, currentDrill());
            if (progress)
                Q_EMIT q->progressPosition(r + 1);
        }
        // Without rows no group was opened, so there is nothing to close. Otherwise the cursor
        // still stands on the last row, which the final footers read.
        if (rows > 0) {
            for (int l = int(groups.size()) - 1; l >= 0; --l)
                closeGroup(groups[l]);
        }
        columnHeaderActive = -1;
    }

    // One full pass over the template. It rebuilds the output and all counters from nothing,
    // because the second pass must not see anything left by the first.
    void run(bool first)
    {
        out = TRPreparedReport();
        for (Slot &s : slots)
            s.acc.reset();
        // The first row is made current before anything is printed, so the page header and title
        // can show its fields.
        for (DatasetState &d : datasets)
            d.row = d.model && d.model->rowCount() > 0 ? 0 : -1;
        drillStack.clear();
        columnHeaderActive = -1;
        line = 0;
        // The page comes first because append() needs one, which also puts the page header above
        // the report title.
        newPage();
        const int title = firstBand(Band::ReportTitle);
        if (title >= 0)
            placeWithChild(title, -1);
        // Group headers belong to the master band that follows them.
        QList<int> groups;
        // Headers are gathered until a master band takes them and the list is emptied, so the next
        // master band starts with only the headers that stand between the two.
        bool firstMaster = true;
        for (size_t i = 0; i < bands.size(); ++i) {
            const auto t = bands[i].source->type;
            if (t == Band::GroupHeader) {
                groups.append(int(i));
            } else if (t == Band::MasterData) {
                runMaster(int(i), groups, firstMaster, first && firstMaster);
                firstMaster = false;
                groups.clear();
            }
        }
        const int summary = firstBand(Band::ReportSummary);
        if (summary >= 0)
            placeWithChild(summary, -1);
        // newPage() finishes only the page before it, so the last page gets its footer here.
        finishPage();
    }

    // Lets prepare() leave out the second pass when no text object refers to the total.
    bool usesTotalPages() const
    {
        for (const CompiledBand &b : bands) {
            for (const CompiledObject &o : b.objects) {
                for (TRExpression *e : o.text.expressions()) {
                    if (e->refersTo(QStringLiteral("TotalPages#")))
                        return true;
                }
            }
        }
        return false;
    }
};

TREngine::TREngine(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->q = this;
}

TREngine::~TREngine() = default;

// Collapsed states are numbered by the groups of the old template, so they are dropped with it.
void TREngine::setReportTemplate(const TRTemplate &reportTemplate)
{
    d->tmpl = reportTemplate;
    d->drillCollapsed.clear();
    d->allCollapsed = false;
}

const TRTemplate &TREngine::reportTemplate() const
{
    return d->tmpl;
}

void TREngine::loadTemplate(const QString &path)
{
    setReportTemplate(TRTemplate::loadFile(path));
    d->templatePath = path;
}

QString TREngine::templatePath() const
{
    return d->templatePath;
}

// The engine keeps only a guarded pointer: the caller owns the model and must keep it alive
// through prepare(). A second call with the same name, in any case, replaces the first.
void TREngine::setDataset(const QString &name, QAbstractItemModel *model)
{
    d->models.insert(name.toUpper(), model);
}

QAbstractItemModel *TREngine::dataset(const QString &name) const
{
    return d->models.value(name.toUpper());
}

// The dataset state is kept after prepare() ends and rebuilt by the next one, so a position can
// still be asked for in between.
int TREngine::currentRow(const QString &name) const
{
    const auto it = d->datasetIndex.constFind(name.toUpper());
    if (it == d->datasetIndex.constEnd() || *it < 0 || *it >= int(d->datasets.size()))
        return -1;
    return d->datasets[size_t(*it)].row;
}

TRVariables &TREngine::variables()
{
    return d->variables;
}

void TREngine::setVariableHandler(TVariableHandler handler)
{
    d->variableHandler = std::move(handler);
}

void TREngine::setFunctionHandler(TFunctionHandler handler)
{
    d->functionHandler = std::move(handler);
}

void TREngine::setDrillCollapsed(const QList<bool> &collapsed)
{
    d->drillCollapsed = collapsed;
    d->allCollapsed = false;
}

// This and setDrillCollapsed() replace each other: whichever is called last decides.
void TREngine::setAllCollapsed(bool collapsed)
{
    d->drillCollapsed.clear();
    d->allCollapsed = collapsed;
}

void TREngine::cancel()
{
    d->cancelled = true;
}

// Opens the datasets, compiles the template, then runs one or two passes. Both steps are repeated
// on every call, so changed models, variables and collapsed states are picked up.
TRPreparedReport TREngine::prepare()
{
    // A cancel() issued before this point is forgotten; it works only while a prepare is running.
    d->cancelled = false;
    d->pictureFiles.clear();
    // The destructor emits the signal on every way out, including a failure or a cancelled run.
    struct Finish
    {
        TREngine *q;
        ~Finish() { Q_EMIT q->progressFinished(); }
    } finish{this};
    d->openDatasets();
    d->compile();
    d->totalPages = 0;
    d->run(true);
    if (d->usesTotalPages()) {
        // The total is known only after a complete pass, so the report is laid out again with it.
        // Cursors, totals and group numbers all start afresh.
        d->totalPages = d->out.pageCount();
        d->run(false);
    }
    // Hands the pages over without a copy, then puts a fresh report in place of the moved-from
    // one.
    TRPreparedReport result = std::move(d->out);
    d->out = TRPreparedReport();
    return result;
}

// The grid's proxy model: the filter conditions typed into the filter row.
#include "grid_proxy_model_p.h"

// Turns one filter cell's text into a condition on the column's source column. False means that
// the cell puts no condition on the rows: an unbound column, blank text, or a date or number that
// cannot be read. `cond` may be partly filled by then, so activeConditions() drops it. `column`
// must lie within `binding`; it is not checked here.
bool GridProxyModel::Private::parseCondition(int column, const QString &raw, FilterCond *cond)
{
    const int sc = binding[column];
    if (sc < 0)
        return false;
    QString text = raw.trimmed();
    if (text.isEmpty())
        return false;
    cond->sourceColumn = sc;
    const Store &s = store(sc);
    static const struct { const char *token; FilterCond::Op op; } ops[] = {
        {"<>", FilterCond::Ne}, {"<=", FilterCond::Le}, {">=", FilterCond::Ge},
        {"=", FilterCond::Eq},  {"<", FilterCond::Lt},  {">", FilterCond::Gt}};
    bool explicitOp = false;
    // The first match wins, so the two-character operators stand ahead of the one-character ones:
    // "<=5" would otherwise be read as "<" with the text "=5".
    for (const auto &o : ops) {
        if (text.startsWith(QLatin1String(o.token))) {
            cond->op = o.op;
            text = text.mid(int(qstrlen(o.token))).trimmed();
            explicitOp = true;
            break;
        }
    }
    if (s.type == Store::Text) {
        cond->text = text.toCaseFolded();
        if (!explicitOp) {
            // Wildcards count only without an operator: "=50%" compares with the text "50%"
            // itself, while "a_%" becomes the pattern "a..*".
            if (text.contains(u'%') || text.contains(u'_')) {
                QString re;
                for (const QChar ch : cond->text) {
                    if (ch == u'%')
                        re += QLatin1String(".*");
                    else if (ch == u'_')
                        re += u'.';
                    else
                        re += QRegularExpression::escape(QString(ch));
                }
                // Anchored, so the whole text has to match: "%ab%" finds "ab" anywhere, "%ab" only
                // at the end. The option lets both wildcards run over line breaks.
                cond->pattern = QRegularExpression(QRegularExpression::anchoredPattern(re),
                                                   QRegularExpression::DotMatchesEverythingOption);
                cond->op = FilterCond::Pattern;
            } else {
                cond->op = FilterCond::StartsWith;
            }
        }
        return true;
    }
    if (!explicitOp)
        cond->op = FilterCond::Eq;
    if (s.type == Store::Date) {
        const QDateTime dt = GridFormat::toPlainDateTime(text);
        if (!dt.isValid())
            return false;
        cond->number = dateKey(dt);
        return true;
    }
    bool ok = false;
    cond->number = GridFormat::toNumber(text, &ok);
    return ok;
}

std::vector<FilterCond> GridProxyModel::Private::activeConditions()
{
    std::vector<FilterCond> conds;
    if (masterOn) {
        const int sc = q->sourceColumnOfField(masterField);
        FilterCond c;
        if (sc >= 0 && masterValue.isValid() && !masterValue.isNull()) {
            const Store &s = store(sc);
            c.sourceColumn = sc;
            c.op = FilterCond::Eq;
            if (s.type == Store::Text) {
                c.text = masterValue.toString().toCaseFolded();
            } else if (s.type == Store::Date) {
                c.number = dateKey(GridFormat::toPlainDateTime(masterValue));
            } else {
                c.number = GridFormat::toNumber(masterValue);
            }
        } else {
            // an unknown key field or no master value matches no rows
            c.sourceColumn = -1;
        }
        // Pushed even when it can match nothing; without it every row would show.
        conds.push_back(c);
    }
    // Switching the filter row off leaves the master condition above in force.
    if (filterActive) {
        for (auto it = filterTexts.cbegin(); it != filterTexts.cend(); ++it) {
            // The check guards parseCondition(), which uses the column number as an index.
            if (it.key() < 0 || it.key() >= columns.size() || !columns.at(it.key()).filterable)
                continue;
            FilterCond c;
            if (parseCondition(it.key(), it.value(), &c))
                conds.push_back(c);
        }
    }
    return conds;
}

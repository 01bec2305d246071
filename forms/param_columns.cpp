// The column-strip editor of a parameter set.
#include "param_columns.h"

#include "nsi_lists.h"

#include <core/model/dmsession.h>
#include <forms/grid/param_strip.h>
#include <reports/form_pd_report_params.h>

// Turns a parameter set into the lines of a column strip and reads and writes their values, taking
// parameter i as line i. BuildParamColumns clears the strip, adds a line per parameter with a cell
// chosen by kind, then ties the strip's signals to the holder's handlers. A click on a cell's
// button passes through ParamButtonClicked, which picks the handler by the parameter's kind. The
// editor's methods forward to the strip and keep no values themselves. The click connection refers
// to the set itself, not a copy, so the set must live as long as clicks can arrive.
QVariant TParamStripEditor::Value(int index) const
{
    return m_strip->Value(index);
}

void TParamStripEditor::SetValue(int index, const QVariant &value)
{
    m_strip->SetValue(index, value);
}

QString TParamStripEditor::RowCaption(int index) const
{
    return m_strip->Caption(index);
}

void TParamStripEditor::FocusRow(int index)
{
    m_strip->SetCurrentLine(index);
}

void ParamButtonClicked(const TParamSet &set, int param, int button, const TParamHandlers &handlers)
{
    switch (set.Kind(param)) {
    case TpdReportInfoBase::KindRefBook:
        // Calling an empty std::function throws, so each handler is tested first and a holder may
        // leave some unset.
        if (handlers.SingleChoice)
            handlers.SingleChoice(param);
        break;
    case TpdReportInfoBase::KindRefBookMulti:
        if (handlers.MultiChoice)
            handlers.MultiChoice(param, button);
        break;
    case TpdReportInfoBase::KindUrl:
    case TpdReportInfoBase::KindFile:
        if (handlers.FilePick)
            handlers.FilePick(param);
        break;
    default:
        break;
    }
}

QStringList LoadParamDropDown(TParamSet &set, int param)
{
    TParamSet::ParamObject &po = set.ParamObjects[param];
    const TpdReportInfoBase *p = set.Params.at(param);
    const QStringList parts = p->Setting().split(QLatin1Char(','));
    // Cleared before the test, so a setting with fewer than two parts, or no session, gives an
    // empty list and not the items of an earlier build.
    po.Items.clear();
    po.IDs.clear();
    if (parts.size() >= 2 && MainSession())
        LoadNsiNameItems(MainSession(), po.Items, po.IDs, parts.at(0).trimmed(), p->Filter(), parts.at(1).trimmed());
    return po.Items;
}

void BuildParamColumns(TParamSet &set, TParamStrip *strip, const TParamHandlers &handlers)
{
    using Kind = TpdReportInfoBase::Kind;
    using Cell = TParamStrip::CellKind;
    strip->Clear();
    for (int i = 0; i < set.Count(); ++i) {
        const TpdReportInfoBase *p = set.Params.at(i);
        QStringList items;
        Cell cell = Cell::Plain;
        switch (set.Kind(i)) {
        case Kind::KindNumber:
            cell = Cell::Number;
            break;
        case Kind::KindRefBook:
        case Kind::KindUrl:
            cell = Cell::Button;
            break;
        case Kind::KindRefBookMulti:
            cell = Cell::TwoButtons;
            break;
        case Kind::KindDate:
            cell = Cell::Date;
            break;
        case Kind::KindTime:
            cell = Cell::Time;
            break;
        case Kind::KindCheck:
            cell = Cell::Check;
            break;
        case Kind::KindEnum:
            cell = Cell::Pick;
            // The parts are not trimmed here, unlike those of a drop-down: "a, b" gives the items
            // "a" and " b".
            items = p->Setting().split(QLatin1Char(','));
            break;
        case Kind::KindDropDown:
            cell = Cell::Pick;
            items = LoadParamDropDown(set, i);
            break;
        default:
            break;
        }
        const int line = strip->AddLine(p->Name(), cell, items);
        strip->SetHint(line, p->Info());
    }
    // The lambdas below have the strip as their context object, so this drops those of an earlier
    // build; otherwise a rebuild would call the handlers twice per signal.
    strip->disconnect(strip);
    QObject::connect(strip, &TParamStrip::ValueChanged, strip, [handlers](int) {
        if (handlers.Changed)
            handlers.Changed();
    });
    QObject::connect(strip, &TParamStrip::ButtonClicked, strip, [&set, handlers](int line, int button) {
        ParamButtonClicked(set, line, button, handlers);
    });
}

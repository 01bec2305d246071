// The pattern dialog: the name, note and users of a workflow pattern with its chart, which it
// turns into the pattern's objects and links when it is saved.
#pragma once

#include <forms/base/form_base_db.h>

class TbrxDBButtonEdit;
class TbrxDBEdit;
class TbrxDBMemo;
class TFlowChart;
class TFlowChartView;
class TpdFlowPattern;

class TFormFlowPatternDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowPattern")
public:
    // The book of users and groups "Доступен для" chooses from.
    static constexpr int UserGroupsBook = 6060;

    Q_INVOKABLE explicit TFormFlowPatternDlg(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The inherited loading, then the stored chart; a chart that cannot be read is reported
    // and the save then leaves the pattern's steps and chart as they are.
    void LoadDetails() override;
    // Stores the chart as the pattern's objects and links (when the chart was edited here or
    // the pattern is new), then the inherited apply, then the pattern.
    bool ApplyChanges() override;

    // The chart editor over the chart; a confirmed edit marks the pattern modified.
    void EditChartOfPattern();
    // The chooser of the user or group.
    void ChooseUserGroup();

    TFlowChart *Chart() const { return m_chart; }
    TFlowChartView *ChartView() const { return m_view; }
    bool ChartUnreadable() const { return m_unreadable; }

    TbrxDBEdit *edName;
    TbrxDBMemo *edInfo;
    TbrxDBButtonEdit *edUserGroup;

private:
    TFlowChart *m_chart;
    TFlowChartView *m_view;
    bool m_unreadable = false;
    bool m_edited = false;
};

// Writes the chart as the pattern's objects and links: objects and links the chart knows by
// their ids are updated in place, new ones added, and those no longer drawn deleted; a removed
// object that a monitor line still follows refuses the save, as does a connection with a free
// end. Nothing is written before the chart has been checked; the chart's items then carry the
// ids of their rows, and the pattern the chart.
void StoreFlowPatternChart(TpdFlowPattern *pattern, TFlowChart *chart);

// Registers the pattern dialog under its name.
void RegisterFlowPatternDlg();

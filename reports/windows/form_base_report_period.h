// The template report with a report period on its settings page.
#pragma once

#include "form_base_report.h"

#include <QLineEdit>

// A date box that may stay empty: "dd.mm.yyyy" with an edit mask; an empty or incomplete date
// reads as the no-date value (negative).
class TReportDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TReportDateEdit(QWidget *parent = nullptr);
    TDateTime Date() const;
    void SetDate(TDateTime date);
    void Clear();
};

class QGroupBox;

// A group "Период" (gbPeriod) of "c" EdDatBeg and "по" EdDatEnd in a row, each box at most
// editWidth wide, for settings pages that lay out their own period.
QGroupBox *ReportPeriodGroup(QWidget *parent, TReportDateEdit *&begin, TReportDateEdit *&end, int editWidth);

// "Период" with "c" EdDatBeg and "по" EdDatEnd, both empty at start. The report has a period,
// its dates are those of the boxes, and a failed period check puts the focus on the date at
// fault; changing either date marks the report for a refresh.
class TFormBaseReportPeriodDat : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "0")
public:
    Q_INVOKABLE explicit TFormBaseReportPeriodDat(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool HasPeriod() const override;
    TDateTime GetDateBegin() const override;
    TDateTime GetDateEnd() const override;
    // The period check, then: no begin date or a begin after the end focuses EdDatBeg, no end
    // date EdDatEnd, each giving false; true otherwise.
    bool CheckParams() override;

    TReportDateEdit *EdDatBeg = nullptr;
    TReportDateEdit *EdDatEnd = nullptr;

    void EdDatBegChange();
};

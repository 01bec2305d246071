// The template report with a report period on its settings page.
#include "form_base_report_period.h"

#include <refbooks/sprstd_constants.h>

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// Builds masked date boxes and the period group from which a report reads its dates. A box keeps
// only text, parsed anew by each Date() call, so GetDateBegin and GetDateEnd follow the screen.
// Any text change sets NeedsRefresh. CheckParams turns the PeriodState left by the check into
// focus on a box. ReportPeriodGroup builds a similar pair without the form, for other pages.
TReportDateEdit::TReportDateEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99.99.9999;_"));
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
}

TDateTime TReportDateEdit::Date() const
{
    // An untouched box gives "..", since text() drops the mask's blanks. That and an impossible
    // date such as 31.02.2024 fail to parse and become NoDate.
    const QDate date = QDate::fromString(text(), QStringLiteral("dd.MM.yyyy"));
    return date.isValid() ? TDateTime::fromDate(date) : TDateTime(NoDate);
}

void TReportDateEdit::SetDate(TDateTime date)
{
    if (date.value < 0)
        Clear();
    else
        setText(date.toDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void TReportDateEdit::Clear()
{
    clear();
}

TFormBaseReportPeriodDat::TFormBaseReportPeriodDat(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    auto *group = new QGroupBox(QStringLiteral("Период"), SettingsPage());
    group->setObjectName(QStringLiteral("GroupBoxPeriod"));
    auto *grid = new QGridLayout(group);
    EdDatBeg = new TReportDateEdit(group);
    EdDatBeg->setObjectName(QStringLiteral("EdDatBeg"));
    EdDatEnd = new TReportDateEdit(group);
    EdDatEnd->setObjectName(QStringLiteral("EdDatEnd"));
    auto *from = new QLabel(QStringLiteral("c"), group);
    from->setBuddy(EdDatBeg);
    auto *to = new QLabel(QStringLiteral("по"), group);
    to->setBuddy(EdDatEnd);
    grid->addWidget(from, 0, 0);
    grid->addWidget(EdDatBeg, 0, 1);
    grid->addWidget(to, 0, 2);
    grid->addWidget(EdDatEnd, 0, 3);
    grid->setColumnStretch(4, 1);
    auto *layout = qobject_cast<QVBoxLayout *>(SettingsPage()->layout());
    if (!layout)
        layout = new QVBoxLayout(SettingsPage());
    // Index 0 puts the period above whatever the page already holds.
    layout->insertWidget(0, group);
    layout->addStretch(1);
    // textChanged also fires for SetDate and Clear, so dates set by code mark the report for a
    // refresh too.
    connect(EdDatBeg, &QLineEdit::textChanged, this, [this] { EdDatBegChange(); });
    connect(EdDatEnd, &QLineEdit::textChanged, this, [this] { EdDatBegChange(); });
}

bool TFormBaseReportPeriodDat::HasPeriod() const
{
    return true;
}

TDateTime TFormBaseReportPeriodDat::GetDateBegin() const
{
    return EdDatBeg->Date();
}

TDateTime TFormBaseReportPeriodDat::GetDateEnd() const
{
    return EdDatEnd->Date();
}

bool TFormBaseReportPeriodDat::CheckParams()
{
    // The answer is dropped: the switch decides by PeriodState alone, and any code it does not
    // list counts as passed.
    TFormBaseReport::CheckParams();
    switch (PeriodState) {
    case PeriodNoBegin:
    case PeriodReversed:
        EdDatBeg->setFocus();
        return false;
    case PeriodNoEnd:
        EdDatEnd->setFocus();
        return false;
    default:
        return true;
    }
}

void TFormBaseReportPeriodDat::EdDatBegChange()
{
    NeedsRefresh = true;
}

// Sets both caller's pointers to boxes owned by the group, which die with it. No change signal is
// connected here, so a caller that needs a refresh on edit connects its own.
QGroupBox *ReportPeriodGroup(QWidget *parent, TReportDateEdit *&begin, TReportDateEdit *&end, int editWidth)
{
    auto *box = new QGroupBox(QStringLiteral("Период"), parent);
    box->setObjectName(QStringLiteral("gbPeriod"));
    auto *row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("c"), box));
    begin = new TReportDateEdit(box);
    begin->setObjectName(QStringLiteral("EdDatBeg"));
    begin->setMaximumWidth(editWidth);
    row->addWidget(begin);
    row->addWidget(new QLabel(QStringLiteral("по"), box));
    end = new TReportDateEdit(box);
    end->setObjectName(QStringLiteral("EdDatEnd"));
    end->setMaximumWidth(editWidth);
    row->addWidget(end);
    row->addStretch();
    return box;
}

// The sales reports on report patterns. The filter frames give their ids as "(3,9)"; the query
// scripts take them apart and splice them through SQLNumberList.
#include "scs_pattern_reports.h"

#include "scs_office_widgets.h"

#include <blanks/windows/bso_pattern_forms.h>

#include <avia/avia_airport.h>
#include <avia/avia_flight.h>

#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <reports/engine/rpt_engine.h>
#include <reports/report_pattern.h>
#include <reports/windows/form_base_report_period.h>

#include <forms/base/form_base_mdi.h>
#include <forms/lists/grid_routines.h>
#include <forms/lists/nsi_select.h>
#include <forms/params/filter_frames.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/script/fw_script.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Turns the fields of the settings pages into named variables of a report pattern: constructors
// build the controls, edits to them raise NeedsRefresh, and AddScriptVariables hands the values to
// the pattern. The total and register families share TFormScsSalesPatternInt, which keeps the
// chosen ids beside the texts shown for them. A chosen report fills the period, airline and
// organisation and blocks the choosers of the last two. BuildSalesSettings must run before the
// calls that relabel choosers or add a row, so a family's base constructor makes it and
// descendants adjust the result.
const QString TypeString = QStringLiteral("string");
const QString TypeDate = QStringLiteral("TDateTime");
const QString TypeBoolean = QStringLiteral("boolean");

// A negative date is passed as 0.0, so a script never meets a negative day number: -1 becomes 0.0,
// while a valid day goes through unchanged.
void addDate(TReportPattern *pattern, const QString &name, TDateTime date)
{
    pattern->AddVariable(name, TypeDate, date.value < 0 ? 0.0 : date.value);
}

// The period boxes "c" and "по" in a group "Период".
QGroupBox *periodBox(QWidget *page, TReportDateEdit *&begin, TReportDateEdit *&end)
{
    return ReportPeriodGroup(page, begin, end, 150);
}

// The chooser's answer: the array of the key fields (one value given alone is the first).
QVariantList chosenFields(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
}

// An index past the end gives an invalid QVariant, which reads as an empty text or zero. A chooser
// that answers with fewer fields than asked for is therefore harmless to the callers.
QVariant field(const QVariantList &fields, int index)
{
    return index < fields.size() ? fields.at(index) : QVariant();
}

QString idText(TObjectID id)
{
    return IDToStr(id);
}

// A date and time of a chooser's answer as the session writes it, without the quotes of its SQL
// literal.
QString dateTimeText(TDMSession *session, const QVariant &value)
{
    QDateTime dt = value.toDateTime();
    // A plain number does not convert to a date and time by itself, so it is taken as a count of
    // days.
    if (!dt.isValid() && value.canConvert<double>())
        dt = fwDaysToDateTime(value.toDouble());
    QString text = session ? session->DateTimeToSQL(dt) : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    // Quotes are cut only when they stand at both ends: '01.02.2024' has 12 characters, and the
    // middle 10 remain. The length test keeps a single quote character from counting as both ends.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// Takes either a date and time or a number of days; an empty value ends up as day 0.
TDateTime dayOf(const QVariant &value)
{
    const QDateTime dt = value.toDateTime();
    if (dt.isValid())
        return TDateTime(fwDateTimeToDays(dt));
    return TDateTime(value.toDouble());
}

} // namespace

// --- the chooser field ---------------------------------------------------------------------------

TScsChooseEdit::TScsChooseEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // The chooser is an action inside the edit; the field only offers it, and each form connects
    // ChooseAction to its own method.
    ChooseAction = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    ChooseAction->setText(QStringLiteral("..."));
    SetInfoColour(false);
}

// Switches the background between the grid's information colour and the normal one. The normal
// colour is read from the application's palette each time, so nothing has to be remembered from
// before the switch.
void TScsChooseEdit::SetInfoColour(bool info)
{
    m_info = info;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, info ? GridInfoColor() : QApplication::palette().color(QPalette::Base));
    setPalette(pal);
}

bool TScsChooseEdit::InfoColour() const
{
    return m_info;
}

// Makes the filter frame through the table of the ticket office's widgets, because this library
// does not link those windows. The table must be filled before a form using the frame is
// constructed; otherwise the constructor ends with this error.
TFrameBaseFilter *CreateScsTypeOperationFilter(QWidget *parent)
{
    const auto &make = ScsOfficeWidgets().TypeOperationFilter;
    if (!make)
        throw EFWError(QStringLiteral("TScsOfficeWidgets.TypeOperationFilter: no frame assigned!"));
    TFrameBaseFilter *frame = make(parent);
    frame->setObjectName(QStringLiteral("FrameTypeOperation"));
    return frame;
}

// --- the flights report --------------------------------------------------------------------------

TFormRepScsTolvaneInt::TFormRepScsTolvaneInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчет по рейсам"));
    resize(900, 640);
    QWidget *page = SettingsPage();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(periodBox(page, EdDatBeg, EdDatEnd));
    // The lambda holds only the form's pointer, so the copies kept by the connections stay valid
    // after the constructor has returned.
    const auto changed = [this] { NeedsRefresh = true; };
    auto *frames = new QHBoxLayout;
    FrameTypeOperation = CreateScsTypeOperationFilter(page);
    FrameMol = new TFrameMolFilter(page);
    FrameMol->setObjectName(QStringLiteral("FrameMol"));
    FrameMol->setTitle(QStringLiteral("МОЛы(Кассир)"));
    // The cast gives both entries the one pointer type that a braced list in a loop needs.
    for (TFrameBaseFilter *frame : {FrameTypeOperation, static_cast<TFrameBaseFilter *>(FrameMol)}) {
        WatchFrameChanges(frame, changed);
        frames->addWidget(frame);
    }
    layout->addLayout(frames, 1);
    auto *flights = new QGroupBox(QStringLiteral("Рейсы"), page);
    flights->setObjectName(QStringLiteral("gbFlights"));
    auto *grid = new QGridLayout(flights);
    // Four rows of flight and route. Object names count from 1 while the arrays count from 0, so
    // "EdFlight1" is EdFlight[0].
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Рейс %1").arg(i + 1), flights), i, 0);
        EdFlight[i] = new TScsChooseEdit(flights);
        EdFlight[i]->setObjectName(QStringLiteral("EdFlight%1").arg(i + 1));
        // Up to four digits, none of them required; text() leaves out the blanks, so flight 12
        // reads as "12".
        EdFlight[i]->setInputMask(QStringLiteral("0000;_"));
        EdFlight[i]->setMaximumWidth(120);
        grid->addWidget(EdFlight[i], i, 1);
        grid->addWidget(new QLabel(QStringLiteral("Маршрут"), flights), i, 2);
        EdRoute[i] = new QLineEdit(flights);
        EdRoute[i]->setObjectName(QStringLiteral("EdRoute%1").arg(i + 1));
        // Three letters, a dash and three letters, turned to upper case. The dash belongs to the
        // mask and is in text() even when nothing has been typed, which RouteText has to allow
        // for.
        EdRoute[i]->setInputMask(QStringLiteral(">AAA-AAA; "));
        EdRoute[i]->setMaximumWidth(120);
        grid->addWidget(EdRoute[i], i, 3);
        // The row number is captured by value; by reference, every button would use the loop
        // variable after its end.
        connect(EdFlight[i]->ChooseAction, &QAction::triggered, this, [this, i] { ChooseFlight(i); });
        connect(EdFlight[i], &QLineEdit::textChanged, this, changed);
        connect(EdRoute[i], &QLineEdit::textChanged, this, changed);
    }
    grid->setColumnStretch(4, 1);
    layout->addWidget(flights);
    connect(EdDatBeg, &QLineEdit::textChanged, this, changed);
    connect(EdDatEnd, &QLineEdit::textChanged, this, changed);
}

bool TFormRepScsTolvaneInt::HasPeriod() const
{
    return true;
}

TDateTime TFormRepScsTolvaneInt::GetDateBegin() const
{
    return EdDatBeg->Date();
}

TDateTime TFormRepScsTolvaneInt::GetDateEnd() const
{
    return EdDatEnd->Date();
}

// Opens the flight book on the typed number (0 for an empty field) and fills the row from the
// choice. The number is written first, so it stays even if the flight can't be loaded, and the
// route is then left as it was.
void TFormRepScsTolvaneInt::ChooseFlight(int index)
{
    QVariant value = EdFlight[index]->text().toInt();
    if (!SelectFromNsi(QStringLiteral("num"), value, 6031))
        return;
    const QVariant num = field(chosenFields(value), 0);
    EdFlight[index]->setText(QString::number(num.toInt()));
    TpdFlight flight(GetSession());
    if (!flight.LoadByKodValue(num.toInt()))
        return;
    TpdAirport *dest = flight.GetAirportDest();
    TpdAirport *orig = flight.GetAirportOrig();
    // A flight without one of its airports still gives the dash, with that side empty.
    EdRoute[index]->setText((dest ? dest->CodeSim() : QString()) + QLatin1Char('-') + (orig ? orig->CodeSim() : QString()));
}

// Tells a typed route from an empty mask: an untouched field reads "-", has no letter and gives an
// empty text, while "MOW-LED" is returned whole. One letter is enough, so a half-filled route is
// passed on too.
QString TFormRepScsTolvaneInt::RouteText(int index) const
{
    const QString text = EdRoute[index]->text().trimmed();
    for (const QChar c : text)
        if (c.isLetter())
            return text;
    return QString();
}

// The scripts find these values by name, so a renamed variable here needs the same change in the
// pattern. Flights and routes are numbered from 1 to 4, like the rows on the page.
void TFormRepScsTolvaneInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    addDate(pattern, QStringLiteral("DatBeg"), GetDateBegin());
    addDate(pattern, QStringLiteral("DatEnd"), GetDateEnd());
    pattern->AddVariable(QStringLiteral("TypeOperation"), TypeString, FrameTypeOperation->IDListText());
    pattern->AddVariable(QStringLiteral("Mol"), TypeString, FrameMol->IDListText());
    for (int i = 0; i < 4; ++i)
        pattern->AddVariable(QStringLiteral("ROUTE%1").arg(i + 1), TypeString, RouteText(i));
    for (int i = 0; i < 4; ++i)
        pattern->AddVariable(QStringLiteral("NUM_FLIGHT%1").arg(i + 1), TypeString, EdFlight[i]->text().trimmed());
}

// --- what the total and register families share --------------------------------------------------

TFormScsSalesPatternInt::TFormScsSalesPatternInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
{
    resize(900, 640);
}

// Builds the common settings page: rows 0 to 5 in a grid, and row 6 if the choosers ask for it. It
// replaces m_choosers and sets the page's layout, so it is meant to run once per form and before
// any relabelling.
void TFormScsSalesPatternInt::BuildSalesSettings(const TChoosers &choosers)
{
    m_choosers = choosers;
    QWidget *page = SettingsPage();
    SettingsLayout = new QVBoxLayout(page);
    auto *box = new QGroupBox(page);
    box->setObjectName(QStringLiteral("gbParams"));
    m_rows = new QGridLayout(box);
    const auto changed = [this] { NeedsRefresh = true; };
    // Makes one labelled chooser row. The label gets the edit's name with "Label" added, by which
    // SetReportChooser and SetReestrChooser find it later; the two names must stay in step.
    const auto addRow = [&](int row, const QString &label, const char *name, void (TFormScsSalesPatternInt::*choose)()) {
        auto *caption = new QLabel(label, box);
        caption->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
        m_rows->addWidget(caption, row, 0);
        auto *edit = new TScsChooseEdit(box);
        edit->setObjectName(QLatin1String(name));
        m_rows->addWidget(edit, row, 1);
        connect(edit->ChooseAction, &QAction::triggered, this, choose);
        connect(edit, &QLineEdit::textChanged, this, changed);
        return edit;
    };
    EdReport = addRow(0, choosers.ReportLabel, "EdReport", &TFormScsSalesPatternInt::ChooseReport);
    // The text describes a chosen report and can't be typed, since only the chooser can supply the
    // id behind it.
    EdReport->setReadOnly(true);
    EdReestr = addRow(1, choosers.ReestrLabel, "EdReestr", &TFormScsSalesPatternInt::ChooseReestr);
    // Where ResetReestr is set, emptying the field also drops the id; otherwise the scripts would
    // still be given the register chosen before. The flag is read at each change, not when the
    // connection is made.
    connect(EdReestr, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (ResetReestr && text.trimmed().isEmpty())
            ReestrID = TObjectID();
    });
    m_rows->addWidget(periodBox(box, EdDatBeg, EdDatEnd), 2, 0, 1, 2);
    EdKodAvia = addRow(3, QStringLiteral("Бланки А/К"), "EdKodAvia", &TFormScsSalesPatternInt::ChooseKodAvia);
    EdOrg = addRow(4, QStringLiteral("Организация"), "EdOrg", &TFormScsSalesPatternInt::ChooseOrg);
    EdMol = addRow(5, choosers.MolLabel, "EdMol", &TFormScsSalesPatternInt::ChooseMol);
    if (choosers.ByReport)
        AddByReportField();
    m_rows->setColumnStretch(1, 1);
    SettingsLayout->addWidget(box);
    // the rows keep their height; what descendants add goes between them and this end
    SettingsLayout->addStretch(0);
    connect(EdDatBeg, &QLineEdit::textChanged, this, changed);
    connect(EdDatEnd, &QLineEdit::textChanged, this, changed);
}

// Takes effect at the next click, because ChooseReport reads the number from m_choosers each time.
// The label on the page is changed at once.
void TFormScsSalesPatternInt::SetReportChooser(int reportNum, const QString &label)
{
    m_choosers.ReportNum = reportNum;
    m_choosers.ReportLabel = label;
    if (auto *caption = findChild<QLabel *>(QStringLiteral("EdReportLabel")))
        caption->setText(label);
}

void TFormScsSalesPatternInt::SetReestrChooser(int reestrNum, const QString &label)
{
    m_choosers.ReestrNum = reestrNum;
    m_choosers.ReestrLabel = label;
    if (auto *caption = findChild<QLabel *>(QStringLiteral("EdReestrLabel")))
        caption->setText(label);
}

// Adds the row under the six common ones. A second call leaves the existing field alone, so both
// BuildSalesSettings and a descendant's constructor may ask for it.
void TFormScsSalesPatternInt::AddByReportField()
{
    m_choosers.ByReport = true;
    if (EdByReport)
        return;
    QWidget *box = m_rows->parentWidget();
    auto *caption = new QLabel(QStringLiteral("По отчетам"), box);
    caption->setObjectName(QStringLiteral("EdByReportLabel"));
    m_rows->addWidget(caption, 6, 0);
    EdByReport = new TScsChooseEdit(box);
    EdByReport->setObjectName(QStringLiteral("EdByReport"));
    EdByReport->setReadOnly(true);
    m_rows->addWidget(EdByReport, 6, 1);
    // The edit's text is not watched for changes here; ChooseByReport raises NeedsRefresh itself.
    connect(EdByReport->ChooseAction, &QAction::triggered, this, &TFormScsSalesPatternInt::ChooseByReport);
}

bool TFormScsSalesPatternInt::HasPeriod() const
{
    return true;
}

TDateTime TFormScsSalesPatternInt::GetDateBegin() const
{
    return EdDatBeg->Date();
}

TDateTime TFormScsSalesPatternInt::GetDateEnd() const
{
    return EdDatEnd->Date();
}

void TFormScsSalesPatternInt::ChooseReport()
{
    // the cashier reports by the node of "По отчетам" (mode 4), else all of them (mode 3)
    int mode = 1;
    QVariant param;
    // Only book 11004 knows the narrowing by node: with a node chosen, its id goes along as the
    // parameter in mode 4, and without one mode 3 goes without a parameter. Other books are opened
    // in mode 1.
    if (m_choosers.ReportNum == 11004) {
        mode = ByReportID ? 4 : 3;
        if (ByReportID)
            param = IDToStr(ByReportID);
    }
    // The present id goes in, so the chooser opens on it, and the same variable brings the answer
    // back. A cancelled chooser leaves all fields untouched.
    QVariant value = IDToStr(ScsReportId);
    if (!SelectFromNsi(QStringLiteral("id;kodAvia;datbegin;datend;orgname"), value, m_choosers.ReportNum, QString(),
            QString(), nullptr, false, QString(), false, false, param, mode))
        return;
    // The indexes below follow the order of the field list in the call: 0 id, 1 airline code, 2
    // and 3 the period, 4 organisation name. A field added to the list belongs at its end.
    const QVariantList fields = chosenFields(value);
    ScsReportId = VariantToObjectID(field(fields, 0));
    const QString kodAvia = field(fields, 1).toString();
    EdReport->setText(QStringLiteral("Авиакомпания - ") + kodAvia + QStringLiteral("; период с ")
        + dateTimeText(GetSession(), field(fields, 2)) + QStringLiteral(" по ")
        + dateTimeText(GetSession(), field(fields, 3)));
    EdDatBeg->SetDate(dayOf(field(fields, 2)));
    EdDatEnd->SetDate(dayOf(field(fields, 3)));
    EdKodAvia->setText(kodAvia);
    EdOrg->setText(field(fields, 4).toString());
    // Fields filled from a report are coloured as information; an answer without an id gives them
    // their normal colour again.
    const bool info = !ScsReportId.isNull();
    // The period boxes are not TScsChooseEdit and have no SetInfoColour, so their palettes are set
    // by hand in the same way.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(EdDatBeg), static_cast<QLineEdit *>(EdDatEnd)}) {
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base, info ? GridInfoColor() : QApplication::palette().color(QPalette::Base));
        edit->setPalette(pal);
    }
    EdKodAvia->SetInfoColour(info);
    EdOrg->SetInfoColour(info);
    NeedsRefresh = true;
}

void TFormScsSalesPatternInt::ChooseReestr()
{
    QVariant value = IDToStr(ReestrID);
    if (!SelectFromNsi(QStringLiteral("id;kod"), value, m_choosers.ReestrNum))
        return;
    const QVariantList fields = chosenFields(value);
    const TObjectID id = VariantToObjectID(field(fields, 0));
    // Fifteen significant digits keep long numbers whole: 1234567 stays "1234567", where the
    // default of six would give "1.23457e+06". The text is set before the id, so the handler on
    // textChanged can't clear the id just chosen.
    EdReestr->setText(QString::number(field(fields, 1).toDouble(), 'g', 15));
    ReestrID = id;
    NeedsRefresh = true;
}

void TFormScsSalesPatternInt::ChooseKodAvia()
{
    // With a report chosen, the airline is the report's own, and the button does nothing.
    if (ScsReportId)
        return;
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("id"), value, 6001, QStringLiteral("Авиакомпании"), QString(), nullptr, false,
            QString(), false, false, QVariant(), 6))
        return;
    // The chooser gives an organisation, but the reports work with its digital code, so the
    // organisation is loaded to read that parameter. The refresh follows from the changed text.
    TpdOrg org(GetSession());
    org.Load(VariantToObjectID(field(chosenFields(value), 0)));
    EdKodAvia->setText(org.GetParamValue(QStringLiteral("KodDigital")));
}

void TFormScsSalesPatternInt::ChooseOrg()
{
    // The same block as for the airline: a chosen report brings its organisation with it.
    if (ScsReportId)
        return;
    QVariant value = IDToStr(OrgID);
    if (!SelectFromNsi(QStringLiteral("id;name"), value, 6001))
        return;
    const QVariantList fields = chosenFields(value);
    OrgID = VariantToObjectID(field(fields, 0));
    EdOrg->setText(field(fields, 1).toString());
    // Set here as well as by the text's handler: two organisations may share a name, and then the
    // id changes while textChanged stays silent.
    NeedsRefresh = true;
}

// Unlike the airline and the organisation, this can be chosen together with a report, as a further
// narrowing.
void TFormScsSalesPatternInt::ChooseMol()
{
    QVariant value = IDToStr(MolID);
    if (!SelectFromNsi(QStringLiteral("id;name"), value, 6003))
        return;
    const QVariantList fields = chosenFields(value);
    MolID = VariantToObjectID(field(fields, 0));
    EdMol->setText(field(fields, 1).toString());
    NeedsRefresh = true;
}

// Chooses the tree node that narrows the cashier reports. It takes effect in ChooseReport, which
// passes the id on; a report chosen earlier is not touched.
void TFormScsSalesPatternInt::ChooseByReport()
{
    QVariant value = IDToStr(ByReportID);
    if (!SelectFromNsi(QStringLiteral("id;Name"), value, 1002, QString(), QString(), nullptr, false, QString(), false,
            false, 11004, 2))
        return;
    const QVariantList fields = chosenFields(value);
    ByReportID = VariantToObjectID(field(fields, 0));
    EdByReport->setText(field(fields, 1).toString());
    NeedsRefresh = true;
}

// The part of the variables common to both families. Texts and ids go side by side because these
// fields can also be typed in: a typed text has no id of its own, and the script gets both to work
// with.
void TFormScsSalesPatternInt::AddSalesVariables()
{
    TReportPattern *pattern = Pattern();
    pattern->AddVariable(QStringLiteral("Filter"), TypeString, QString());
    pattern->AddVariable(QStringLiteral("Reestr"), TypeString, EdReestr->text().trimmed());
    pattern->AddVariable(QStringLiteral("KodAvia"), TypeString, EdKodAvia->text().trimmed());
    pattern->AddVariable(QStringLiteral("Org"), TypeString, EdOrg->text().trimmed());
    pattern->AddVariable(QStringLiteral("OrgID"), TypeString, idText(OrgID));
    pattern->AddVariable(QStringLiteral("MolID"), TypeString, idText(MolID));
    pattern->AddVariable(QStringLiteral("ReestrID"), TypeString, idText(ReestrID));
    pattern->AddVariable(QStringLiteral("ScsReportId"), TypeString, idText(ScsReportId));
}

// The set used by the total family, which its descendants extend by calling this first. The
// register family has its own version and shares only AddSalesVariables.
void TFormScsSalesPatternInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    addDate(pattern, QStringLiteral("DatBeg"), GetDateBegin());
    addDate(pattern, QStringLiteral("DatEnd"), GetDateEnd());
    pattern->AddVariable(QStringLiteral("Mol"), TypeString, EdMol->text().trimmed());
    AddSalesVariables();
}

// --- the total family ----------------------------------------------------------------------------

TFormScsReportTotalInt::TFormScsReportTotalInt(QWidget *owner, const QString &keySuffix)
    : TFormScsSalesPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Итоговый отчет"));
    TChoosers choosers;
    choosers.ReportLabel = QStringLiteral("Отчёт для авиакомпании");
    choosers.ReestrLabel = QStringLiteral("Реестр");
    choosers.MolLabel = QStringLiteral("МОЛ (Кассир)");
    BuildSalesSettings(choosers);
}

bool TFormScsReportTotalInt::PageControlChanging(bool byUser)
{
    // Leaving the settings page counts as a change even when no field was touched, so the report
    // is built anew each time. It is set before the base method runs, which can then already see
    // it.
    if (ActivePage() == PageSettings)
        NeedsRefresh = true;
    return TFormScsSalesPatternInt::PageControlChanging(byUser);
}

void TFormScsReportTotalInt::SetReportVariables()
{
    TFormScsSalesPatternInt::SetReportVariables();
    TRVariables &variables = Engine()->variables();
    const TDateTime begin = GetDateBegin();
    const TDateTime end = GetDateEnd();
    // The same period for the report's layout, as dates. Here a negative date becomes an empty
    // value, whereas the scripts get 0.0 for it.
    variables.set(QStringLiteral("PARAM_DatBeg"), begin.value < 0 ? QVariant() : QVariant(begin.toDate()));
    variables.set(QStringLiteral("PARAM_DatEnd"), end.value < 0 ? QVariant() : QVariant(end.toDate()));
}

TFormScsReportFinInt::TFormScsReportFinInt(QWidget *owner, const QString &keySuffix)
    : TFormScsReportTotalInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Финансовый отчет"));
    CbNotEqual = new QCheckBox(QStringLiteral("Только строки с неравными суммами"), SettingsPage());
    CbNotEqual->setObjectName(QStringLiteral("CbNotEqual"));
    // Position 1 is directly under the box of common fields and above the closing stretch.
    SettingsLayout->insertWidget(1, CbNotEqual);
    connect(CbNotEqual, &QCheckBox::toggled, this, [this] { NeedsRefresh = true; });
}

void TFormScsReportFinInt::AddScriptVariables()
{
    TFormScsReportTotalInt::AddScriptVariables();
    Pattern()->AddVariable(QStringLiteral("ShowEqualSums"), TypeBoolean, CbNotEqual->isChecked());
}

TFormScsReportFinKassirInt::TFormScsReportFinKassirInt(QWidget *owner, const QString &keySuffix)
    : TFormScsReportFinInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Финансовый отчет кассира"));
    // The base constructors have already built the page for airline reports; from here on the
    // chooser opens the cashier reports, and this number also switches ChooseReport to its modes 3
    // and 4.
    SetReportChooser(11004, QStringLiteral("Отчет кассира"));
    AddByReportField();
    // Puts the chosen node among the form's stored properties; the two methods below turn it into
    // a plain number and back.
    StoredProperties() << QStringLiteral("ByReportID");
}

qlonglong TFormScsReportFinKassirInt::StoredByReportID() const
{
    // The raw value counts in ten-thousandths, so a raw 10250000 is stored as 1025; the integer
    // division drops any fraction.
    return ByReportID.raw / 10000;
}

void TFormScsReportFinKassirInt::SetStoredByReportID(qlonglong id)
{
    // Only the number is stored, so the node's name is read from the base again. An empty id skips
    // the query and clears the field.
    ByReportID = TObjectID::fromInt(id);
    QString name;
    if (ByReportID) {
        TpdTree node(GetSession());
        node.Load(ByReportID);
        name = node.Name();
    }
    EdByReport->setText(name);
}

TFormScsReportSummaryInt::TFormScsReportSummaryInt(QWidget *owner, const QString &keySuffix)
    : TFormScsReportTotalInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Сводный отчет"));
    CbGroupByReestr = new QCheckBox(QStringLiteral("Группировка по реестру"), SettingsPage());
    CbGroupByReestr->setObjectName(QStringLiteral("CbGroupByReestr"));
    // Placed like the check box of the financial report: under the common fields, before the
    // stretch.
    SettingsLayout->insertWidget(1, CbGroupByReestr);
    connect(CbGroupByReestr, &QCheckBox::toggled, this, [this] { NeedsRefresh = true; });
}

void TFormScsReportSummaryInt::AddScriptVariables()
{
    TFormScsReportTotalInt::AddScriptVariables();
    Pattern()->AddVariable(QStringLiteral("GroupByReestr"), TypeBoolean, CbGroupByReestr->isChecked());
}

TFormScsReportSummaryProvInt::TFormScsReportSummaryProvInt(QWidget *owner, const QString &keySuffix)
    : TFormScsReportSummaryInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Сводный отчет  проверяющего"));
    // Replaces both books and labels set by the total report; the rest of the page and the
    // variables are inherited unchanged.
    SetReportChooser(10110, QStringLiteral("Отчет для авиакомпании"));
    SetReestrChooser(10111, QStringLiteral("Реестр"));
}

// --- the register family -------------------------------------------------------------------------

TFormReportScsReestrAudInt::TFormReportScsReestrAudInt(QWidget *owner, const QString &keySuffix)
    : TFormScsSalesPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Реестр билетов"));
    // In this family an emptied register field means no register, so its id has to go with the
    // text.
    ResetReestr = true;
    TChoosers choosers;
    choosers.ReportLabel = QStringLiteral("Отчет для авиакомпании");
    choosers.ReestrLabel = QStringLiteral("По реестру");
    choosers.MolLabel = QStringLiteral("МОЛ(Кассир)");
    BuildSalesSettings(choosers);
    const auto changed = [this] { NeedsRefresh = true; };
    auto *frames = new QHBoxLayout;
    FrameTypeOperation = CreateScsTypeOperationFilter(SettingsPage());
    FrameTypeBso = new TFrameBsoType(SettingsPage());
    FrameTypeBso->setObjectName(QStringLiteral("FrameTypeBso"));
    for (TFrameBaseFilter *frame : {FrameTypeOperation, static_cast<TFrameBaseFilter *>(FrameTypeBso)}) {
        WatchFrameChanges(frame, changed);
        frames->addWidget(frame);
    }
    // The frames go in at 1 with a stretch factor of 1 and take the spare height, since the
    // closing stretch has 0. The page then runs: common fields, frames, check box, stretch.
    SettingsLayout->insertLayout(1, frames, 1);
    CbNotEqual = new QCheckBox(QStringLiteral("Только строки с неравными суммами"), SettingsPage());
    CbNotEqual->setObjectName(QStringLiteral("CbNotEqual"));
    SettingsLayout->insertWidget(2, CbNotEqual);
    connect(CbNotEqual, &QCheckBox::toggled, this, changed);
}

// Writes the whole set itself instead of calling the base version. A variable added to
// TFormScsSalesPatternInt::AddScriptVariables does not reach these forms; one meant for both
// families belongs in AddSalesVariables.
void TFormReportScsReestrAudInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    addDate(pattern, QStringLiteral("DatBeg"), GetDateBegin());
    addDate(pattern, QStringLiteral("DatEnd"), GetDateEnd());
    pattern->AddVariable(QStringLiteral("TypeOperation"), TypeString, FrameTypeOperation->IDListText());
    pattern->AddVariable(QStringLiteral("Mol"), TypeString, EdMol->text().trimmed());
    AddSalesVariables();
    pattern->AddVariable(QStringLiteral("ShowEqualSums"), TypeBoolean, CbNotEqual->isChecked());
    pattern->AddVariable(QStringLiteral("TypeBso"), TypeString, FrameTypeBso->IDListText());
}

TFormReportScsReestrKassirInt::TFormReportScsReestrKassirInt(QWidget *owner, const QString &keySuffix)
    : TFormReportScsReestrAudInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Реестр билетов кассира"));
    // Book 11004 turns on the narrowing by node in ChooseReport, and the row added below supplies
    // that node.
    SetReportChooser(11004, QStringLiteral("Отчет кассира"));
    SetReestrChooser(10111, QStringLiteral("По реестру"));
    AddByReportField();
}

TFormReportScsReestrProvInt::TFormReportScsReestrProvInt(QWidget *owner, const QString &keySuffix)
    : TFormReportScsReestrAudInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчет проверяющего"));
    // Both choosers are pointed at other books, while the filter frames and variables stay those
    // of the register report.
    SetReportChooser(10110, QStringLiteral("Отчет для авиакомпании"));
    SetReestrChooser(10111, QStringLiteral("По реестру"));
}

TFormReportScsTKPInt::TFormReportScsTKPInt(QWidget *owner, const QString &keySuffix)
    : TFormReportScsReestrAudInt(owner, keySuffix)
{
    // Only the title differs from the register report; the separate class gives the form its own
    // name in the registry.
    setWindowTitle(QStringLiteral("Отчет ТКП"));
}

// --- registration --------------------------------------------------------------------------------

namespace {

// A form class and its caption. The meta-object is static, so the pointer stays valid for the
// whole run; the caption is UTF-8 and is converted when it is registered.
struct TPatternEntry
{
    const QMetaObject *cls;
    const char *caption;
};

// Both registration functions run over this table, so a new form needs one line here and no other
// change in them.
const TPatternEntry PatternForms[] = {
    {&TFormRepScsTolvaneInt::staticMetaObject, "Отчет по рейсам"},
    {&TFormScsReportTotalInt::staticMetaObject, "Итоговый отчет"},
    {&TFormScsReportFinInt::staticMetaObject, "Финансовый отчет"},
    {&TFormScsReportFinKassirInt::staticMetaObject, "Финансовый отчет кассира"},
    {&TFormScsReportSummaryInt::staticMetaObject, "Сводный отчет"},
    {&TFormScsReportSummaryProvInt::staticMetaObject, "Сводный отчет  проверяющего"},
    {&TFormReportScsReestrAudInt::staticMetaObject, "Реестр билетов"},
    {&TFormReportScsReestrKassirInt::staticMetaObject, "Реестр билетов кассира"},
    {&TFormReportScsReestrProvInt::staticMetaObject, "Отчет проверяющего"},
    {&TFormReportScsTKPInt::staticMetaObject, "Отчет ТКП"},
};

} // namespace

// A class name already in the registry is left as it is, which makes a repeated call harmless.
void RegisterScsPatternReports()
{
    for (const TPatternEntry &entry : PatternForms)
        if (!LookupFormClass(QLatin1String(entry.cls->className())))
            RegisterFormClass(entry.cls, QString::fromUtf8(entry.caption));
}

void UnregisterScsPatternReports()
{
    for (const TPatternEntry &entry : PatternForms)
        UnregisterFormClass(entry.cls);
}

// The old-model blank reports of a period and the pack tree of a number.
#include "bso_move_report_forms.h"

#include "bso_nsi_forms.h"
#include "bso_report_support.h"

#include <blanks/bso_doc.h>
#include <blanks/bso_obj.h>
#include <blanks/bso_results.h>
#include <blanks/bso_type.h>

#include <reports/windows/report_template_page.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>
#include <refbooks/windows/sprstd_org_frames.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <forms/params/filter_frames.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Shown by BsoCheckReportPeriod for a date that does not pass its test, and by the monthly
// write-off act for a bad report date or a month not chosen.
const QString WrongDate = QStringLiteral("Неверная дата!");
const QString ReversedPeriod = QStringLiteral("Начальная дата больше конечной!");
// Serves twice in the pack tree: as the owner text of a pack with neither person nor organisation,
// and as the value fillNode compares that text with to set WrittenOffRole. Display and test stay
// in step because both use this constant.
const QString WrittenOff = QStringLiteral("Списаны");

// Day and month are padded to two digits: 5 March 2024 gives 05.03.2024. Titles, template
// variables and tree columns get their dates through here, so a change of the format shows in all
// three.
QString dateText(TDateTime date)
{
    return date.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// "Период" with "С" and "по" on the page's layout.
void addPeriodBox(QWidget *page, QBoxLayout *layout, TReportDateEdit *&begin, TReportDateEdit *&end,
                  const QString &from = QStringLiteral("С"))
{
    auto *box = new QGroupBox(QStringLiteral("Период"), page);
    box->setObjectName(QStringLiteral("gbPeriod"));
    auto *row = new QHBoxLayout(box);
    // Both edits are handed back through the reference parameters, so the caller's members are
    // unset until this helper has run. Signals on them can be connected only after the call.
    begin = new TReportDateEdit(box);
    begin->setObjectName(QStringLiteral("DateBegin"));
    end = new TReportDateEdit(box);
    end->setObjectName(QStringLiteral("DateEnd"));
    row->addWidget(new QLabel(from, box));
    row->addWidget(begin);
    row->addWidget(new QLabel(QStringLiteral("по"), box));
    row->addWidget(end);
    row->addStretch();
    layout->addWidget(box);
}

// The twelve month names, none chosen, and the year 1000 to 9999 at the work date's.
void addMonthYear(QWidget *page, QBoxLayout *layout, QComboBox *&month, QSpinBox *&year, QGridLayout *into = nullptr)
{
    month = new QComboBox(page);
    month->setObjectName(QStringLiteral("cbMonth"));
    // The first entry of MonthNames is skipped, which makes combo index 0 January. monthPeriod
    // adds 1 to the index and ADateExit takes 1 from the month number, so both depend on this
    // shift.
    month->addItems(MonthNames().mid(1));
    // Index -1 stands for "no month chosen". The two monthly forms test for a negative index
    // before they build a period from it.
    month->setCurrentIndex(-1);
    year = new QSpinBox(page);
    year->setObjectName(QStringLiteral("seYear"));
    year->setRange(1000, 9999);
    year->setValue(QDate::currentDate().year());
    // With a grid given, the fields go into its row 1 and the layout argument is not touched; row
    // 0 stays free for the caller, which puts the report date there. Without a grid they form a
    // row of their own in the layout.
    if (into) {
        into->addWidget(new QLabel(QStringLiteral("Месяц"), page), 1, 0);
        into->addWidget(month, 1, 1);
        into->addWidget(new QLabel(QStringLiteral("Год"), page), 1, 2);
        into->addWidget(year, 1, 3);
        return;
    }
    auto *row = new QHBoxLayout;
    row->addWidget(month);
    row->addWidget(year);
    row->addStretch();
    layout->addLayout(row);
}

// The first and last day of the month (index 0 to 11) of the year.
std::pair<TDateTime, TDateTime> monthPeriod(int monthIndex, int year)
{
    // The last day is reached by adding the length of the month less one. Index 1 with year 2024
    // gives 1 February, a length of 29 days, and so 29 February. The index must lie in 0 to 11,
    // hence the callers' check for -1.
    const QDate first(year, monthIndex + 1, 1);
    return {TDateTime::fromDate(first), TDateTime::fromDate(first.addDays(first.daysInMonth() - 1))};
}

// Reads the ids from the frame's list, not from its tree. A frame without a list gives the same
// empty result as one with nothing chosen.
QList<TObjectID> chosenIds(TFrameBaseFilter *frame)
{
    QList<TObjectID> ids;
    if (TPDList *list = frame->List())
        for (int i = 0; i < list->Count(); ++i)
            ids << list->Item(i)->GetID();
    return ids;
}

// A frame's list and tree emptied.
void emptyFrame(TFrameBaseFilter *frame)
{
    // List and tree are emptied together: the list is what the reports read, the tree is what the
    // user sees, and clearing one alone would leave them in disagreement. Callers set NeedsRefresh
    // themselves.
    if (TPDList *list = frame->List())
        list->Clear();
    frame->Tree()->clear();
}

// Creates a filter frame of the wanted type with its object name and change callback in one step.
// The callbacks passed in this file set NeedsRefresh, so a changed choice leads to a rebuild.
template<typename Frame>
Frame *newFrame(QWidget *page, const char *name, const std::function<void()> &changed)
{
    auto *frame = new Frame(page);
    frame->setObjectName(QLatin1String(name));
    WatchFrameChanges(frame, changed);
    return frame;
}

// Template variables match whatever their letter case, so "datfrom" and "DatFrom" are the same
// variable. The title macros in the GetMacroValue methods are compared exactly instead.
bool named(const QString &name, const char *variable)
{
    return name.compare(QLatin1String(variable), Qt::CaseInsensitive) == 0;
}

// The lead goes away together with the names, so an empty selection leaves no dangling caption.
// Lead "орг.- " with names A and B gives "орг.- A, B"; with no names the result is an empty
// string.
QString joined(const QString &lead, const QStringList &names)
{
    return names.isEmpty() ? QString() : lead + names.join(QStringLiteral(", "));
}

// The period edits and the remembered period, stored under the form's key.
void storePeriod(TFormBase *form, TReportDateEdit *begin, TReportDateEdit *end)
{
    // The edits' text is stored, not a date value, and restorePeriod puts the same text back.
    // TFormBsoRepMove calls this after the period check has passed, so a refused period does not
    // replace the remembered one.
    form->SetStoredValue(QStringLiteral("Config/DateBegin"), begin->text());
    form->SetStoredValue(QStringLiteral("Config/DateEnd"), end->text());
}

void restorePeriod(TFormBase *form, TReportDateEdit *begin, TReportDateEdit *end)
{
    const QString from = form->StoredValue(QStringLiteral("Config/DateBegin")).toString();
    const QString to = form->StoredValue(QStringLiteral("Config/DateEnd")).toString();
    // Each bound is restored by itself; where nothing is stored yet, the edit keeps the date it
    // already shows.
    if (!from.isEmpty())
        begin->setText(from);
    if (!to.isEmpty())
        end->setText(to);
}

// The shared period variables of the movement reports.
bool periodValue(const QString &name, TDateTime begin, TDateTime end, QVariant &value)
{
    // A false result leaves the value untouched and tells the caller to go on with its own
    // variables or the base class.
    if (named(name, "DatFrom")) {
        value = dateText(begin);
        return true;
    }
    if (named(name, "DatTo")) {
        value = dateText(end);
        return true;
    }
    return false;
}

} // namespace

// Checks the period and remembers it. On a refusal the message is shown, the focus goes to the
// begin edit even if the end date is the bad one, and the remembered dates stay as they were.
bool BsoCheckReportPeriod(TReportDateEdit *begin, TReportDateEdit *end, TDateTime &lastBegin, TDateTime &lastEnd,
                          bool &changed, bool afterDayZero)
{
    const TDateTime from = begin->Date();
    const TDateTime to = end->Date();
    // Day number 0 passes by default and is refused with afterDayZero, which the write-off act by
    // persons or agents asks for. Negative values are refused in both cases.
    const auto valid = [afterDayZero](TDateTime d) { return afterDayZero ? d.value > 0 : d.value >= 0; };
    if (!valid(from) || !valid(to)) {
        begin->setFocus();
        ShowMessage(WrongDate);
        return false;
    }
    // Equal dates pass, so a period of one day is allowed.
    if (from > to) {
        begin->setFocus();
        ShowMessage(ReversedPeriod);
        return false;
    }
    // The flag is only raised here and never lowered. The callers pass NeedsRefresh, which another
    // setting may already have raised, and an unchanged period must not cancel that request.
    if (from != lastBegin || to != lastEnd) {
        lastBegin = from;
        lastEnd = to;
        changed = true;
    }
    return true;
}

// --- the person edit ---------------------------------------------------------------------------------

TBsoMolEdit::TBsoMolEdit(QWidget *parent) : QLineEdit(parent)
{
    // Typing is blocked so that the text comes from SetMol alone and keeps agreeing with the
    // stored id. Setting the text from code still works on a read-only edit.
    setReadOnly(true);
    setPlaceholderText(QStringLiteral("..."));
}

// Stores the id and shows the person's name, loading the object just for that and freeing it at
// the end of the block. A null id empties the edit. The callback runs on each call, even when the
// same person is set again.
void TBsoMolEdit::SetMol(TObjectID id)
{
    m_molId = id;
    if (id.isNull()) {
        clear();
    } else {
        std::unique_ptr<TpdMol> mol(
            static_cast<TpdMol *>(TPDObject::CreateById(&TpdMol::staticMetaObject, MainSession(), id)));
        setText(mol->GetName());
    }
    if (OnChanged)
        OnChanged();
}

void TBsoMolEdit::Choose()
{
    // The node is looked up first so that the user learns by a message that the directory is
    // absent, before the selection is tried.
    if (!FindTreeNodeByNum(6003, QString())) {
        ShowMessage(QStringLiteral("Не могу найти справочник МОЛов - 6003"));
        return;
    }
    // The variable works in both directions: it carries the current person's id into the
    // selection, or an empty value if there is none, and the answer comes back in it.
    QVariant value = m_molId.isNull() ? QVariant() : QVariant(IDToStr(m_molId));
    // A selection that returns false ends here and leaves the current person and the report state
    // as they are.
    if (!SelectFromNsi(QStringLiteral("Name;ID"), value, 6003))
        return;
    const QVariantList chosen = value.toList();
    // Two fields were asked for, "Name;ID", so the id is the second element of the list. If the
    // answer is not a list of at least two, the value itself is read as the id.
    const TObjectID id = StrToID((chosen.size() > 1 ? chosen.at(1) : value).toString());
    // A null id is ignored here, so the chooser cannot empty the edit; emptying goes through the
    // Delete key.
    if (!id.isNull())
        SetMol(id);
}

// Delete empties the person where ClearOnDelete permits it; otherwise it goes on to the line edit,
// which is read-only and keeps its text. Enter and F2 open the chooser and are not passed on.
void TBsoMolEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && ClearOnDelete) {
        SetMol(TObjectID());
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_F2) {
        RunGuarded([this] { Choose(); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The base handler is not called, so a double click opens the chooser instead of selecting a word.
void TBsoMolEdit::mouseDoubleClickEvent(QMouseEvent *)
{
    RunGuarded([this] { Choose(); });
}

// --- the movement list -----------------------------------------------------------------------------------

TFormBsoRepMove::TFormBsoRepMove(QWidget *owner, const QString &keySuffix) : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Ведомость движения БСО"));
    resize(960, 640);
    auto *layout = new QVBoxLayout(SettingsPage());
    addPeriodBox(SettingsPage(), layout, DateBegin, DateEnd);
    rgFilter = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Фильтр"), "rgFilter",
                         {QStringLiteral("Организация"), QStringLiteral("Подразделение"), QStringLiteral("МОЛ")});
    auto *boxes = new QHBoxLayout;
    lbOrg = new TBsoSelectionList(TBsoSelectionList::Orgs, QStringLiteral("Организации"), SettingsPage());
    lbOrg->setObjectName(QStringLiteral("gbOrg"));
    // The frame and the two lists report changes in the same way, by raising NeedsRefresh; none of
    // them rebuilds the report itself.
    FramePdr = newFrame<TFramePdrFilter>(SettingsPage(), "FramePdr", [this] { NeedsRefresh = true; });
    lbMol = new TBsoSelectionList(TBsoSelectionList::Mols, QStringLiteral("МОЛы (Кассиры)"), SettingsPage());
    lbMol->setObjectName(QStringLiteral("gbMol"));
    boxes->addWidget(lbOrg);
    boxes->addWidget(FramePdr);
    boxes->addWidget(lbMol);
    layout->addLayout(boxes, 1);
    cbDetail = new QCheckBox(QStringLiteral("Детализация по МОЛам"), SettingsPage());
    cbDetail->setObjectName(QStringLiteral("cbDetail"));
    cbDetail->setChecked(true);
    layout->addWidget(cbDetail);
    lbOrg->OnChanged = [this] { NeedsRefresh = true; };
    lbMol->OnChanged = [this] { NeedsRefresh = true; };
    connect(cbDetail, &QCheckBox::toggled, this, [this] { NeedsRefresh = true; });
    // idClicked comes from the user's clicks and not from a button checked in code. That is why
    // the constructor and FormShow call RgFilterClick directly.
    connect(rgFilter, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { RgFilterClick(); }); });
    // The names on the left are dataset fields. The three that begin with "DocCreate." are added
    // to the dataset in BuildData, so a column added here from the creating document needs its
    // field there too.
    BsoAddColumns(Grid(), -1,
                {{"DocTypeForRep", "Операция"}, {"DocNameForRep", "Дата и номер документа"},
                 {"OrgName", "Организация"}, {"PdrName", "Подразделение"}, {"MolName", "МОЛ"},
                 {"BSOTypeCodeSim", "Типы бланков"}, {"StartNum", "Начальный номер"}, {"EndNum", "Конечный номер"},
                 {"PCount", "Кол-во"}, {"KodAvia", "Код А/К"}, {"DocCreate.FlowProcessName", "Название процесса"},
                 {"DocCreate.DatReg", "Дата регистрации"}, {"DocCreate.NumReg", "Номер регистрации"},
                 {"PSumNde", "Сумма по бланкам"}, {"PCostNde", "Стоимость бланка"}});
    SetTitleTemplate(QStringLiteral("Ведомость движения БСО с [ДатаС] по [ДатаПо] [Тип]"));
    RgFilterClick();
    NeedsRefresh = true;
}

void TFormBsoRepMove::FormShow()
{
    restorePeriod(this, DateBegin, DateEnd);
    // Without a stored value the mode is 1, detail by persons, which agrees with the box being
    // checked in the constructor. The value is the one CheckParams stored from MovementMode.
    const int mode = StoredValue(QStringLiteral("Config/Mode"), 1).toInt();
    cbDetail->setChecked(mode == 1);
    TFormBaseReport::FormShow();
    // Runs again after the base handler, so that the enabled list agrees with the radio choice as
    // it stands at that point.
    RgFilterClick();
}

int TFormBsoRepMove::GetPageFlags() const
{
    return FlagGrid | FlagTemplate;
}

// The ids follow the order of the captions: 0 organisation, 1 unit, 2 person. Condition uses the
// same numbering, so a new filter kind has to be added in both. A list that gets disabled keeps
// its selection.
void TFormBsoRepMove::RgFilterClick()
{
    const int filter = rgFilter->checkedId();
    lbOrg->setEnabled(filter == 0);
    FramePdr->setEnabled(filter == 1);
    lbMol->setEnabled(filter == 2);
    NeedsRefresh = true;
}

bool TFormBsoRepMove::CheckParams()
{
    // The check comes before anything is stored, so a refused period leaves the remembered
    // settings unchanged. It also raises NeedsRefresh when the dates differ from the last accepted
    // ones.
    if (!BsoCheckReportPeriod(DateBegin, DateEnd, m_begin, m_end, NeedsRefresh))
        return false;
    storePeriod(this, DateBegin, DateEnd);
    SetStoredValue(QStringLiteral("Config/Mode"), MovementMode());
    // Mode 14 is kept because it marks a report on one person and one day, whose parameters come
    // in DocIds. Whatever else the mode holds becomes 13, the report by the settings page.
    if (ReportMode != 14)
        ReportMode = 13;
    BsoGroupOnly(Grid(), "DocTypeForRep");
    return true;
}

// The conditional operator binds weaker than ||, so this reads as (mode 14 or box checked) ? 1 :
// 0. The report of one person is therefore detailed whatever the box says.
int TFormBsoRepMove::MovementMode() const
{
    return ReportMode == 14 || cbDetail->isChecked() ? 1 : 0;
}

// Builds the filter as a fragment that starts with " and ", or an empty string when nothing is
// chosen, which means no restriction. Only the list of the checked kind is read. The alias "a."
// has to match the query that takes the condition in CreateMovement.
QString TFormBsoRepMove::Condition() const
{
    switch (rgFilter->checkedId()) {
    case 0:
        return lbOrg->Ids().isEmpty() ? QString() : QStringLiteral(" and ") + BsoIdsIn(QStringLiteral("a.org_id"), lbOrg->Ids());
    case 1: {
        // The text follows "in" directly, so it has to bring its own parentheses.
        const QString ids = FramePdr->IDListText();
        return ids.isEmpty() ? QString() : QStringLiteral(" and a.pdr_id in ") + ids;
    }
    case 2:
        return lbMol->Ids().isEmpty() ? QString() : QStringLiteral(" and ") + BsoIdsIn(QStringLiteral("a.mol_id"), lbMol->Ids());
    }
    // Reached when no radio button is checked, as checkedId is then -1: the report runs without a
    // filter.
    return QString();
}

void TFormBsoRepMove::BuildData()
{
    TFormBaseReport::BuildData();
    // The fields of the creating document are added once the base class has filled the dataset,
    // and only if they are absent. Looking for one of them is enough because the three are added
    // together.
    if (Dataset()->Active() && Dataset()->FieldIndex(QStringLiteral("DocCreate.NumReg")) < 0)
        Dataset()->ExtendDefaultFields(&TpdBSOObj::staticMetaObject,
                                       {QStringLiteral("DocCreate.FlowProcessName"), QStringLiteral("DocCreate.DatReg"),
                                        QStringLiteral("DocCreate.NumReg")});
    ReloadSheets(QString::number(ReportMode));
}

// Turns the mode into a condition and loads the movement. In mode 14 person and day come from
// DocIds and replace the period of the settings page; in mode 13 the page's filter applies; other
// modes leave the data list untouched.
void TFormBsoRepMove::BuildReportData()
{
    QString condition;
    if (ReportMode == 14) {
        // [person id, date]: that person's movement of that one day
        const QVariantList values = DocIds.toList();
        // Both values are needed. An incomplete pair stops the build with an error, so the report
        // does not silently run for another person or period.
        if (values.size() < 2)
            throw EFWError(QStringLiteral("Не заданы МОЛ и дата отчета"));
        const QVariant date = values.at(1);
        // The date may arrive as a TDateTime or as something that converts to a QDate; both are
        // brought to TDateTime.
        const TDateTime day = date.metaType() == QMetaType::fromType<TDateTime>()
            ? date.value<TDateTime>()
            : TDateTime::fromDate(date.toDate());
        // The whole part of the value is the day, the fraction the time: 45000.75 becomes 45000.
        // Begin and end are the same, so the period is that one day.
        m_begin = m_end = TDateTime(std::floor(day.value));
        // The edits follow the day taken from DocIds, so the settings page shows the period the
        // report really covers.
        DateBegin->SetDate(m_begin);
        DateEnd->SetDate(m_end);
        condition = QStringLiteral(" and a.mol_id in (") + IDToStr(StrToID(values.at(0).toString()))
            + QStringLiteral(")");
    } else if (ReportMode == 13) {
        condition = Condition();
    } else {
        return;
    }
    // The fragment loses its leading "and " here because CreateMovement gets a bare condition: "
    // and a.mol_id in (5)" becomes "a.mol_id in (5)". The 4 is the length of "and " with its
    // space, and the trimming before it is what lets startsWith match.
    QString where = condition.trimmed();
    if (where.startsWith(QLatin1String("and ")))
        where = where.mid(4);
    // Mind the argument order: the end date goes before the begin date, in this call and in the
    // order, card and write-off lists below.
    SetDataList(TpdBSOObjList::CreateMovement(GetSession(), where, MovementMode(), m_end, m_begin));
}

void TFormBsoRepMove::GetMacroValue(const QString &name, QString &value)
{
    // The dates come from the accepted period, not from the edits, so the title describes the data
    // that was built even if the user has typed something else since.
    if (name == QStringLiteral("ДатаС"))
        value = dateText(m_begin);
    else if (name == QStringLiteral("ДатаПо"))
        value = dateText(m_end);
    else if (name == QStringLiteral("Тип"))
        value = joined(QStringLiteral("орг.- "), lbOrg->Names()) + joined(QStringLiteral(" МОЛ - "), lbMol->Names());
    else
        TFormBaseReport::GetMacroValue(name, value);
}

bool TFormBsoRepMove::frReportGetValue(const QString &name, QVariant &value)
{
    if (periodValue(name, m_begin, m_end, value))
        return true;
    if (named(name, "Filtr")) {
        // The printed filter text is taken from the title macro, so the heading of the grid and
        // that of the template cannot drift apart.
        QString text;
        GetMacroValue(QStringLiteral("Тип"), text);
        value = text;
        return true;
    }
    return TFormBaseReport::frReportGetValue(name, value);
}

// --- the order registers -------------------------------------------------------------------------------

TFormBsoRepOrder::TFormBsoRepOrder(QWidget *owner, const QString &keySuffix) : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Реестр приходных (расходных) ордеров"));
    resize(960, 640);
    auto *layout = new QVBoxLayout(SettingsPage());
    addPeriodBox(SettingsPage(), layout, DateBegin, DateEnd);
    rgOrderType = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Тип ордера"), "rgOrderType",
                            {QStringLiteral("Реестр приходных ордеров"), QStringLiteral("Реестр расходных ордеров")});
    rgChoice = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Выбор"), "rgChoice",
                         {QStringLiteral("По внутренним подразделениям"), QStringLiteral("По внешним организациям")});
    auto *boxes = new QHBoxLayout;
    const auto changed = [this] { NeedsRefresh = true; };
    FrameOrg = newFrame<TFrameOrgFilter>(SettingsPage(), "FrameOrg", changed);
    FrameMol = newFrame<TFrameMolFilter>(SettingsPage(), "FrameMol", changed);
    boxes->addWidget(FrameOrg);
    boxes->addWidget(FrameMol);
    layout->addLayout(boxes, 1);
    // Order type and choice share one handler, so a click on the order type also goes through the
    // enabling of the frames and requests a rebuild.
    for (QButtonGroup *group : {rgOrderType, rgChoice})
        connect(group, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { RgClick(); }); });
    BsoAddColumns(Grid(), -1,
                {{"DocNameForRep", "Дата и номер документа"}, {"OrgName", "Организация"}, {"PdrName", "Подразделение"},
                 {"MolName", "МОЛ"}, {"BSOTypeCodeSim", "Типы бланков"}, {"PCount", "Кол-во"}, {"KodAvia", "Код А/К"},
                 {"StartNum", "Начальный номер"}, {"EndNum", "Конечный номер"}, {"DocCreate.DatReg", "Дата документа"},
                 {"DocCreate.NumReg", "Номер документа"}, {"PSumNde", "Сумма по бланкам"}, {"PCostNde", "Цена бланка"}});
    SetTitleTemplate(QStringLiteral("Реестр [Ордер] ордеров с [ДатаС] по [ДатаПо] ([Тип])"));
    RgClick();
}

void TFormBsoRepOrder::FormShow()
{
    TFormBaseReport::FormShow();
    RgClick();
}

int TFormBsoRepOrder::GetPageFlags() const
{
    return FlagGrid;
}

// Enables the frame that belongs to the choice and empties the other, so a selection made for the
// earlier choice does not come back unseen. BuildReportData reads the frame that is enabled for
// the mode.
void TFormBsoRepOrder::RgClick()
{
    const bool byOrg = rgChoice->checkedId() == 1;
    FrameOrg->setEnabled(!byOrg);
    FrameMol->setEnabled(byOrg);
    // The cast gives the conditional operator a common type: the frames are of two different
    // classes, and with one arm turned into the base pointer the other converts by itself.
    emptyFrame(byOrg ? static_cast<TFrameBaseFilter *>(FrameOrg) : FrameMol);
    NeedsRefresh = true;
}

bool TFormBsoRepOrder::CheckParams()
{
    if (!BsoCheckReportPeriod(DateBegin, DateEnd, m_begin, m_end, NeedsRefresh))
        return false;
    DataGrid *grid = Grid();
    const bool byOrg = rgChoice->checkedId() == 1;
    const bool issues = rgOrderType->checkedId() == 1;
    // The same grid serves both layouts from one build to the next, so each branch sets the
    // columns it shows as well as those it hides. Without that, a column hidden for one choice
    // would still be missing after switching to the other.
    if (byOrg) {
        BsoGroupOnly(grid, "OrgName");
        BsoShowColumn(grid, "PdrName", false);
        BsoShowColumn(grid, "MolName", false);
        BsoShowColumn(grid, "OrgName", true);
    } else {
        BsoShowColumn(grid, "OrgName", false);
        BsoGroupOnly(grid, "PdrName");
        BsoShowColumn(grid, "PdrName", true);
        BsoShowColumn(grid, "MolName", true);
    }
    // The base number gives the kind of counterparty and the added 1 the direction: 15 units,
    // receipts; 16 units, issues; 17 organisations, receipts; 18 organisations, issues.
    // BuildReportData switches on these four values, so formula and cases must change together.
    ReportMode = (byOrg ? 17 : 15) + (issues ? 1 : 0);
    return true;
}

void TFormBsoRepOrder::BuildReportData()
{
    TDMSession *session = GetSession();
    switch (ReportMode) {
    case 15:
        SetDataList(TpdBSOObjList::CreatePdrInOrders(session, chosenIds(FrameOrg), m_end, m_begin));
        break;
    case 16:
        SetDataList(TpdBSOObjList::CreatePdrOutOrders(session, chosenIds(FrameOrg), m_end, m_begin));
        break;
    case 17:
        SetDataList(TpdBSOObjList::CreateOrgInOrders(session, chosenIds(FrameMol), m_end, m_begin));
        break;
    case 18:
        SetDataList(TpdBSOObjList::CreateOrgOutOrders(session, chosenIds(FrameMol), m_end, m_begin));
        break;
    default:
        break;
    }
}

// Order type and choice are read from the radio groups at the time of the call. With issues,
// organisations and March 2024 the title reads "Реестр расходных ордеров с 01.03.2024 по
// 31.03.2024 (Организации)".
void TFormBsoRepOrder::GetMacroValue(const QString &name, QString &value)
{
    if (name == QStringLiteral("ДатаС"))
        value = dateText(m_begin);
    else if (name == QStringLiteral("ДатаПо"))
        value = dateText(m_end);
    else if (name == QStringLiteral("Ордер"))
        value = rgOrderType->checkedId() == 1 ? QStringLiteral("расходных") : QStringLiteral("приходных");
    else if (name == QStringLiteral("Тип"))
        value = rgChoice->checkedId() == 1 ? QStringLiteral("Организации") : QStringLiteral("Внутренние подразделения");
    else
        TFormBaseReport::GetMacroValue(name, value);
}

// --- the card and the book ---------------------------------------------------------------------------

TFormBsoRepCard::TFormBsoRepCard(QWidget *owner, const QString &keySuffix) : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Карточка-справка"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(SettingsPage());
    addPeriodBox(SettingsPage(), layout, DateBegin, DateEnd);
    auto *molBox = new QGroupBox(QStringLiteral("МОЛ"), SettingsPage());
    molBox->setObjectName(QStringLiteral("gbMolEdit"));
    auto *molRow = new QHBoxLayout(molBox);
    edpMol = new TBsoMolEdit(molBox);
    edpMol->setObjectName(QStringLiteral("edpMol"));
    // Delete may empty the person on the card; the book, which derives from this form, switches
    // that off again in its own constructor.
    edpMol->ClearOnDelete = true;
    edpMol->OnChanged = [this] { NeedsRefresh = true; };
    molRow->addWidget(edpMol);
    layout->addWidget(molBox);
    lbType = new TBsoSelectionList(TBsoSelectionList::Types, QStringLiteral("Типы бланков"), SettingsPage());
    lbType->setObjectName(QStringLiteral("gbType"));
    lbType->OnChanged = [this] { NeedsRefresh = true; };
    layout->addWidget(lbType, 1);
}

int TFormBsoRepCard::GetPageFlags() const
{
    return FlagTemplate;
}

bool TFormBsoRepCard::CheckParams()
{
    if (!BsoCheckReportPeriod(DateBegin, DateEnd, m_begin, m_end, NeedsRefresh))
        return false;
    // RequiresMol decides whether the report may run without a person. If it may, a null id goes
    // on to CreateCardMovement.
    if (RequiresMol() && edpMol->MolId().isNull()) {
        edpMol->setFocus();
        ShowMessage(QStringLiteral("Не выбран МОЛ!"));
        return false;
    }
    ReportMode = 1;
    const QStringList names = lbType->Names();
    // The text for the template is fixed here, when the parameters are accepted. No type chosen
    // prints as "Все."; otherwise the names are joined with commas.
    m_typeText = names.isEmpty() ? QStringLiteral("Все.") : names.join(QStringLiteral(", "));
    return true;
}

void TFormBsoRepCard::BuildReportData()
{
    if (ReportMode != 1)
        return;
    SetDataList(TpdBSOObjList::CreateCardMovement(GetSession(), lbType->Ids(), edpMol->MolId(), m_end, m_begin));
}

bool TFormBsoRepCard::frReportGetValue(const QString &name, QVariant &value)
{
    // The form's own variables come first, then the shared period ones, and the base class gets
    // the rest.
    if (named(name, "Type")) {
        value = m_typeText;
        return true;
    }
    if (named(name, "Mol")) {
        value = edpMol->MolName();
        return true;
    }
    if (periodValue(name, m_begin, m_end, value))
        return true;
    return TFormBaseReport::frReportGetValue(name, value);
}

TFormBsoRepBuck::TFormBsoRepBuck(QWidget *owner, const QString &keySuffix) : TFormBsoRepCard(owner, keySuffix)
{
    // The settings page and the loading of data are inherited from the card; what differs is the
    // title, the behaviour of the two selection controls and the extra template variables.
    setWindowTitle(QStringLiteral("Приходно-расходная книга по учёту бланков строгой отчётности"));
    // the book takes the focused type only away, and keeps its person on Delete
    edpMol->ClearOnDelete = false;
    lbType->RemoveFocusedOnly = true;
}

bool TFormBsoRepBuck::frReportGetValue(const QString &name, QVariant &value)
{
    if (named(name, "Period")) {
        // The explicit QString makes a plain string of the concatenation before it goes into the
        // QVariant, which matters where + yields a string builder object. The text has two lines:
        // the period, then the person in parentheses.
        value = QString(QStringLiteral("период с ") + dateText(m_begin) + QStringLiteral(" по ") + dateText(m_end)
                        + QStringLiteral("\r\n(МОЛ ") + edpMol->MolName() + QStringLiteral(")."));
        return true;
    }
    if (named(name, "Boss")) {
        // The person may be absent, in which case the variable prints as empty text. The object is
        // not freed here, and the same goes for the bookkeeper below.
        TpdMol *boss = GetBoss(GetSession());
        value = boss ? boss->GetName() : QString();
        return true;
    }
    if (named(name, "BookKeeper")) {
        TpdMol *keeper = GetBookKeeper(GetSession());
        value = keeper ? keeper->GetName() : QString();
        return true;
    }
    return TFormBsoRepCard::frReportGetValue(name, value);
}

// --- the write-off act of a month ------------------------------------------------------------------------

TFormBsoRepWOff::TFormBsoRepWOff(QWidget *owner, const QString &keySuffix) : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Акт на списание использованных БСО"));
    resize(800, 560);
    auto *layout = new QVBoxLayout(SettingsPage());
    auto *box = new QGroupBox(QStringLiteral("Выбор"), SettingsPage());
    box->setObjectName(QStringLiteral("gbChoice"));
    auto *grid = new QGridLayout(box);
    aDate = new TReportDateEdit(box);
    aDate->setObjectName(QStringLiteral("aDate"));
    grid->addWidget(new QLabel(QStringLiteral("Дата отчёта"), box), 0, 0);
    grid->addWidget(aDate, 0, 1);
    // The month and year go into row 1 of the box's grid, below the report date; the layout
    // argument has no effect in this call.
    addMonthYear(box, layout, cbMonth, seYear, grid);
    grid->setColumnStretch(4, 1);
    layout->addWidget(box);
    auto *filter = new QGroupBox(QStringLiteral("Фильтр"), SettingsPage());
    auto *filterLayout = new QVBoxLayout(filter);
    lbMol = new TBsoSelectionList(TBsoSelectionList::Mols, QStringLiteral("МОЛы"), filter);
    lbMol->setObjectName(QStringLiteral("gbMol"));
    lbMol->RemoveFocusedOnly = true;
    filterLayout->addWidget(lbMol);
    layout->addWidget(filter, 1);
    lbMol->OnChanged = [this] { NeedsRefresh = true; };
    // editingFinished fires on Enter or when the edit loses focus, so month and year follow the
    // date once it is complete and not at each keystroke.
    connect(aDate, &QLineEdit::editingFinished, this, [this] { ADateExit(); });
    connect(cbMonth, &QComboBox::currentIndexChanged, this, [this] { NeedsRefresh = true; });
    connect(seYear, &QSpinBox::valueChanged, this, [this] { NeedsRefresh = true; });
}

void TFormBsoRepWOff::FormShow()
{
    const QString date = StoredValue(QStringLiteral("Config/ReportDate")).toString();
    if (!date.isEmpty())
        aDate->setText(date);
    // The stored month is set after the date and wins over it, so a month the user chose apart
    // from the report date is kept. With nothing stored the index is -1, no month.
    cbMonth->setCurrentIndex(StoredValue(QStringLiteral("Config/Month"), -1).toInt());
    seYear->setValue(StoredValue(QStringLiteral("Config/Year"), seYear->value()).toInt());
    TFormBaseReport::FormShow();
}

int TFormBsoRepWOff::GetPageFlags() const
{
    return FlagTemplate;
}

// Month and year are taken from the report date: 17.05.2024 gives index 4 and year 2024. An empty
// or zero date leaves them as chosen. When either one really changes, its own signal raises
// NeedsRefresh.
void TFormBsoRepWOff::ADateExit()
{
    const TDateTime date = aDate->Date();
    if (date.value <= 0)
        return;
    cbMonth->setCurrentIndex(date.toDate().month() - 1);
    seYear->setValue(date.toDate().year());
}

bool TFormBsoRepWOff::CheckParams()
{
    if (aDate->Date().value < 0 || cbMonth->currentIndex() < 0) {
        aDate->setFocus();
        ShowMessage(WrongDate);
        return false;
    }
    ReportMode = 1;
    // The period is the whole chosen month; the report date plays no part in it. Month index 4
    // with year 2024 gives 1 to 31 May. The pair is compared with the last accepted one so that
    // only a new month forces a rebuild from here.
    const auto [first, last] = monthPeriod(cbMonth->currentIndex(), seYear->value());
    if (first != m_begin || last != m_end) {
        m_begin = first;
        m_end = last;
        NeedsRefresh = true;
    }
    SetStoredValue(QStringLiteral("Config/ReportDate"), aDate->text());
    SetStoredValue(QStringLiteral("Config/Month"), cbMonth->currentIndex());
    SetStoredValue(QStringLiteral("Config/Year"), seYear->value());
    return true;
}

void TFormBsoRepWOff::BuildReportData()
{
    if (ReportMode != 1)
        return;
    // The persons are the only selection passed. The empty places are those where the act by
    // persons or agents passes its organisations, its mode and its types.
    TpdBSOObjList *list = TpdBSOObjList::CreateWriteOffs(GetSession(), lbMol->Ids(), {}, 0, {}, m_end, m_begin);
    // Sorting by person brings the rows of one person together, and it is done before the list is
    // handed over as the report's data.
    list->Sort(QStringLiteral("MolName"), false);
    SetDataList(list);
}

bool TFormBsoRepWOff::frReportGetValue(const QString &name, QVariant &value)
{
    if (named(name, "Period")) {
        value = QString(cbMonth->currentText() + QStringLiteral("  ") + QString::number(seYear->value())
                        + QStringLiteral(" г."));
        return true;
    }
    if (named(name, "AllCount")) {
        // The cast gives null when there is no list yet or it is of another class, and the count
        // is then 0.
        auto *list = qobject_cast<TpdBSOObjList *>(DataList());
        value = list ? list->GetTotalPCount() : 0;
        return true;
    }
    return TFormBaseReport::frReportGetValue(name, value);
}

// --- the write-off act by persons or agents ---------------------------------------------------------------

TFormBsoRepWOff2::TFormBsoRepWOff2(QWidget *owner, const QString &keySuffix) : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Акт на списание использованных БСО"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(SettingsPage());
    rgChoice = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Выбор"), "rgChoice",
                         {QStringLiteral("По внутренним подразделениям"), QStringLiteral("По внешним организациям")});
    addPeriodBox(SettingsPage(), layout, DateBegin, DateEnd);
    auto *boxes = new QHBoxLayout;
    lbMol = new TBsoSelectionList(TBsoSelectionList::Mols, QStringLiteral("МОЛы"), SettingsPage());
    lbMol->setObjectName(QStringLiteral("gbMol"));
    lbOrg = new TBsoSelectionList(TBsoSelectionList::Orgs, QStringLiteral("Организации"), SettingsPage());
    lbOrg->setObjectName(QStringLiteral("gbOrg"));
    lbType = new TBsoSelectionList(TBsoSelectionList::Types, QStringLiteral("Типы бланков"), SettingsPage());
    lbType->setObjectName(QStringLiteral("gbType"));
    boxes->addWidget(lbMol);
    boxes->addWidget(lbOrg);
    boxes->addWidget(lbType);
    layout->addLayout(boxes, 1);
    // The three lists differ in content but share the handler, so it is set in one loop; the date
    // edits below get theirs in the same way.
    for (TBsoSelectionList *box : {lbMol, lbOrg, lbType})
        box->OnChanged = [this] { NeedsRefresh = true; };
    for (TReportDateEdit *edit : {DateBegin, DateEnd})
        connect(edit, &QLineEdit::editingFinished, this, [this] { NeedsRefresh = true; });
    connect(rgChoice, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { RgChoiceClick(); }); });
    RgChoiceClick();
}

void TFormBsoRepWOff2::FormShow()
{
    TFormBaseReport::FormShow();
    RgChoiceClick();
}

int TFormBsoRepWOff2::GetPageFlags() const
{
    return FlagTemplate;
}

// Shows the list that belongs to the choice, hides the other and clears the hidden one.
// BuildReportData passes both lists without looking at the choice, so a selection left in the
// hidden list would go on filtering the act.
void TFormBsoRepWOff2::RgChoiceClick()
{
    const bool byOrg = rgChoice->checkedId() == 1;
    lbMol->setVisible(!byOrg);
    lbOrg->setVisible(byOrg);
    (byOrg ? lbMol : lbOrg)->Clear();
    NeedsRefresh = true;
}

bool TFormBsoRepWOff2::CheckParams()
{
    // The last argument makes the check stricter than in the other forms here: a date with day
    // number 0 is refused as well.
    if (!BsoCheckReportPeriod(DateBegin, DateEnd, m_begin, m_end, NeedsRefresh, true))
        return false;
    // Mode 1 is the act by persons, mode 2 by organisations. The number goes to CreateWriteOffs
    // and also decides the grouping name, the GroupName text and the PDListNum variable.
    ReportMode = rgChoice->checkedId() == 1 ? 2 : 1;
    return true;
}

void TFormBsoRepWOff2::BuildReportData()
{
    if (ReportMode != 1 && ReportMode != 2)
        return;
    TpdBSOObjList *list = TpdBSOObjList::CreateWriteOffs(GetSession(), lbMol->Ids(), lbOrg->Ids(), ReportMode,
                                                         lbType->Ids(), m_end, m_begin);
    // Each row gets its group name, person or organisation by the mode, before the sort. The sort
    // works on GroupValue, so with the order reversed the rows of one group would not stand
    // together.
    for (int i = 0; i < list->Count(); ++i) {
        TpdBSOObj *row = list->Items(i);
        row->SetGroupValue(ReportMode == 1 ? row->MolName() : row->OrgName());
    }
    list->Sort(QStringLiteral("GroupValue"), false);
    SetDataList(list);
}

bool TFormBsoRepWOff2::frReportGetValue(const QString &name, QVariant &value)
{
    auto *list = qobject_cast<TpdBSOObjList *>(DataList());
    if (named(name, "Period")) {
        value = QString(dateText(m_begin) + QStringLiteral(" по ") + dateText(m_end));
        return true;
    }
    if (named(name, "AllCount")) {
        value = list ? list->GetTotalPCount() : 0;
        return true;
    }
    if (named(name, "AllSum")) {
        // No list or no rows gives a plain 0 without the amount in words.
        if (!list || list->Count() == 0) {
            value = 0;
            return true;
        }
        const double sum = list->GetTotalPSumNde();
        QString words;
        // The amount in words needs a currency object. If no currency id is found, the words stay
        // empty and the figure is printed without them.
        const TObjectID nde = GetNdeCurrencyID(GetSession());
        if (!nde.isNull()) {
            std::unique_ptr<TpdCurrency> currency(
                static_cast<TpdCurrency *>(TPDObject::CreateById(&TpdCurrency::staticMetaObject, GetSession(), nde)));
            words = currency->SumToText(true, false, sum, QStringLiteral(" "), false);
        }
        // The result is the figure, a space and the words. The figure is trimmed so that padding
        // from the formatting does not get into the sentence.
        value = QString(fwFloatToText(sum).trimmed() + QLatin1Char(' ') + words);
        return true;
    }
    if (named(name, "GroupName")) {
        value = ReportMode == 2 ? QStringLiteral("Агентом") : QStringLiteral("МОЛом");
        return true;
    }
    if (named(name, "PDListNum")) {
        // Gives the template the mode itself, 1 or 2, so it can tell the two acts apart.
        value = ReportMode;
        return true;
    }
    return TFormBaseReport::frReportGetValue(name, value);
}

// --- the history of a number --------------------------------------------------------------------------------

TFormRepNum::TFormRepNum(QWidget *owner, const QString &keySuffix) : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Движение бланка"));
    resize(800, 560);
    auto *layout = new QVBoxLayout(SettingsPage());
    auto *box = new QGroupBox(QStringLiteral("Бланк"), SettingsPage());
    auto *row = new QHBoxLayout(box);
    edKodAvia = new QLineEdit(box);
    edKodAvia->setObjectName(QStringLiteral("edKodAvia"));
    edNum = new QLineEdit(box);
    edNum->setObjectName(QStringLiteral("edNum"));
    row->addWidget(new QLabel(QStringLiteral("Код А/к"), box));
    row->addWidget(edKodAvia);
    row->addWidget(new QLabel(QStringLiteral("№ БСО"), box));
    row->addWidget(edNum);
    row->addStretch();
    layout->addWidget(box);
    layout->addStretch(1);
    // textChanged fires at each keystroke and also for text set from code, so both ways of
    // entering the number request a rebuild.
    for (QLineEdit *edit : {edKodAvia, edNum})
        connect(edit, &QLineEdit::textChanged, this, [this] { NeedsRefresh = true; });
}

int TFormRepNum::GetPageFlags() const
{
    return FlagTemplate;
}

bool TFormRepNum::CheckParams()
{
    // Both fields are needed, since the code and the number select the history together. Spaces
    // alone count as empty, and BuildReportData trims in the same way.
    if (edKodAvia->text().trimmed().isEmpty() || edNum->text().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("Не заполнена шапка!"));
        return false;
    }
    ReportMode = 1;
    return true;
}

void TFormRepNum::BuildReportData()
{
    if (ReportMode != 1)
        return;
    // the typed airline code selects too: equal numbers of two airlines stay apart
    SetDataList(TpdBSOObjList::CreateNumberHistory(GetSession(), edNum->text().trimmed().toDouble(),
                                                   edKodAvia->text().trimmed()));
}

bool TFormRepNum::frReportGetValue(const QString &name, QVariant &value)
{
    if (named(name, "KodAvia")) {
        value = edKodAvia->text();
        return true;
    }
    if (named(name, "Num")) {
        value = edNum->text();
        return true;
    }
    return TFormBaseReport::frReportGetValue(name, value);
}

// --- the movement summary ------------------------------------------------------------------------------------

TFormBsoMoveResult::TFormBsoMoveResult(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPeriodDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Итоговая ведомость движения БСО"));
    resize(1000, 640);
    // The base class has already laid out this page, so its layout is extended, not replaced. It
    // has to be a QVBoxLayout: the cast gives null for another kind, and insertLayout below relies
    // on the pointer.
    auto *layout = qobject_cast<QVBoxLayout *>(SettingsPage()->layout());
    auto *frames = new QGridLayout;
    const auto changed = [this] { NeedsRefresh = true; };
    FramePdr = newFrame<TFramePdrFilter>(SettingsPage(), "FramePdr", changed);
    FrameOrg = newFrame<TFrameOrgFilter>(SettingsPage(), "FrameOrg", changed);
    FrameAk = newFrame<TFrameBsoAkFilter>(SettingsPage(), "FrameAk", changed);
    lbType = new TBsoSelectionList(TBsoSelectionList::Types, QStringLiteral("Типы бланков"), SettingsPage());
    lbType->setObjectName(QStringLiteral("gbType"));
    lbType->OnChanged = changed;
    frames->addWidget(FramePdr, 0, 0);
    frames->addWidget(FrameOrg, 0, 1);
    frames->addWidget(FrameAk, 1, 0);
    frames->addWidget(lbType, 1, 1);
    // Position 1 keeps the base class's first item on top and puts the filters under it; the
    // stretch of 1 lets them take up the free height.
    layout->insertLayout(1, frames, 1);

    DataGrid *grid = Grid();
    const int info = grid->addBand(QStringLiteral("Инфо"));
    BsoAddColumns(grid, info, {{"BSOTypeCodeSim", "Тип бланка"}});
    // One entry for each band: its caption and its fields. The four share the same three columns,
    // and the field suffix tells them apart: none for the opening balance, In for receipts, Out
    // for issues, End for the closing balance.
    const QList<std::pair<const char *, QList<std::pair<const char *, const char *>>>> bands {
        {"Остаток на начало", {{"StartNum", "Начальный номер"}, {"EndNum", "Конечный номер"}, {"Pcount", "Кол-во"}}},
        {"Приход", {{"StartNumIn", "Начальный номер"}, {"EndNumIn", "Конечный номер"}, {"PcountIn", "Кол-во"}}},
        {"Расход", {{"StartNumOut", "Начальный номер"}, {"EndNumOut", "Конечный номер"}, {"PcountOut", "Кол-во"}}},
        {"Остаток на конец периода",
         {{"StartNumEnd", "Начальный номер"}, {"EndNumEnd", "Конечный номер"}, {"PcountEnd", "Кол-во"}}},
    };
    // The captions are plain char strings holding Cyrillic, hence fromUtf8 and not a Latin-1
    // conversion.
    for (const auto &[caption, columns] : bands)
        BsoAddColumns(grid, grid->addBand(QString::fromUtf8(caption)), columns);
    SetTitleTemplate(QStringLiteral("Итоговая ведомость движения БСО с [ДатаС] по [ДатаПо]"));
}

int TFormBsoMoveResult::GetPageFlags() const
{
    return FlagGrid | FlagTemplate;
}

bool TFormBsoMoveResult::CheckParams()
{
    // The mode is set before the base class checks the period, so it holds 15 even after a
    // refusal. BuildReportData does nothing for another mode.
    ReportMode = 15;
    return TFormBaseReportPeriodDat::CheckParams();
}

void TFormBsoMoveResult::BuildReportData()
{
    if (ReportMode != 15)
        return;
    // Unlike the lists of the other forms, this one takes the begin date before the end date. The
    // frames' lists are passed as they are, not turned into ids first.
    SetDataList(TpdBsoObjMoveResultList::CreateMoveResult(GetSession(), FrameOrg->List(), GetDateBegin(),
                                                          GetDateEnd(), FramePdr->List(), lbType->List(),
                                                          FrameAk->List(), QString()));
}

void TFormBsoMoveResult::GetMacroValue(const QString &name, QString &value)
{
    if (name == QStringLiteral("ДатаС"))
        value = dateText(GetDateBegin());
    else if (name == QStringLiteral("ДатаПо"))
        value = dateText(GetDateEnd());
    else
        TFormBaseReportPeriodDat::GetMacroValue(name, value);
}

bool TFormBsoMoveResult::frReportGetValue(const QString &name, QVariant &value)
{
    if (periodValue(name, GetDateBegin(), GetDateEnd(), value))
        return true;
    return TFormBaseReportPeriodDat::frReportGetValue(name, value);
}

// --- the write-off summary of a month -------------------------------------------------------------------------

TFormBsoRepOutResult::TFormBsoRepOutResult(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Итоговая ведомость списанных бланков за период"));
    resize(960, 640);
    auto *layout = new QVBoxLayout(SettingsPage());
    auto *period = new QGroupBox(QStringLiteral("Период"), SettingsPage());
    period->setObjectName(QStringLiteral("gbPeriod"));
    auto *periodLayout = new QVBoxLayout(period);
    addMonthYear(period, periodLayout, cbMonth, seYear);
    layout->addWidget(period);
    auto *filter = new QGroupBox(QStringLiteral("Фильтр"), SettingsPage());
    filter->setObjectName(QStringLiteral("gbFilter"));
    auto *grid = new QGridLayout(filter);
    const auto changed = [this] { NeedsRefresh = true; };
    cbOrg = new QCheckBox(QStringLiteral("Организация"), filter);
    cbOrg->setObjectName(QStringLiteral("cbOrg"));
    cbPdr = new QCheckBox(QStringLiteral("Подразделение"), filter);
    cbPdr->setObjectName(QStringLiteral("cbPdr"));
    cbMol = new QCheckBox(QStringLiteral("МОЛ"), filter);
    cbMol->setObjectName(QStringLiteral("cbMol"));
    FrameOrg = newFrame<TFrameOrgFilter>(filter, "FrameOrg", changed);
    FramePdr = newFrame<TFramePdrFilter>(filter, "FramePdr", changed);
    FrameMol = newFrame<TFrameMolFilter>(filter, "FrameMol", changed);
    grid->addWidget(cbOrg, 0, 0);
    grid->addWidget(cbPdr, 0, 1);
    grid->addWidget(cbMol, 0, 2);
    grid->addWidget(FrameOrg, 1, 0);
    grid->addWidget(FramePdr, 1, 1);
    grid->addWidget(FrameMol, 1, 2);
    layout->addWidget(filter, 1);
    FrameAk = newFrame<TFrameBsoAkFilter>(SettingsPage(), "FrameAk", changed);
    layout->addWidget(FrameAk, 1);
    // The clicked signal comes from the user and not from setChecked, so the handler is also
    // called once at the end of the constructor to bring the frames to their starting state.
    for (QCheckBox *box : {cbOrg, cbPdr, cbMol})
        connect(box, &QCheckBox::clicked, this, [this] { RunGuarded([this] { CheckBoxClick(); }); });
    connect(cbMonth, &QComboBox::currentIndexChanged, this, changed);
    connect(seYear, &QSpinBox::valueChanged, this, changed);
    CheckBoxClick();
}

int TFormBsoRepOutResult::GetPageFlags() const
{
    return FlagTemplate;
}

// An unchecked box both disables its frame and empties it. BuildReportData passes the three lists
// whatever the boxes say, so emptying is what really switches a filter off.
void TFormBsoRepOutResult::CheckBoxClick()
{
    const std::pair<QCheckBox *, TFrameBaseFilter *> pairs[] = {{cbOrg, FrameOrg}, {cbPdr, FramePdr}, {cbMol, FrameMol}};
    for (const auto &[box, frame] : pairs) {
        frame->setEnabled(box->isChecked());
        if (!box->isChecked())
            emptyFrame(frame);
    }
    NeedsRefresh = true;
}

TDateTime TFormBsoRepOutResult::PeriodBegin() const
{
    // Without a chosen month the result is NoDate; passing -1 on to monthPeriod would ask for
    // month 0, which is no valid date. PeriodEnd works in the same way.
    return cbMonth->currentIndex() < 0 ? TDateTime(NoDate) : monthPeriod(cbMonth->currentIndex(), seYear->value()).first;
}

TDateTime TFormBsoRepOutResult::PeriodEnd() const
{
    return cbMonth->currentIndex() < 0 ? TDateTime(NoDate) : monthPeriod(cbMonth->currentIndex(), seYear->value()).second;
}

bool TFormBsoRepOutResult::CheckParams()
{
    ReportMode = 1;
    // Without a month the report is refused, and no message is shown here.
    return cbMonth->currentIndex() >= 0;
}

void TFormBsoRepOutResult::BuildReportData()
{
    // The month is tested again because the period is computed from the controls at this moment,
    // and without a month both bounds would be NoDate.
    if (ReportMode != 1 || cbMonth->currentIndex() < 0)
        return;
    SetDataList(TpdBsoObjOutResultList::CreateOutResult(GetSession(), FrameOrg->List(), PeriodBegin(), PeriodEnd(),
                                                        FramePdr->List(), FrameMol->List(), FrameAk->List()));
}

bool TFormBsoRepOutResult::frReportGetValue(const QString &name, QVariant &value)
{
    if (named(name, "PeriodStart")) {
        value = dateText(PeriodBegin());
        return true;
    }
    if (named(name, "PeriodEnd")) {
        value = dateText(PeriodEnd());
        return true;
    }
    return TFormBaseReport::frReportGetValue(name, value);
}

// --- the pack tree of a number ---------------------------------------------------------------------------------

TFormBsoRepNumMovement::TFormBsoRepNumMovement(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещения БСО"));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_pages);
    auto *settings = new QWidget(m_pages);
    settings->setObjectName(QStringLiteral("tsSettings"));
    auto *grid = new QGridLayout(settings);
    edKodAvia = new QLineEdit(settings);
    edKodAvia->setObjectName(QStringLiteral("edKodAvia"));
    // The mask takes up to three digits. text() leaves out the blank places, so a shorter entry is
    // read as just its digits; the number field works the same way with ten.
    edKodAvia->setInputMask(QStringLiteral("999;_"));
    edNum = new QLineEdit(settings);
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->setInputMask(QStringLiteral("9999999999;_"));
    grid->addWidget(new QLabel(QStringLiteral("Код А/к"), settings), 0, 0);
    grid->addWidget(edKodAvia, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("№ БСО"), settings), 1, 0);
    grid->addWidget(edNum, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    m_pages->addTab(settings, QStringLiteral("Настройка"));
    m_tree = new QTreeWidget(m_pages);
    m_tree->setObjectName(QStringLiteral("TreeList"));
    m_tree->setHeaderLabels({QStringLiteral("Пачка бланков"), QStringLiteral("Поступила"), QStringLiteral("ID"),
                             QStringLiteral("Владелец бланков"), QStringLiteral("Расформирована"),
                             QStringLiteral("Док-т расформирования")});
    m_tree->setColumnWidth(ColRange, 220);
    m_pages->addTab(m_tree, QStringLiteral("Отчет"));
    // Tab 1 is the report. The tree is built anew on each switch to it, so this form does not need
    // to watch its fields for changes.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            RunGuarded([this] { BuildTree(); });
    });
    // The text colour of a pack with children depends on whether its node is the current one, so a
    // move of the focus needs a new colouring.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { Repaint(); });
}

// Fills the node's columns from the pack and stores in its roles what Repaint and the pack
// commands need later, since the pack object itself is freed when addNode returns.
void TFormBsoRepNumMovement::fillNode(QTreeWidgetItem *node, TpdBSOObj *pack, double number)
{
    const auto numberText = [](double n) { return fwFloatToText(n).trimmed(); };
    node->setText(ColRange, numberText(pack->StartNum()) + QStringLiteral("-") + numberText(pack->EndNum()));
    // A date value of 0 or less means no date and shows as an empty cell; the same holds for the
    // date of disbanding.
    node->setText(ColDatIn, pack->DatIn().value > 0 ? dateText(pack->DatIn()) : QString());
    node->setText(ColId, IDToStr(pack->GetID()));
    // The person comes before the organisation: a pack with both shows the person. With neither,
    // the starting text stays, and the pack counts as written off.
    QString owner = WrittenOff;
    if (!pack->MolID().isNull())
        owner = pack->MolName();
    else if (!pack->OrgID().isNull())
        owner = pack->OrgName();
    node->setText(ColOwner, owner);
    node->setText(ColDatOut, pack->DatOut().value > 0 ? dateText(pack->DatOut()) : QString());
    QString docOut;
    if (!pack->DocOutID().isNull()) {
        TpdBSODoc *doc = pack->DocOut();
        // A document without a registration number is left out, so the cell stays empty and does
        // not read "№ 0".
        if (doc && doc->NumReg() != 0)
            docOut = QStringLiteral("№ ") + QString::number(doc->NumReg()) + QLatin1Char(' ') + doc->FlowProcessName();
    }
    node->setText(ColDocOut, docOut);
    // The id is kept as data beside the visible text. The commands that delete a pack or change
    // its date read it back from here.
    node->setData(ColRange, PackIdRole, IDToStr(pack->GetID()));
    node->setData(ColRange, WrittenOffRole, owner == WrittenOff);
    // The numbers are doubles, so they are rounded to integers before comparing. Both ends belong
    // to the pack: 100-199 holds 100 and 199 but not 200.
    const bool holds = std::llround(pack->StartNum()) <= std::llround(number)
        && std::llround(number) <= std::llround(pack->EndNum());
    node->setData(ColRange, SelectedRole, holds);
    // Selecting has an effect only on an item that already belongs to a tree, so addNode creates
    // the node in the tree before filling it.
    node->setSelected(holds);
}

// Adds the pack and, by calling itself, its descendants, depth first; a pack without children ends
// the branch. The number is passed down so that each node can tell whether its range holds it. A
// null parent makes a top-level node, and the returned node is what BuildTree focuses.
QTreeWidgetItem *TFormBsoRepNumMovement::addNode(QTreeWidgetItem *parent, TObjectID packId, double number)
{
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(
        TPDObject::CreateById(&TpdBSOObj::staticMetaObject, GetSession(), packId)));
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    fillNode(node, pack.get(), number);
    // The list is freed when this call returns. The nodes do not depend on it, because each child
    // is loaded again by its id.
    std::unique_ptr<TpdBSOObjList> children(TpdBSOObjList::CreateChildren(GetSession(), packId));
    for (int i = 0; i < children->Count(); ++i)
        addNode(node, children->Items(i)->GetID(), number);
    return node;
}

void TFormBsoRepNumMovement::BuildTree()
{
    const QString typed = edNum->text().trimmed();
    // An empty field searches for number 0.
    const double number = typed.isEmpty() ? 0 : typed.toDouble();
    m_tree->clear();
    // the typed airline code selects too (blank: any code)
    std::unique_ptr<TpdBSOObjList> roots(
        TpdBSOObjList::CreateRootsByNumber(GetSession(), number, edKodAvia->text().trimmed()));
    // The old tree is already cleared at this point, so a number that is not found shows an empty
    // tree and not the former result. If several roots match, the first one is shown.
    if (roots->Count() == 0)
        return;
    QTreeWidgetItem *root = addNode(nullptr, roots->Items(0)->GetID(), number);
    m_tree->expandAll();
    // The root becomes the current item for the colouring and the commands. NoUpdate leaves the
    // selection alone, so the nodes that fillNode selected for holding the number stay marked.
    m_tree->setCurrentItem(root, 0, QItemSelectionModel::NoUpdate);
    // The colours depend on whether a node has children, so they are set once the whole tree
    // stands.
    Repaint();
}

// Colours the tree anew from the stored roles. A written-off pack is red with white text, even if
// it has children; otherwise a pack with children is yellow, with blue text when it is the current
// one.
void TFormBsoRepNumMovement::Repaint()
{
    QTreeWidgetItem *focused = m_tree->currentItem();
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem *node = *it;
        // The brushes start empty for each node, and an empty brush gives a cell its default look
        // back. This is how the blue text leaves a node that has lost the focus.
        QBrush background;
        QBrush text;
        if (node->data(ColRange, WrittenOffRole).toBool()) {
            background = QBrush(Qt::red);
            text = QBrush(Qt::white);
        } else if (node->childCount() > 0) {
            background = QBrush(Qt::yellow);
            if (node == focused)
                text = QBrush(Qt::blue);
        }
        for (int c = 0; c < m_tree->columnCount(); ++c) {
            node->setBackground(c, background);
            node->setForeground(c, text);
        }
    }
}

void TFormBsoRepNumMovement::DeletePack()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    // No is the default button, so pressing Enter by habit does not delete the pack.
    if (QMessageBox::warning(this, windowTitle(), QStringLiteral("Бланки будут удалены. Продолжить?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(TPDObject::CreateById(
        &TpdBSOObj::staticMetaObject, GetSession(), StrToID(node->data(ColRange, PackIdRole).toString()))));
    // a refused deletion keeps the pack and its node
    pack->Delete();
    // Deleting the item takes it out of the tree together with its child nodes. The colouring
    // follows because the parent may have lost its last child and then is no longer yellow.
    delete node;
    Repaint();
}

void TFormBsoRepNumMovement::ClearDatOut()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(TPDObject::CreateById(
        &TpdBSOObj::staticMetaObject, GetSession(), StrToID(node->data(ColRange, PackIdRole).toString()))));
    // A value of 0 stands for "no date", in line with fillNode, which shows only dates above 0.
    pack->SetDatOut(TDateTime(0));
    node->setText(ColDatOut, QString());
    pack->Save();
}

void TFormBsoRepNumMovement::SetDatOutFromDoc()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(TPDObject::CreateById(
        &TpdBSOObj::staticMetaObject, GetSession(), StrToID(node->data(ColRange, PackIdRole).toString()))));
    // The date is taken from the registration date of the document that created the pack; without
    // such a document the pack stays unchanged.
    if (pack->DocCreateID().isNull())
        return;
    pack->SetDatOut(pack->DocCreate()->DatReg());
    node->setText(ColDatOut, dateText(pack->DatOut()));
    pack->Save();
}

// With Ctrl held, D deletes the current pack, Delete clears its DatOut and Insert sets it. The
// modifier is tested as a bit, so further modifiers along with Ctrl do not prevent the command.
// True reports the key as handled; other keys go to the base class.
bool TFormBsoRepNumMovement::FormKeyDown(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_D:
            RunGuarded([this] { DeletePack(); });
            return true;
        case Qt::Key_Delete:
            RunGuarded([this] { ClearDatOut(); });
            return true;
        case Qt::Key_Insert:
            RunGuarded([this] { SetDatOutFromDoc(); });
            return true;
        default:
            break;
        }
    }
    return TFormBaseReportBase::FormKeyDown(event);
}

// --- registration ------------------------------------------------------------------------------------------------

namespace {

// Both registration functions walk this table, so a new form needs just one entry here. The two
// write-off acts have the same caption and are told apart by their class.
const std::pair<TFormClass, const char *> MoveReportForms[] = {
    {&TFormBsoRepMove::staticMetaObject, "Ведомость движения БСО"},
    {&TFormBsoRepOrder::staticMetaObject, "Реестр приходных (расходных) ордеров"},
    {&TFormBsoRepBuck::staticMetaObject, "Приходно-расходная книга по учёту бланков строгой отчётности"},
    {&TFormBsoRepCard::staticMetaObject, "Карточка-справка"},
    {&TFormBsoRepWOff::staticMetaObject, "Акт на списание использованных БСО"},
    {&TFormBsoRepWOff2::staticMetaObject, "Акт на списание использованных БСО"},
    {&TFormRepNum::staticMetaObject, "Движение бланка"},
    {&TFormBsoMoveResult::staticMetaObject, "Итоговая ведомость движения БСО"},
    {&TFormBsoRepOutResult::staticMetaObject, "Итоговая ведомость списанных бланков за период"},
    {&TFormBsoRepNumMovement::staticMetaObject, "Перемещения БСО"},
};

} // namespace

void RegisterBsoMoveReportForms()
{
    // The class name is looked up first, so calling this again does not register a form twice.
    for (const auto &[cls, caption] : MoveReportForms)
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QString::fromUtf8(caption));
}

void UnregisterBsoMoveReportForms()
{
    for (const auto &[cls, caption] : MoveReportForms)
        UnregisterFormClass(cls);
}

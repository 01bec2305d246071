// The blank reports on report patterns and the blank-type filter frame.
#include "bso_pattern_forms.h"

#include "bso_nsi_forms.h"

#include <blanks/bso_type.h>

#include <reports/report_pattern.h>
#include <reports/windows/form_base_report_period.h>

#include <refbooks/windows/sprstd_org_frames.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/script/fw_script.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString TypeString = QStringLiteral("string");
const QString TypeDate = QStringLiteral("TDateTime");

// The frame's records as "(3,9)", each id through the numbers-only rule; empty without records.
QString frameIds(TFrameBaseFilter *frame)
{
    TPDList *list = frame->List();
    QStringList ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << IDToStr(list->Item(i)->GetID());
    // Without records the brackets are dropped as well, because "()" is not a valid SQL list.
    return ids.isEmpty() ? QString() : QLatin1Char('(') + SQLNumberList(ids) + QLatin1Char(')');
}

// A date variable: the day number, bound as a date and time.
void addDate(TReportPattern *pattern, const QString &name, TDateTime date)
{
    // Negative day numbers become 0, so -1 is handed over as 0.0 while 45000.5 passes unchanged.
    pattern->AddVariable(name, TypeDate, date.value < 0 ? 0.0 : date.value);
}

// The period boxes "c" and "по" in a group "Период".
void addPeriod(QWidget *page, QBoxLayout *layout, TReportDateEdit *&begin, TReportDateEdit *&end)
{
    // The two pointers are passed by reference and come back filled, so the forms must call this
    // before they connect to the date edits.
    layout->addWidget(ReportPeriodGroup(page, begin, end, 120));
}

// Frame must derive from TFrameBaseFilter, which WatchFrameChanges needs, and be constructible
// from a parent widget alone.
template <typename Frame>
Frame *addFrame(QWidget *page, QGridLayout *grid, int index, const char *name, const std::function<void()> &changed)
{
    auto *frame = new Frame(page);
    // Set after construction, so it replaces a name given by the frame's own constructor, such as
    // "FrameBsoType".
    frame->setObjectName(QLatin1String(name));
    // Three frames to a row: index 2 lands in row 0, column 2, and index 4 in row 1, column 1.
    grid->addWidget(frame, index / 3, index % 3);
    WatchFrameChanges(frame, changed);
    return frame;
}

} // namespace

// --- the blank-type frame ------------------------------------------------------------------------

TFrameBsoType::TFrameBsoType(QWidget *parent)
    : TFrameBaseFilter(parent)
{
    setObjectName(QStringLiteral("FrameBsoType"));
    setTitle(QStringLiteral("Тип БСО"));
    Tree()->setHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование")});
}

// Goes together with RecordClass: the list must hold records of that class, as AddRecord loads one
// added by the list itself.
TPDClass TFrameBsoType::ListClass() const
{
    return &TpdBSOTypeList::staticMetaObject;
}

TPDClass TFrameBsoType::RecordClass() const
{
    return &TpdBSOType::staticMetaObject;
}

int TFrameBsoType::NodeNum() const
{
    // The same number as the TreeNum of TFormBsoType, the book of blank types; the two must stay
    // equal.
    return 6025;
}

QString TFrameBsoType::IdColumn() const
{
    return QStringLiteral("type_id");
}

QString TFrameBsoType::DisplayText(TPDObject *record) const
{
    // Read by property name, so no cast to TpdBSOType is needed; a null record gives an empty
    // text.
    return record ? record->property("Name").toString() : QString();
}

void TFrameBsoType::AddRecord(TObjectID id)
{
    // The record joins List() before its row is added. frameIds reads the list and not the tree,
    // so a record missing from the list would not reach the report.
    TPDObject *record = List()->AddNew();
    record->Load(id);
    // Building the item with the tree as parent inserts it at once and fires rowsInserted. A
    // handler running then does not yet find the record pointer in the row.
    auto *row = new QTreeWidgetItem(Tree(), {record->property("KodAvia").toString(), DisplayText(record)});
    // The row holds a bare pointer and does not own the record, so the record must live as long as
    // the row is used.
    row->setData(0, Qt::UserRole, QVariant::fromValue<QObject *>(record));
}

// Listens to rows coming and going, not to changes of text within a row. The frame is the context
// object, so the connections end with it, and each handler keeps its own copy of the callback.
void WatchFrameChanges(TFrameBaseFilter *frame, const std::function<void()> &changed)
{
    QAbstractItemModel *model = frame->Tree()->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, frame, [changed] { changed(); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, frame, [changed] { changed(); });
}

// --- the card -----------------------------------------------------------------------------------------

TFormBsoRepCardInt::TFormBsoRepCardInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Карточка-справка"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(SettingsPage());
    addPeriod(SettingsPage(), layout, EdDatBeg, EdDatEnd);
    auto *frames = new QGridLayout;
    // One callback serves the frames and the dates: any change marks the report for refresh. A new
    // control on this page must be connected to it too, or changing that control would leave the
    // report unmarked.
    const auto changed = [this] { NeedsRefresh = true; };
    FrameMol = addFrame<TFrameMolFilter>(SettingsPage(), frames, 0, "FrameMol", changed);
    FrameType = addFrame<TFrameBsoType>(SettingsPage(), frames, 1, "FrameType", changed);
    // The stretch of 1 gives the spare height to the frames and none to the period group.
    layout->addLayout(frames, 1);
    connect(EdDatBeg, &QLineEdit::textChanged, this, changed);
    connect(EdDatEnd, &QLineEdit::textChanged, this, changed);
}

TDateTime TFormBsoRepCardInt::GetDateBegin() const
{
    return EdDatBeg->Date();
}

TDateTime TFormBsoRepCardInt::GetDateEnd() const
{
    return EdDatEnd->Date();
}

bool TFormBsoRepCardInt::PageControlChanging(bool byUser)
{
    // The period is checked only when the user leaves the settings page. For a change made by
    // code, or from another page, the condition short-circuits to true and CheckPeriod is not
    // called.
    const bool valid = !byUser || ActivePage() != PageSettings || CheckPeriod(GetDateBegin(), GetDateEnd());
    // Called even when the period was refused, so the base class sees every attempt; the page
    // changes only if both agree.
    const bool base = TFormBaseReportPatternInt::PageControlChanging(byUser);
    return valid && base;
}

// The names are the contract with the report's query scripts, so renaming one here means renaming
// it there.
void TFormBsoRepCardInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    addDate(pattern, QStringLiteral("DatBeg"), GetDateBegin());
    addDate(pattern, QStringLiteral("DatEnd"), GetDateEnd());
    // Two chosen persons with ids 3 and 9 arrive as the text "(3,9)"; with none chosen the
    // variable is an empty text, and the scripts have to cope with both.
    pattern->AddVariable(QStringLiteral("Mol"), TypeString, frameIds(FrameMol));
    pattern->AddVariable(QStringLiteral("TypeBSO"), TypeString, frameIds(FrameType));
}

TFormBsoRepBuckInt::TFormBsoRepBuckInt(QWidget *owner, const QString &keySuffix)
    : TFormBsoRepCardInt(owner, keySuffix)
{
    // The page, the period check and the script variables all come from the card; the title set
    // here replaces the one set by the base constructor.
    setWindowTitle(QStringLiteral("Приходно расходная книга по учету БСО"));
}

// --- the movement reports ---------------------------------------------------------------------------

TFormBSORepMoveInt::TFormBSORepMoveInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Движение БСО"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(SettingsPage());
    addPeriod(SettingsPage(), layout, EdDatBeg, EdDatEnd);
    auto *frames = new QGridLayout;
    const auto changed = [this] { NeedsRefresh = true; };
    // The indexes 0 to 4 fill the first row with organisations, sub-divisions and persons, and the
    // second with blank types and airlines.
    FrameOrg = addFrame<TFrameOrgFilter>(SettingsPage(), frames, 0, "FrameOrg", changed);
    FramePdr = addFrame<TFramePdrFilter>(SettingsPage(), frames, 1, "FramePdr", changed);
    FrameMol = addFrame<TFrameMolFilter>(SettingsPage(), frames, 2, "FrameMol", changed);
    FrameType = addFrame<TFrameBsoType>(SettingsPage(), frames, 3, "FrameType", changed);
    FrameAk = addFrame<TFrameBsoAkFilter>(SettingsPage(), frames, 4, "FrameAk", changed);
    layout->addLayout(frames, 1);
    cbDetail = new QCheckBox(QStringLiteral("Выводить детальное движение"), SettingsPage());
    cbDetail->setObjectName(QStringLiteral("cbDetail"));
    layout->addWidget(cbDetail);
    connect(EdDatBeg, &QLineEdit::textChanged, this, changed);
    connect(EdDatEnd, &QLineEdit::textChanged, this, changed);
    // The check box feeds ShowDetail, so toggling it has to mark the report as well.
    connect(cbDetail, &QCheckBox::toggled, this, changed);
}

TDateTime TFormBSORepMoveInt::GetDateBegin() const
{
    return EdDatBeg->Date();
}

TDateTime TFormBSORepMoveInt::GetDateEnd() const
{
    return EdDatEnd->Date();
}

bool TFormBSORepMoveInt::PageControlChanging(bool byUser)
{
    // Same rule as in the card: only a user leaving the settings page is held to a proper period.
    const bool valid = !byUser || ActivePage() != PageSettings || CheckPeriod(GetDateBegin(), GetDateEnd());
    const bool base = TFormBaseReportPatternInt::PageControlChanging(byUser);
    return valid && base;
}

// The derived reports below inherit this set, so a variable added or removed here affects the
// scripts of all of them.
void TFormBSORepMoveInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    addDate(pattern, QStringLiteral("DatBeg"), GetDateBegin());
    addDate(pattern, QStringLiteral("DatEnd"), GetDateEnd());
    pattern->AddVariable(QStringLiteral("Org"), TypeString, frameIds(FrameOrg));
    pattern->AddVariable(QStringLiteral("Pdr"), TypeString, frameIds(FramePdr));
    pattern->AddVariable(QStringLiteral("Mol"), TypeString, frameIds(FrameMol));
    pattern->AddVariable(QStringLiteral("TypeBSO"), TypeString, frameIds(FrameType));
    // Despite the name, these are the ids of the organisation records chosen in FrameAk, not their
    // digital codes.
    pattern->AddVariable(QStringLiteral("KodAK"), TypeString, frameIds(FrameAk));
    pattern->AddVariable(QStringLiteral("ShowDetail"), QStringLiteral("boolean"), cbDetail->isChecked());
}

TFormBSORepDiscardingInt::TFormBSORepDiscardingInt(QWidget *owner, const QString &keySuffix)
    : TFormBSORepMoveInt(owner, keySuffix)
{
    // Differs from the movement report in its title and class info only; its parameters are those
    // of TFormBSORepMoveInt.
    setWindowTitle(QStringLiteral("Списание БСО"));
}

TFormBSORepDiscardingTotalInt::TFormBSORepDiscardingTotalInt(QWidget *owner, const QString &keySuffix)
    : TFormBSORepDiscardingInt(owner, keySuffix)
{
    // Third in the chain of movement reports. Each constructor runs after its base, so the last
    // title set is the one shown.
    setWindowTitle(QStringLiteral("Итоговая ведомость списания БСО"));
}

TFormBSORepMoveTotalInt::TFormBSORepMoveTotalInt(QWidget *owner, const QString &keySuffix)
    : TFormBSORepDiscardingTotalInt(owner, keySuffix)
{
    // Derives from the write-off total and so still shares the settings page built in
    // TFormBSORepMoveInt; a change there reaches this form too.
    setWindowTitle(QStringLiteral("Итоговая ведомость движения БСО"));
}

// --- the presence reports ---------------------------------------------------------------------------

TFormBsoRepPresenceInt::TFormBsoRepPresenceInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Ведомость наличия БСО"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(SettingsPage());
    auto *box = new QGroupBox(QStringLiteral("Дата"), SettingsPage());
    box->setObjectName(QStringLiteral("gbDate"));
    auto *row = new QHBoxLayout(box);
    // The date edit is created here directly, as this report takes a single day and not a period.
    EdDat = new TReportDateEdit(box);
    EdDat->setObjectName(QStringLiteral("EdDat"));
    EdDat->setMaximumWidth(120);
    row->addWidget(EdDat);
    row->addStretch();
    layout->addWidget(box);
    auto *frames = new QGridLayout;
    // Must be connected to the date and to each of the four frames, since all five feed the script
    // variables.
    const auto changed = [this] { NeedsRefresh = true; };
    FrameOrg = addFrame<TFrameOrgFilter>(SettingsPage(), frames, 0, "FrameOrg", changed);
    FramePdr = addFrame<TFramePdrFilter>(SettingsPage(), frames, 1, "FramePdr", changed);
    FrameMol = addFrame<TFrameMolFilter>(SettingsPage(), frames, 2, "FrameMol", changed);
    FrameType = addFrame<TFrameBsoType>(SettingsPage(), frames, 3, "FrameType", changed);
    layout->addLayout(frames, 1);
    connect(EdDat, &QLineEdit::textChanged, this, changed);
}

bool TFormBsoRepPresenceInt::PageControlChanging(bool byUser)
{
    // Stays true unless the user is leaving the settings page, so changes made by code are never
    // stopped by the date.
    bool valid = true;
    if (byUser && ActivePage() == PageSettings) {
        const TDateTime date = EdDat->Date();
        // Two tests: a negative day number, and a value that does not convert to a calendar date.
        if (date.value < 0 || !date.toDate().isValid()) {
            // Puts the cursor in the field to be corrected; the page itself is kept by the false
            // result below.
            EdDat->setFocus();
            ShowMessage(QStringLiteral("Неверная дата!"));
            valid = false;
        }
    }
    // Runs after a refused date too; its answer can add a refusal but cannot lift one.
    const bool base = TFormBaseReportPatternInt::PageControlChanging(byUser);
    return valid && base;
}

void TFormBsoRepPresenceInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    // The page check covers only a user's page change; on other paths a negative date reaches the
    // script as 0 through addDate.
    addDate(pattern, QStringLiteral("Dat"), EdDat->Date());
    pattern->AddVariable(QStringLiteral("Org"), TypeString, frameIds(FrameOrg));
    pattern->AddVariable(QStringLiteral("Pdr"), TypeString, frameIds(FramePdr));
    pattern->AddVariable(QStringLiteral("Mol"), TypeString, frameIds(FrameMol));
    pattern->AddVariable(QStringLiteral("TypeBSO"), TypeString, frameIds(FrameType));
}

TFormBsoRepInventoryInt::TFormBsoRepInventoryInt(QWidget *owner, const QString &keySuffix)
    : TFormBsoRepPresenceInt(owner, keySuffix)
{
    // Uses the date, the filters and the checks of the presence report unchanged.
    setWindowTitle(QStringLiteral("Инвентаризационная опись"));
}

// --- the movement of one blank ------------------------------------------------------------------------

TFormBSORepMoveNumInt::TFormBSORepMoveNumInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportPatternInt(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Движение бланка"));
    resize(900, 620);
    auto *layout = new QVBoxLayout(SettingsPage());
    auto *box = new QGroupBox(QStringLiteral("Бланк"), SettingsPage());
    box->setObjectName(QStringLiteral("gbBlank"));
    auto *row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("Серия"), box));
    edSerie = new QLineEdit(box);
    edSerie->setObjectName(QStringLiteral("edSerie"));
    edSerie->setMaximumWidth(120);
    row->addWidget(edSerie);
    row->addWidget(new QLabel(QStringLiteral("Номер"), box));
    edNum = new QLineEdit(box);
    edNum->setObjectName(QStringLiteral("edNum"));
    edNum->setMaximumWidth(160);
    // The pattern accepts an empty text, so the number can be cleared, but no letters, signs or
    // spaces. The edit is the validator's parent and deletes it.
    edNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edNum));
    row->addWidget(edNum);
    row->addStretch();
    layout->addWidget(box);
    layout->addStretch();
    // There are no filter frames here, so the two text fields are all that can mark the report for
    // refresh from this page.
    const auto changed = [this] { NeedsRefresh = true; };
    connect(edSerie, &QLineEdit::textChanged, this, changed);
    connect(edNum, &QLineEdit::textChanged, this, changed);
}

// This form adds no check of its own on leaving the page, so either text may arrive empty.
void TFormBSORepMoveNumInt::AddScriptVariables()
{
    TReportPattern *pattern = Pattern();
    pattern->AddVariable(QStringLiteral("Serie"), QStringLiteral("String"), edSerie->text());
    // Handed over as text and not as a number, so leading zeros survive: "000123" stays "000123".
    pattern->AddVariable(QStringLiteral("Num"), QStringLiteral("String"), edNum->text());
}

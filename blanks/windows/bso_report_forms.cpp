// The old-model blank reports of the stock at a date and the receipt-and-issue invoice.
#include "bso_report_forms.h"

#include "bso_report_support.h"

#include <blanks/bso_doc.h>
#include <blanks/bso_doc_in.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>
#include <reports/windows/form_base_report_period.h>
#include <reports/windows/report_template_page.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <forms/grid/data_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace {

// Prepares the data and template variables of four reports on blanks: the invoice of one document
// and three views of the stock at a date. In the stock forms changed settings raise NeedsRefresh,
// CheckParams checks the date and sets the mode, and BuildReportData turns the chosen boxes into a
// condition for the presence query. CheckParams therefore has to run before the data is built,
// since the date and mode are read from what it stored. The invoice loads its document instead and
// keeps it in m_doc, from which its header variables are answered afterwards.
const QString NotADate = QStringLiteral("Не верная дата!");
const QString NotADateVed = QStringLiteral("Неверная дата!");

// The date box in its group "Дата".
TReportDateEdit *addDateBox(QWidget *page, QBoxLayout *layout)
{
    auto *box = new QGroupBox(QStringLiteral("Дата"), page);
    box->setObjectName(QStringLiteral("gbDate"));
    auto *boxLayout = new QHBoxLayout(box);
    auto *edit = new TReportDateEdit(box);
    edit->setObjectName(QStringLiteral("DateAt"));
    edit->setMaximumWidth(120);
    boxLayout->addWidget(edit);
    boxLayout->addStretch();
    layout->addWidget(box);
    return edit;
}

// With the lead "орг.- " and names A and B this gives "орг.- A, B"; no names give an empty text,
// without the lead.
QString joinedNames(const QString &lead, const QStringList &names)
{
    return names.isEmpty() ? QString() : lead + names.join(QStringLiteral(", "));
}

// The condition without its leading " and ", as the presence query takes it.
QString bare(const QString &condition)
{
    // Trimming comes first, or the leading space would hide the "and ". For " and a.pdr_id is
    // null" the result is "a.pdr_id is null"; later "and" words stay, and an empty condition stays
    // empty.
    QString text = condition.trimmed();
    if (text.startsWith(QLatin1String("and ")))
        text = text.mid(4);
    return text;
}

// Puts a term in the form that bare expects: each begins with " and ", so terms can be strung
// together in any order. An empty term adds nothing.
QString part(const QString &text)
{
    return text.isEmpty() ? QString() : QStringLiteral(" and ") + text;
}

TpdBSOObjList *presence(TDMSession *session, const QString &condition, TDateTime date)
{
    return TpdBSOObjList::CreatePresence(session, bare(condition), date);
}

QVBoxLayout *settingsLayout(TFormBaseReport *form)
{
    // A layout built with the page as parent installs itself there, so this is to be called once
    // for a page, and the page then owns the layout.
    auto *layout = new QVBoxLayout(form->SettingsPage());
    return layout;
}

} // namespace

// --- the invoice ---------------------------------------------------------------------------------

TFormRepInvoice::TFormRepInvoice(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Приходно-расходная накладная"));
}

TFormRepInvoice::~TFormRepInvoice() = default;

bool TFormRepInvoice::CheckParams()
{
    TFormBaseReport::CheckParams();
    ReportMode = 1;
    return true;
}

int TFormRepInvoice::GetPageFlags() const
{
    return FlagTemplate;
}

void TFormRepInvoice::BuildReportData()
{
    const TObjectID id = DocIds.metaType() == QMetaType::fromType<TObjectID>() ? DocIds.value<TObjectID>()
                                                                               : StrToID(DocIds.toString());
    // The plain document is loaded just to learn its kind. A kind above 0 then loads the same id
    // as an incoming document, 0 or below as an outgoing one: kind 2 goes to TpdBSODocIn, kind -1
    // to TpdBSODocOut.
    auto head = std::make_unique<TpdBSODoc>(GetSession());
    head->Load(id);
    TpdBSOObjList *visible = nullptr;
    if (head->DocTypeID().toInt() > 0) {
        auto doc = std::make_unique<TpdBSODocIn>(GetSession());
        doc->Load(id);
        doc->ReloadObjects();
        visible = doc->GetVisibleObjects();
        // Moving the pointer does not move the document, so visible remains usable below. The
        // member keeps the document for frReportGetValue after the build.
        m_doc = std::move(doc);
    } else {
        auto doc = std::make_unique<TpdBSODocOut>(GetSession());
        doc->Load(id);
        visible = doc->GetVisibleObjects();
        m_doc = std::move(doc);
    }
    // The report gets a list of its own, filled from the visible packs, so the document's list is
    // not handed over. With no visible list the report has no rows.
    auto *list = new TpdBSOObjList(GetSession());
    list->SetPDClass(&TpdBSOObj::staticMetaObject);
    if (visible)
        list->Assign(visible, true, false);
    SetDataList(list);
}

bool TFormRepInvoice::frReportGetValue(const QString &name, QVariant &value)
{
    const bool known = TFormBaseReport::frReportGetValue(name, value);
    const bool org1 = name.compare(QLatin1String("Org1"), Qt::CaseInsensitive) == 0;
    const bool org2 = name.compare(QLatin1String("Org2"), Qt::CaseInsensitive) == 0;
    const bool num1 = name.compare(QLatin1String("Num1"), Qt::CaseInsensitive) == 0;
    const bool dat1 = name.compare(QLatin1String("Dat1"), Qt::CaseInsensitive) == 0;
    if (!org1 && !org2 && !num1 && !dat1)
        return known;
    // Before the build there is no document: a value from the base is kept, otherwise the text is
    // empty.
    if (!m_doc) {
        if (!known)
            value = QString();
        return true;
    }
    // The kind decides the sides. For kind 1 Org1 is the document's organisation and Org2 the own
    // one; for kind -2 it is the other way round; for kinds 2 and -1 both are the own one. Another
    // kind, such as 3, keeps the base value or gives an empty text.
    const int kind = m_doc->DocTypeID().toInt();
    auto own = [this] { return GetCurrentOrg(GetSession())->Name(); };
    if (num1) {
        value = m_doc->NumReg();
    } else if (dat1) {
        value = m_doc->DatReg().toDate();
    } else if (org1 && kind == 1) {
        value = m_doc->OrgName();
    } else if (org1 && (kind == 2 || kind == -1 || kind == -2)) {
        value = own();
    } else if (org2 && kind == -2) {
        value = m_doc->OrgName();
    } else if (org2 && (kind == -1 || kind == 1 || kind == 2)) {
        value = own();
    } else if (!known) {
        // the shared variables do not know the name: an empty text rather than a failed print
        value = QString();
    }
    return true;
}

// --- the presence check act ------------------------------------------------------------------------

TFormRepActPresence::TFormRepActPresence(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Акт проверки наличия БСО"));
    resize(900, 620);
    QVBoxLayout *layout = settingsLayout(this);
    DateAt = addDateBox(SettingsPage(), layout);
    rgChoice = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Выбор"), "rgChoice",
        {QStringLiteral("По внутренним подразделениям"), QStringLiteral("По внешним организациям")});
    auto *boxes = new QHBoxLayout;
    lbMol = new TBsoSelectionList(TBsoSelectionList::Mols, QStringLiteral("МОЛы (Кассиры)"), SettingsPage());
    lbMol->setObjectName(QStringLiteral("gbMol"));
    lbOrg = new TBsoSelectionList(TBsoSelectionList::Orgs, QStringLiteral("Организации"), SettingsPage());
    lbOrg->setObjectName(QStringLiteral("gbOrg"));
    boxes->addWidget(lbMol);
    boxes->addWidget(lbOrg);
    layout->addLayout(boxes, 1);
    // NeedsRefresh marks the built data as out of date. textEdited and idClicked answer to the
    // user alone, so setting the date or the choice from code does not raise it through them.
    lbMol->OnChanged = [this] { NeedsRefresh = true; };
    lbOrg->OnChanged = [this] { NeedsRefresh = true; };
    connect(DateAt, &QLineEdit::textEdited, this, [this] { NeedsRefresh = true; });
    connect(rgChoice, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { RgChoiceClick(); }); });
    lbOrg->setEnabled(false);

    DataGrid *grid = Grid();
    const int invoice = grid->addBand(QStringLiteral("По данным накладной"));
    BsoAddColumns(grid, invoice,
        {{"OrgName", "Организация"}, {"PdrName", "Подразделение"}, {"MolName", "МОЛ"},
            {"BSOTypeCodeSim", "Типы бланков"}, {"PCount", "Кол-во"}, {"PSumNde", "Стоимость"},
            {"KodAvia", "Код АК"}, {"StartNum", "Начальный номер"}, {"EndNum", "Конечный номер"}});
    const int fact = grid->addBand(QStringLiteral("Фактически"));
    BsoAddColumns(grid, fact,
        {{"FactCount", "Кол-во"}, {"FactSum", "Стоимость"}, {"FactStartNum", "Начальный номер"},
            {"FactEndNum", "Конечный номер"}});

    // the template page's print opens the preview window of the act
    if (auto *bar = TemplatePage()->findChild<QToolBar *>()) {
        QAction *print = bar->addAction(QStringLiteral("Печать"));
        print->setObjectName(QStringLiteral("ToolButton9"));
        connect(print, &QAction::triggered, this, [this] { RunGuarded([this] { ToolButton9Click(); }); });
    }
}

TFormRepActPresence::~TFormRepActPresence() = default;

int TFormRepActPresence::GetPageFlags() const
{
    return FlagTemplate;
}

void TFormRepActPresence::RgChoiceClick()
{
    NeedsRefresh = true;
    // Choice 1 is external organisations. The closed box is emptied, or its names would still be
    // printed by the Filtr variable, which joins both lists.
    const bool byOrg = rgChoice->checkedId() == 1;
    lbOrg->setEnabled(byOrg);
    lbMol->setEnabled(!byOrg);
    (byOrg ? lbMol : lbOrg)->Clear();
}

bool TFormRepActPresence::CheckParams()
{
    if (!BsoCheckReportDate(DateAt, NotADate, m_date, NeedsRefresh))
        return false;
    DataGrid *grid = Grid();
    // Mode, grouping and columns are set together on each check, since Condition reads the mode
    // while the grid shows the columns. Organisations are mode 14 and hide the sub-division and
    // person; sub-divisions are mode 13 and hide the organisation. The unused box is emptied here
    // as well, whether or not the choice was clicked.
    if (rgChoice->checkedId() == 1) {
        BsoGroupOnly(grid, "OrgName");
        BsoShowColumn(grid, "PdrName", false);
        BsoShowColumn(grid, "MolName", false);
        ReportMode = 14;
        lbOrg->setEnabled(true);
        lbMol->Clear();
    } else {
        BsoShowColumn(grid, "OrgName", false);
        BsoGroupOnly(grid, "PdrName");
        BsoShowColumn(grid, "MolName", true);
        ReportMode = 13;
        lbMol->setEnabled(true);
        lbOrg->Clear();
    }
    return true;
}

QString TFormRepActPresence::Condition() const
{
    // The sub-division column tells the holders apart: it is null for external organisations and
    // filled for internal holders. If the id list gives an empty text, mode 14 leaves " and
    // a.pdr_id is null", and bare passes on "a.pdr_id is null", which is not limited to certain
    // organisations.
    if (ReportMode == 14)
        return part(BsoIdsIn(QStringLiteral("a.org_id"), lbOrg->Ids())) + QStringLiteral(" and a.pdr_id is null");
    return part(BsoIdsIn(QStringLiteral("a.mol_id"), lbMol->Ids())) + QStringLiteral(" and a.pdr_id is not null");
}

void TFormRepActPresence::BuildReportData()
{
    // Without a mode set by CheckParams nothing is queried and the data list is left as it was.
    if (ReportMode != 13 && ReportMode != 14)
        return;
    SetDataList(presence(GetSession(), Condition(), m_date));
}

bool TFormRepActPresence::frReportGetValue(const QString &name, QVariant &value)
{
    if (name.compare(QLatin1String("DateAt"), Qt::CaseInsensitive) == 0) {
        value = m_date.toDate();
        return true;
    }
    if (name.compare(QLatin1String("Filtr"), Qt::CaseInsensitive) == 0) {
        // An empty box contributes nothing, not even its lead: persons A and B alone give " МОЛ -
        // A, B".
        value = QString(joinedNames(QStringLiteral("орг.- "), lbOrg->Names())
            + joinedNames(QStringLiteral(" МОЛ - "), lbMol->Names()));
        return true;
    }
    return TFormBaseReport::frReportGetValue(name, value);
}

void TFormRepActPresence::ToolButton9Click()
{
    TREngine *engine = Engine();
    engine->setDataset(QStringLiteral("DataSet"), Dataset());
    const TRPreparedReport prepared = engine->prepare();
    // The window is made once and kept, with the form as the Qt parent that deletes it; closing it
    // merely hides it. Later presses replace the report in the same preview.
    if (!m_previewWindow) {
        m_previewWindow = new QDialog(this);
        m_previewWindow->setObjectName(QStringLiteral("ActPreview"));
        m_previewWindow->setWindowTitle(windowTitle());
        m_previewWindow->resize(900, 700);
        auto *layout = new QVBoxLayout(m_previewWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        m_ownPreview = new TRPreview(m_previewWindow);
        m_ownPreview->setEngine(engine);
        layout->addWidget(m_ownPreview);
    }
    m_ownPreview->setReport(prepared);
    m_previewWindow->show();
}

// --- the presence list -------------------------------------------------------------------------------

TFormRepVedPresence::TFormRepVedPresence(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Ведомость наличия БСО"));
    resize(900, 620);
    QVBoxLayout *layout = settingsLayout(this);
    DateAt = addDateBox(SettingsPage(), layout);
    rgFilter = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Фильтр"), "rgFilter",
        {QStringLiteral("Организация"), QStringLiteral("Подразделение"), QStringLiteral("МОЛ")});
    auto *boxes = new QHBoxLayout;
    lbOrg = new TBsoSelectionList(TBsoSelectionList::Orgs, QStringLiteral("Организации"), SettingsPage());
    lbOrg->setObjectName(QStringLiteral("gbOrg"));
    FramePdr = new TFramePdrFilter(SettingsPage());
    FramePdr->setObjectName(QStringLiteral("FramePdr"));
    lbMol = new TBsoSelectionList(TBsoSelectionList::Mols, QStringLiteral("МОЛы (Кассиры)"), SettingsPage());
    lbMol->setObjectName(QStringLiteral("gbMol"));
    boxes->addWidget(lbOrg);
    boxes->addWidget(FramePdr);
    boxes->addWidget(lbMol);
    layout->addLayout(boxes, 1);
    lbOrg->OnChanged = [this] { NeedsRefresh = true; };
    lbMol->OnChanged = [this] { NeedsRefresh = true; };
    connect(DateAt, &QLineEdit::textEdited, this, [this] { NeedsRefresh = true; });
    connect(rgFilter, &QButtonGroup::idClicked, this, [this] { RunGuarded([this] { RgFilterClick(); }); });

    BsoAddColumns(Grid(), -1,
        {{"OrgName", "Организация"}, {"PdrName", "Подразделение"}, {"MolName", "МОЛ"},
            {"BSOTypeCodeSim", "Типы бланков"}, {"PCount", "Кол-во"}, {"KodAvia", "Код АК"},
            {"StartNum", "Начальный номер"}, {"EndNum", "Конечный номер"}, {"PCostNde", "Учетная цена"},
            {"PSumNde", "Учетная сумма"}, {"DatIn", "Дата прихода"}});
    RgFilterClick();
    NeedsRefresh = true;
    // the title's macros read the boxes
    SetTitleTemplate(QStringLiteral("Ведомость наличия БСО на [Дата] [Тип]"));
}

void TFormRepVedPresence::FormShow()
{
    TFormBaseReport::FormShow();
    // Repeated after the base has shown the form, so the open box follows whatever choice is set
    // by then.
    RgFilterClick();
}

int TFormRepVedPresence::GetPageFlags() const
{
    return FlagGrid;
}

void TFormRepVedPresence::RgFilterClick()
{
    // One box is open at a time, but the others keep their contents: Condition reads just the box
    // of the checked filter.
    const int filter = rgFilter->checkedId();
    lbOrg->setEnabled(filter == 0);
    FramePdr->setEnabled(filter == 1);
    lbMol->setEnabled(filter == 2);
}

bool TFormRepVedPresence::CheckParams()
{
    // The sub-division frame has no change callback here, so its flag is polled. It is lowered
    // once read, or each later check would ask for a rebuild.
    if (FramePdr->Modified) {
        FramePdr->Modified = false;
        NeedsRefresh = true;
    }
    if (!BsoCheckReportDate(DateAt, NotADateVed, m_date, NeedsRefresh))
        return false;
    ReportMode = 10;
    // the grid's layout is kept per report kind
    ReloadSheets(QString::number(ReportMode));
    return true;
}

QString TFormRepVedPresence::Condition() const
{
    // Filter 0 limits by organisation, 1 by sub-division, 2 by person. With no button checked the
    // id is -1, and the empty condition leaves the query limited by the date alone.
    switch (rgFilter->checkedId()) {
    case 0:
        return part(BsoIdsIn(QStringLiteral("a.org_id"), lbOrg->Ids()));
    case 1: {
        QList<TObjectID> ids;
        if (TPDList *chosen = FramePdr->List())
            for (int i = 0; i < chosen->Count(); ++i)
                ids << chosen->Item(i)->GetID();
        return part(BsoIdsIn(QStringLiteral("a.pdr_id"), ids));
    }
    case 2:
        return part(BsoIdsIn(QStringLiteral("a.mol_id"), lbMol->Ids()));
    }
    return QString();
}

void TFormRepVedPresence::BuildReportData()
{
    if (ReportMode != 10)
        return;
    SetDataList(presence(GetSession(), Condition(), m_date));
}

// The two name parts are joined by a space and trimmed, so with persons alone the text starts at
// "По МОЛам: " without a gap. Macros of other names go to the base.
void TFormRepVedPresence::GetMacroValue(const QString &name, QString &value)
{
    if (name == QStringLiteral("Дата")) {
        value = m_date.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    } else if (name == QStringLiteral("Тип")) {
        // each part only when its list names someone: no heading with nothing after it
        value = QString(joinedNames(QStringLiteral("По организациям: "), lbOrg->Names()) + u' '
                        + joinedNames(QStringLiteral("По МОЛам: "), lbMol->Names()))
                    .trimmed();
    } else {
        TFormBaseReport::GetMacroValue(name, value);
    }
}

// --- the inventory list ------------------------------------------------------------------------------

TFormInventarizationOpis::TFormInventarizationOpis(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Инвентаризационная опись"));
    resize(900, 620);
    QVBoxLayout *layout = settingsLayout(this);
    DateAt = addDateBox(SettingsPage(), layout);
    rgChoice = BsoAddRadioGroup(SettingsPage(), layout, QStringLiteral("Выбор"), "rgChoice",
        {QStringLiteral("По внутренним подразделениям"), QStringLiteral("По внешним организациям")});
    auto *boxes = new QHBoxLayout;
    lbMol = new TBsoSelectionList(TBsoSelectionList::Mols, QStringLiteral("МОЛы (Кассиры)"), SettingsPage());
    lbMol->setObjectName(QStringLiteral("gbMol"));
    lbType = new TBsoSelectionList(TBsoSelectionList::Types, QStringLiteral("Типы бланков"), SettingsPage());
    lbType->setObjectName(QStringLiteral("gbType"));
    boxes->addWidget(lbMol);
    boxes->addWidget(lbType);
    layout->addLayout(boxes, 1);
    // The tick does not enter the query condition; it decides in RowValue whether the actual-stock
    // cells are filled or left blank.
    cbFact = new QCheckBox(QStringLiteral("Заполнять фактическое наличие по данным бухучёта"), SettingsPage());
    cbFact->setObjectName(QStringLiteral("cbFact"));
    layout->addWidget(cbFact);
    lbMol->OnChanged = [this] { NeedsRefresh = true; };
    lbType->OnChanged = [this] { NeedsRefresh = true; };
    connect(DateAt, &QLineEdit::textEdited, this, [this] { NeedsRefresh = true; });
    connect(DateAt, &QLineEdit::editingFinished, this, [this] { NeedsRefresh = true; });
    connect(rgChoice, &QButtonGroup::idClicked, this, [this] { NeedsRefresh = true; });
    connect(cbFact, &QCheckBox::toggled, this, [this] { NeedsRefresh = true; });
}

void TFormInventarizationOpis::FormShow()
{
    // The working date is set before the base shows the form, so it is already in the box by then,
    // and it replaces an earlier date on each show.
    DateAt->SetDate(GetDateWork(GetSession()));
    TFormBaseReport::FormShow();
}

int TFormInventarizationOpis::GetPageFlags() const
{
    return FlagTemplate;
}

bool TFormInventarizationOpis::CheckParams()
{
    if (!BsoCheckReportDate(DateAt, NotADate, m_date, NeedsRefresh))
        return false;
    ReportMode = rgChoice->checkedId() == 1 ? 14 : 13;
    return true;
}

QString TFormInventarizationOpis::Condition() const
{
    // The holder term is never empty, so bare always has a leading "and" to take off. Persons and
    // blank types narrow either mode. With a term X for persons and Y for types, mode 13 sends
    // "a.pdr_id is not null and X and Y".
    const QString holder
        = ReportMode == 14 ? QStringLiteral(" and a.pdr_id is null") : QStringLiteral(" and a.pdr_id is not null");
    return holder + part(BsoIdsIn(QStringLiteral("a.mol_id"), lbMol->Ids()))
        + part(BsoIdsIn(QStringLiteral("a.type_id"), lbType->Ids()));
}

void TFormInventarizationOpis::BuildData()
{
    TFormBaseReport::BuildData();
    // The extra fields reach through the pack to the names of its sub-division, person and post.
    // They go in after the base has built the data, as the dataset must be active. The three are
    // added together, so finding the last one shows that they are there and need not be added
    // again.
    if (Dataset()->Active() && Dataset()->FieldIndex(QStringLiteral("Mol.Post.Name")) < 0)
        Dataset()->ExtendDefaultFields(&TpdBSOObj::staticMetaObject,
            {QStringLiteral("Pdr.Name"), QStringLiteral("Mol.Name"), QStringLiteral("Mol.Post.Name")});
}

void TFormInventarizationOpis::BuildReportData()
{
    if (ReportMode != 13 && ReportMode != 14)
        return;
    SetDataList(presence(GetSession(), Condition(), m_date));
}

bool TFormInventarizationOpis::RowValue(int row, const QString &name, QVariant &value)
{
    // The order carries meaning: the index picks the case below, and indexes under 3 are text
    // while the rest are numbers. A new name has to be put in with both in mind.
    static const QStringList names {QStringLiteral("NumFrom"), QStringLiteral("NumTo"), QStringLiteral("Seria"),
        QStringLiteral("Nominal"), QStringLiteral("Kol"), QStringLiteral("Sum")};
    const int which = names.indexOf(name);
    if (which < 0)
        return false;
    TPDList *list = DataList();
    TpdBSOObj *pack = list && row >= 0 && row < list->Count() ? qobject_cast<TpdBSOObj *>(list->Item(row)) : nullptr;
    if (!cbFact->isChecked() || !pack) {
        // An unticked box or a missing pack, as for row -1, gives empty text for the number bounds
        // and series and 0 for price, count and sum. The variable is still answered and not passed
        // to the base.
        value = which < 3 ? QVariant(QString()) : QVariant(0);
        return true;
    }
    switch (which) {
    case 0:
        value = pack->StartNumOnly();
        break;
    case 1:
        value = pack->EndNumOnly();
        break;
    case 2:
        value = pack->Serial();
        break;
    case 3:
        value = pack->PCostNde();
        break;
    case 4:
        // Both ends belong to the pack: numbers 100 to 149 make 50 blanks, hence the + 1.
        value = qint64(pack->EndNum() - pack->StartNum() + 1);
        break;
    default:
        value = pack->PSumNde();
        break;
    }
    return true;
}

bool TFormInventarizationOpis::frReportGetValue(const QString &name, QVariant &value)
{
    // The cell names are tried first, for the row the engine is on at that moment; other names go
    // to the base.
    if (RowValue(Engine()->currentRow(QStringLiteral("DataSet")), name, value))
        return true;
    return TFormBaseReport::frReportGetValue(name, value);
}

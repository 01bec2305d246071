// The editors of the report framework's text lists.
#include "report_info_forms.h"

#include <reports/form_pd_report_columns.h>
#include <reports/form_pd_report_info.h>
#include <reports/form_pd_report_params.h>
#include <reports/report_lists.h>
#include <reports/reports.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/nsi/form_base_nsi2.h>
#include <forms/nsi/form_base_nsi_info.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_types.h>
#include <forms/base/localization_res.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/fw_txt.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Provides grid editors for the report framework's text lists: report definitions, parameters,
// constants, columns, bands and vertical rows, plus a dialog for lookup settings. A shared list
// form owns the loaded list in this state, and the concrete forms add grid columns and override
// ListFileName to turn list type and list parameter into a file. LoadList detaches the dataset,
// lets CreateListByType replace the list, then attaches and opens the new one. FormShow locks a
// form that has no file or runs in bundle mode, and the button handlers check Writable before
// changing a field. The report list opens the parameter, column and band editors by passing a
// (FolderName, FormName) pair through EditorChooser.
struct TReportListEditorState
{
    // The dataset holds only a raw pointer to this list, so it has to be detached before the list
    // is replaced or destroyed.
    std::unique_ptr<TpdListTxt> list;
    // Filled by CreateListByType, so it is empty before the first load. Empty after a load means
    // the opener named nothing, and the form stays locked.
    QString fileName;
    // The title without the file path, kept because CreateListByType builds the window title anew
    // on each load.
    QString caption;
    QLabel *notice = nullptr;
    // pick columns, written back through their paths
    QStringList pickPaths;
    // The class of one row. LoadList also uses it to resolve the pick paths into extra dataset
    // fields.
    TPDClass itemClass = nullptr;
    TPDClass listClass = nullptr;
    // Also switches on sorting by number: CreateListByType returns before the sort when this is
    // false, so those lists keep the order they were read in.
    bool pathInCaption = false;
};

namespace {

const QChar ReportEditorBackslash = QLatin1Char('\\');

// Where a list type and parameter put an editor's file: the folder (made when missing, on
// disk) and the stem of the file name. An empty stem means the opener named nothing.
struct ReportEditorPlace
{
    // On disk this starts with the reports folder; in bundle mode it is relative, for example
    // "Fin\Sales".
    QString folder;
    // Serves both as the last folder level and as the start of the file name, as in
    // "Sales\Sales.info".
    QString stem;
};

// Makes parent\level\level... one checked level at a time ("Fin\Sales" is two levels).
QString reportEditorEnsurePath(QString parent, const QString &path)
{
    // Empty parts are skipped, so an empty folder name returns the parent unchanged and a doubled
    // or leading backslash adds no level.
    for (const QString &level : path.split(ReportEditorBackslash, Qt::SkipEmptyParts))
        parent = EnsureSubFolder(parent, level);
    return parent;
}

// Resolves either a report's own folder or a form's folder under "FormSettings". On disk merely
// asking for the place creates the missing folders, so callers that only want the name have that
// side effect too.
ReportEditorPlace reportEditorPlace(int listType, const QVariant &listParam)
{
    ReportEditorPlace place;
    // An array is read as a pair only under list type 1; under another list type the parameter
    // goes through the settings-name branch.
    const bool pair = listType == 1 && IsVarArray(listParam);
    if (pair) {
        // the report folder of a definition: (FolderName, FormName)
        const QVariantList parts = listParam.toList();
        // value() gives an empty variant for a missing entry, so a list that is too short ends
        // with an empty stem instead of an out-of-range access.
        const QString folderName = parts.value(0).toString();
        place.stem = parts.value(1).toString();
        if (place.stem.isEmpty())
            return place;
        // A bundle has no folders to create, so the path is only composed: "Fin" and "Sales" give
        // "Fin\Sales", and an empty folder name gives "Sales" without a leading backslash.
        if (BundleMode()) {
            place.folder = (folderName.isEmpty() ? QString() : folderName + ReportEditorBackslash) + place.stem;
        } else {
            // The folder name may hold several levels and is split, while the form name is always
            // a single level below them.
            place.folder = EnsureSubFolder(reportEditorEnsurePath(ReportsFolder(), folderName), place.stem);
        }
        return place;
    }
    // the settings of a form: a settings name (also what a column or vertical-grid book gets
    // from a list that asks for its settings under the editor's own list type)
    place.stem = listParam.toString();
    // Returning before the folder is built keeps a nameless opener from creating anything under
    // "FormSettings".
    if (place.stem.isEmpty())
        return place;
    if (BundleMode())
        place.folder = QStringLiteral("FormSettings\\") + place.stem;
    else
        place.folder = EnsureSubFolder(EnsureSubFolder(ReportsFolder(), QStringLiteral("FormSettings")), place.stem);
    return place;
}

// The editor's file for the extension; with localeFirst the extension followed by the
// locale's number when such a file exists.
QString reportEditorFile(int listType, const QVariant &listParam, const QString &extension, bool localeFirst)
{
    // For the pair ("Fin", "Sales") and ".info" the result is "Fin\Sales\Sales.info", below the
    // reports folder when on disk.
    const ReportEditorPlace place = reportEditorPlace(listType, listParam);
    // The empty result is the signal that FormShow and Writable use to lock the editor; without
    // this check the name would be a lone backslash and extension.
    if (place.stem.isEmpty())
        return QString();
    const QString base = place.folder + ReportEditorBackslash + place.stem + extension;
    if (localeFirst) {
        // The number is added straight after the extension: with locale 1049 ".column" becomes
        // ".column1049". When no such file exists the plain one is used, so edits then go to the
        // file shared by the locales.
        const QString local = base + QString::number(CurrentLocale());
        if (FileExistsEx(local, true))
            return local;
    }
    return base;
}

// One row of a column table. It lets a constructor list its plain columns as literals, in the
// order they appear in the grid.
struct ReportEditorColumn
{
    const char *name;
    const char *field;
    // A UTF-8 literal with Cyrillic text, which is why reportEditorColumns converts it with
    // fromUtf8.
    const char *caption;
    GridColumnKind kind;
    int width;
};

// The column indexes returned by AddDesignedColumn are dropped here. Button columns are therefore
// added separately, since their click handlers compare against the index.
void reportEditorColumns(DataGrid *grid, std::initializer_list<ReportEditorColumn> columns)
{
    for (const ReportEditorColumn &c : columns)
        AddDesignedColumn(grid, c.name, c.field, QString::fromUtf8(c.caption), c.kind, c.width);
}

// The parts every editor has: the notice of bundle mode above the grid, no object export or
// import, a refresh that reads the file anew.
void reportEditorSetup(TFormBaseDBGrid *form, TReportListEditorState &s, const QString &caption)
{
    form->setWindowTitle(caption);
    s.caption = caption;
    s.notice = new QLabel(form->ClientArea());
    s.notice->setObjectName(QStringLiteral("lbReadOnly"));
    s.notice->setWordWrap(true);
    s.notice->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    // Stays hidden until FormShow knows whether the list is locked and which text applies.
    s.notice->hide();
    // Only a box layout can take the notice at the top; with another kind of layout the label
    // remains a plain child of the client area.
    if (auto *layout = qobject_cast<QBoxLayout *>(form->ClientArea()->layout()))
        layout->insertWidget(0, s.notice);
    // The objects are lines of a text file here, so the two menu items are hidden when the base
    // form has them.
    for (const char *name : {"miExportObjects", "miImportObjects"})
        if (QAction *item = form->MenuItem(QLatin1String(name)))
            item->setVisible(false);
    form->SetActionHandler(QStringLiteral("aRefresh"), [form] { form->LoadList(); });
    form->ClientArea()->setMinimumSize(640, 320);
}

// A missing pick object gives an empty choice list rather than a null access.
QStringList reportEditorPickNames(TPickObject *pick)
{
    return pick ? pick->Names() : QStringList();
}

} // namespace

// --- shared ----------------------------------------------------------------------------------------

report_editors::TChooser &report_editors::EditorChooser()
{
    // Returned by reference, so assigning another function replaces the chooser for the editors
    // here. The value goes in as the current key and comes back as the chosen one, and callers use
    // it only when the result is true.
    static TChooser chooser = [](TFormClass cls, const QString &keyField, QVariant &value, const QVariant &listParam,
                                 int listType) {
        return TFormBaseDBGrid::SelectFiltered(cls, keyField, value, nullptr, true, nullptr, QString(), false, false,
                                               QString(), listParam, listType, nullptr);
    };
    return chooser;
}

report_editors::TFileDialog &report_editors::FileDialog()
{
    // Replaceable in the same way as the chooser. An empty string means the user cancelled, and
    // FrfPathButtonClick relies on that.
    static TFileDialog dialog = [](QWidget *parent, const QString &filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    return dialog;
}

QString report_editors::BundleReadOnlyText()
{
    return QStringLiteral("Настройки читаются из пакета программы: изменения здесь не сохранились бы, "
                          "поэтому список открыт только для просмотра.");
}

QString report_editors::NothingNamedText()
{
    return QStringLiteral("Не указан отчет или форма: настраивать нечего. Эти настройки открываются из окна списка "
                          "(контекстное меню «Администратор»: «Настройка внешних колонок», «Настройка фильтра», "
                          "«Настройка вертикального грида») или из настройки отчета.");
}

// --- the shared list form ---------------------------------------------------------------------------

TFormBaseReportListEditor::TFormBaseReportListEditor(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportListEditor(owner, keySuffix, QStringLiteral("Параметры"), &TpdReportInfoBase::staticMetaObject,
                                &TpdReportInfoBaseList::staticMetaObject)
{
}

// Derived constructors run after this one, so they find the state and the notice ready when they
// add their columns.
TFormBaseReportListEditor::TFormBaseReportListEditor(QWidget *owner, const QString &keySuffix, const QString &caption,
                                                     TPDClass itemClass, TPDClass listClass, bool pathInCaption)
    : TFormBaseDBGrid(owner, keySuffix)
    , s(std::make_unique<TReportListEditorState>())
{
    // The starting value, under which a pair is read as a report folder; ListFileName overrides
    // look at it when they choose a file.
    ListType = 1;
    s->itemClass = itemClass;
    s->listClass = listClass;
    s->pathInCaption = pathInCaption;
    reportEditorSetup(this, *s, caption);
}

// The state, and with it the list, is destroyed before the base form. The dataset is closed and
// detached first so that it does not keep a pointer to a freed list.
TFormBaseReportListEditor::~TFormBaseReportListEditor()
{
    Dataset()->Close();
    Dataset()->SetPDList(nullptr);
}

// Null before the first load. The pointer is good only until the next LoadList, which destroys the
// list behind it.
TpdListTxt *TFormBaseReportListEditor::Lines() const
{
    return s->list.get();
}

QString TFormBaseReportListEditor::FileName() const
{
    return s->fileName;
}

// The shared form names no file, so without an override it shows an empty, locked list.
QString TFormBaseReportListEditor::ListFileName()
{
    return QString();
}

// Must run with the dataset detached, as LoadList does, because resetting the pointer destroys the
// list that was shown before.
void TFormBaseReportListEditor::CreateListByType()
{
    s->fileName = ListFileName();
    if (s->fileName.isEmpty()) {
        // With nothing to edit the grid still needs a list to show, so an empty one of the wanted
        // class is made; a plain TpdListTxt stands in when the class cannot be created as one.
        auto *list = qobject_cast<TpdListTxt *>(TFWObject::CreateInstance(s->listClass, GetSession()));
        if (!list)
            list = new TpdListTxt(GetSession());
        // A list made by hand has to be told its row class; in the other branch CreateFromFile
        // receives it as an argument.
        list->SetPDClass(s->itemClass);
        s->list.reset(list);
    } else {
        // The state takes over the list that CreateFromFile returns and frees the previous one.
        s->list.reset(TpdListTxt::CreateFromFile(GetSession(), s->itemClass, s->fileName, s->listClass));
    }
    if (!s->pathInCaption)
        return;
    // Sorted before LoadList attaches the list, so the grid opens with the rows already in number
    // order.
    if (auto *columns = qobject_cast<TpdReportColumnList *>(s->list.get()))
        columns->SortByNum();
    else if (auto *rows = qobject_cast<TpdReportVColumnList *>(s->list.get()))
        rows->SortByNum();
    setWindowTitle(s->fileName.isEmpty() ? s->caption : s->caption + QLatin1Char(' ') + s->fileName);
}

// The order matters: the dataset is closed and detached before CreateListByType frees the old
// list, and the new list is attached before opening. Refresh takes the same path, so edits that
// were not posted are not carried over.
void TFormBaseReportListEditor::LoadList()
{
    BeforeLoadList();
    TPDListDataset *ds = Dataset();
    ds->Close();
    ds->SetPDList(nullptr);
    CreateListByType();
    ds->SetPDList(s->list.get());
    // The grid is bound on the first load; later loads find it bound to the same dataset and leave
    // it alone.
    if (DBGrid()->dataset() != ds)
        DBGrid()->setDataset(ds);
    ds->Open();
    // Pick columns read through a path such as "TypeObject.Name", into an object held by the row.
    // These fields are added after opening, on every load, under the same names the grid columns
    // use.
    if (!s->pickPaths.isEmpty())
        ds->ExtendDefaultFields(s->itemClass, s->pickPaths, s->pickPaths);
}

// Rows are typed directly in the grid, without a separate card form. This is why FormShow has to
// lock an editor without a file before the grid appears.
bool TFormBaseReportListEditor::IsInplaceEdit()
{
    return true;
}

// Locks twice: before the base call by asking ListFileName, as the stored name is not filled yet,
// and after it by the name the load has left. This method never unlocks the list.
void TFormBaseReportListEditor::FormShow()
{
    // Locked before the grid shows: entering an empty in-place grid starts a row, which an
    // editor of nothing would save into a file without a name.
    if (BundleMode() || ListFileName().isEmpty())
        SetListReadOnly(true);
    TFormBaseDBGrid::FormShow();
    // In bundle mode the lists come from the bundle while edits would go to files that nothing
    // reads: the list is locked and the notice says why. A list of nothing is locked too.
    const bool bundle = BundleMode();
    // When both reasons hold, the text about nothing being named wins, because the bundle text
    // would not explain an empty list.
    if (bundle || s->fileName.isEmpty()) {
        SetListReadOnly(true);
        // opened from the tree no report or list is named: say where these settings are opened
        s->notice->setText(s->fileName.isEmpty() ? report_editors::NothingNamedText()
                                                 : report_editors::BundleReadOnlyText());
        s->notice->show();
    } else {
        s->notice->hide();
    }
}

// The common gate of the button handlers. It also asks for an open dataset with at least one row,
// since they read and change the current row.
bool TFormBaseReportListEditor::Writable()
{
    TPDListDataset *ds = Dataset();
    return !BundleMode() && !s->fileName.isEmpty() && !ListReadOnly() && ds->Active() && !ds->IsEmpty();
}

// A row already being edited or inserted keeps its state; only a browsed row is switched to
// editing. The change is left unposted, so the user can still cancel it together with the rest of
// the row.
void TFormBaseReportListEditor::SetField(const QString &field, const QVariant &value)
{
    TPDListDataset *ds = Dataset();
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(field, value);
}

// Unlike SetField this finishes the row at once, so other pending edits of the same row are posted
// with it.
void TFormBaseReportListEditor::SetAndPost(const QString &field, const QVariant &value)
{
    SetField(field, value);
    Dataset()->Post();
}

// Has to be called before the list loads, in practice from a constructor, because LoadList turns
// the recorded paths into dataset fields.
int TFormBaseReportListEditor::AddPickColumn(const char *name, const char *field, const QString &caption,
                                             const QStringList &names, int width)
{
    DataGrid *grid = DBGrid();
    const int column = AddDesignedColumn(grid, name, field, caption, GridColumnKind::PickList, width);
    // column() gives a definition to work on, so the choice list is set there and written back
    // with setColumn.
    GridColumn def = grid->column(column);
    def.editor.items = names;
    grid->setColumn(column, def);
    s->pickPaths << QLatin1String(field);
    return column;
}

// --- report list -------------------------------------------------------------------------------------

TFormBaseReportInfo::TFormBaseReportInfo(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportListEditor(owner, keySuffix, QStringLiteral("Настройка отчетов"), &TpdReportInfo::staticMetaObject,
                                &TpdReportInfoList::staticMetaObject)
{
    DataGrid *grid = DBGrid();
    reportEditorColumns(grid, {
        {"DBGridKod", "Kod", "Код", GridColumnKind::Text, 80},
        {"DBGridFolderName", "FolderName", "Папка", GridColumnKind::Text, 90},
        {"DBGridFormName", "FormName", "Имя формы", GridColumnKind::Text, 120},
        {"DBGridName", "Name", "Название", GridColumnKind::Text, 180},
    });
    // The index is kept for the click handler below, which tells the two button columns apart by
    // it.
    const int pdClass = AddDesignedColumn(grid, "DBGridPDClass", "PDClass", QStringLiteral("PD класс"),
                                          GridColumnKind::Button, 110);
    reportEditorColumns(grid, {
        {"DBGridInfo", "Info", "Описание", GridColumnKind::Text, 160},
        {"DBGridIsGrid", "IsGrid", "Грид", GridColumnKind::Check, 45},
        {"DBGridIsReport", "IsReport", "Отчет", GridColumnKind::Check, 45},
        {"DBGridIsPivotGrid", "IsPivotGrid", "Аналитический отчет", GridColumnKind::Check, 70},
        {"DBGridIsChart", "IsChart", "График", GridColumnKind::Check, 50},
        {"DBGridIsWeb", "IsWeb", "Браузер", GridColumnKind::Check, 55},
    });
    const int frf = AddDesignedColumn(grid, "DBGridFrfPath", "FrfPath", QStringLiteral("Использовать FR3"),
                                      GridColumnKind::Button, 110);
    AddDesignedColumn(grid, "DBGridIsBin", "IsBin", QStringLiteral("В пакете"), GridColumnKind::Check, 55);
    // A temporary definition, used only to read the names its pick object offers; it is not part
    // of the list.
    TpdReportInfo probe;
    AddPickColumn("DBGridTypeSession", "TypeSession.Name", QStringLiteral("Сессия"),
                  reportEditorPickNames(probe.TypeSession()), 110);
    // The indexes are captured by value because the constructor's locals are gone when a click
    // comes. Clicks on other columns fall through without effect.
    connect(grid, &DataGrid::buttonClicked, this, [this, pdClass, frf](int column, int, int) {
        if (column == pdClass)
            RunGuarded([this] { PDClassButtonClick(); });
        else if (column == frf)
            RunGuarded([this] { FrfPathButtonClick(); });
    });
    // The form action opens the report's parameters instead of a card for the row, and its caption
    // is changed to match.
    SetActionHandler(QStringLiteral("aForm"), [this] { OpenParamsEditor(); });
    if (QAction *form = Action(QStringLiteral("aForm")))
        form->setText(QStringLiteral("Параметры отчета"));
    QAction *columns = pmMainMenu()->addAction(QStringLiteral("Настройка колонок"));
    columns->setObjectName(QStringLiteral("miColumns"));
    connect(columns, &QAction::triggered, this, [this] { RunGuarded([this] { OpenColumnsEditor(); }); });
    QAction *bands = pmMainMenu()->addAction(QStringLiteral("Настройка Бандов грида"));
    bands->setObjectName(QStringLiteral("miBands"));
    connect(bands, &QAction::triggered, this, [this] { RunGuarded([this] { OpenBandsEditor(); }); });
    // under list type 2 only the definitions of the named class, its ancestors and descendants
    connect(Dataset(), &TPDListDataset::filterRecord, this, [this](TPDObject *object, bool *accept) {
        // Looked up for each record, so a changed list parameter takes effect without
        // reconnecting. With no class to compare, the handler returns and leaves the accept flag
        // as it was.
        const TPDClass cls = ListType == 2 ? FindPDClass(GetListParam().toString()) : nullptr;
        if (!cls)
            return;
        const auto *info = qobject_cast<TpdReportInfo *>(object);
        // A definition whose class is empty or unknown is rejected. With classes A, B from A, and
        // C and D both from B, naming C keeps the definitions of A, B and C but drops those of D.
        const TPDClass own = info ? FindPDClass(info->PDClass()) : nullptr;
        *accept = own && (own->inherits(cls) || cls->inherits(own));
    });
}

QString TFormBaseReportInfo::ListFileName()
{
    return GetReportsListPath(GetSession());
}

// The filter is off while the list is replaced and comes back only for list type 2 with a class
// that can be found; otherwise the whole list is shown.
void TFormBaseReportInfo::LoadList()
{
    Dataset()->SetFiltered(false);
    TFormBaseReportListEditor::LoadList();
    Dataset()->SetFiltered(ListType == 2 && FindPDClass(GetListParam().toString()));
}

// The current class goes into the selection as the starting value and is overwritten by the
// choice. Cancelling leaves the field alone, and a chosen name stays unposted.
void TFormBaseReportInfo::PDClassButtonClick()
{
    if (!Writable())
        return;
    QVariant name = Dataset()->FieldValue(QStringLiteral("PDClass"));
    if (SelectFromNsi(QStringLiteral("Name"), name, 6101))
        SetField(QStringLiteral("PDClass"), name.toString());
}

// Stores a bare name, without folder or extension: choosing "C:\Forms\Sales.FR3" sets "Sales".
void TFormBaseReportInfo::FrfPathButtonClick()
{
    if (!Writable())
        return;
    const QString file = report_editors::FileDialog()(this, QStringLiteral("*.fr3"));
    if (file.isEmpty())
        return;
    QString name = QFileInfo(file).fileName();
    // The search ignores case, and the four characters removed are the dot and "fr3". A file with
    // another extension keeps its full name.
    const int at = int(name.indexOf(QLatin1String(".fr3"), 0, Qt::CaseInsensitive));
    if (at >= 0)
        name.remove(at, 4);
    SetField(QStringLiteral("FrfPath"), name);
}

// Shared by the three openers below. It passes the current row's folder and form names under list
// type 1, the combination reportEditorPlace reads as a report folder. Writable is not asked, so
// the settings can also be viewed in bundle mode, where the opened editor locks itself.
void TFormBaseReportInfo::openSubEditor(TFormClass cls)
{
    TPDListDataset *ds = Dataset();
    // Without a current row there are no names to pass on.
    if (!ds->Active() || ds->IsEmpty())
        return;
    const QVariantList pair{ds->FieldValue(QStringLiteral("FolderName")).toString(),
                            ds->FieldValue(QStringLiteral("FormName")).toString()};
    // The chooser needs a variable for the key, but the editor is opened for its own sake and the
    // result is ignored.
    QVariant value;
    report_editors::EditorChooser()(cls, QStringLiteral("ID"), value, pair, 1);
}

void TFormBaseReportInfo::OpenParamsEditor()
{
    openSubEditor(&TFormBaseReportInfoLine::staticMetaObject);
}

void TFormBaseReportInfo::OpenColumnsEditor()
{
    openSubEditor(&TFormBaseReportColumn::staticMetaObject);
}

void TFormBaseReportInfo::OpenBandsEditor()
{
    openSubEditor(&TFormBaseReportBand::staticMetaObject);
}

// --- parameters ------------------------------------------------------------------------------------

TFormBaseReportInfoBase::TFormBaseReportInfoBase(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportInfoBase(owner, keySuffix, QStringLiteral("Параметры"), &TpdReportInfoBase::staticMetaObject,
                              &TpdReportInfoBaseList::staticMetaObject)
{
}

// Derived parameter forms pass their own row and list classes here and append their columns after
// these common ones.
TFormBaseReportInfoBase::TFormBaseReportInfoBase(QWidget *owner, const QString &keySuffix, const QString &caption,
                                                 TPDClass itemClass, TPDClass listClass)
    : TFormBaseReportListEditor(owner, keySuffix, caption, itemClass, listClass)
{
    DataGrid *grid = DBGrid();
    TpdReportInfoBase probe;
    AddPickColumn("DBGridTypeObject", "TypeObject.Name", QStringLiteral("Тип"), reportEditorPickNames(probe.TypeObject()),
                  150);
    reportEditorColumns(grid, {
        {"DBGridNameEng", "NameEng", "Название анг.", GridColumnKind::Text, 100},
        {"DBGridName", "Name", "Название", GridColumnKind::Text, 150},
        {"DBGridInfo", "Info", "Описание", GridColumnKind::Text, 150},
    });
    // The column index is kept so that the click handler can recognise this button.
    const int setting = AddDesignedColumn(grid, "DBGridSetting", "Setting", QStringLiteral("Настройка"),
                                          GridColumnKind::Button, 150);
    reportEditorColumns(grid, {
        {"DBGridNotNull", "NotNull", "Обязательный", GridColumnKind::Check, 60},
        {"DBGridFilter", "Filter", "Фильтр", GridColumnKind::Text, 120},
    });
    connect(grid, &DataGrid::buttonClicked, this, [this, setting](int column, int, int) {
        if (column == setting)
            RunGuarded([this] { SettingButtonClick(); });
    });
}

TFormBaseReportInfoBase::TLookupDialog &TFormBaseReportInfoBase::LookupDialog()
{
    // The setting is overwritten only after the dialog is accepted; on cancel the caller's text
    // stays as it was. Being replaceable, the hook lets SettingButtonClick run with another
    // dialog.
    static TLookupDialog dialog = [](QWidget *parent, QString &setting) {
        TFormBaseReportInfoBaseDlg dlg(parent);
        dlg.SetSetting(setting);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        setting = dlg.Setting();
        return true;
    };
    return dialog;
}

// The parameter's type decides which chooser edits the setting: reference-book kinds take a book
// and field, lookups take the six-part dialog, and for other kinds the button does nothing.
void TFormBaseReportInfoBase::SettingButtonClick()
{
    if (!Writable())
        return;
    auto *param = qobject_cast<TpdReportInfoBase *>(Dataset()->GetCurrentObject());
    if (!param)
        return;
    // Works on a local string, so a cancelled chooser leaves the row untouched; the result is
    // written at the end through the dataset.
    QString setting = param->Setting();
    switch (param->TypeObject()->ValueIndex()) {
    case TpdReportInfoBase::KindRefBook:
    case TpdReportInfoBase::KindRefBookMulti:
        if (!ChooseBookFieldSetting(setting))
            return;
        break;
    case TpdReportInfoBase::KindLookup:
        if (!LookupDialog()(this, setting))
            return;
        break;
    default:
        return;
    }
    SetAndPost(QStringLiteral("Setting"), setting);
}

TFormBaseReportInfoLine::TFormBaseReportInfoLine(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportInfoBase(owner, keySuffix, QStringLiteral("Параметры отчета"), &TpdReportInfoLine::staticMetaObject,
                              &TpdReportInfoLineList::staticMetaObject)
{
    // Exists only to supply the names for the archive field's choice list.
    TpdReportInfoLine probe;
    AddPickColumn("DBGridInfoNum", "InfoNum.Name", QStringLiteral("Поле архива"), reportEditorPickNames(probe.InfoNum()),
                  90);
    reportEditorColumns(DBGrid(), {
        {"DBGridIconIndex", "IconIndex", "Картинка", GridColumnKind::Number, 60},
        {"DBGridTop", "Top", "Сверху", GridColumnKind::Number, 55},
        {"DBGridLeft", "Left", "Слева", GridColumnKind::Number, 55},
        {"DBGridLeftLabel", "LeftLabel", "Слева (надпись)", GridColumnKind::Number, 70},
        {"DBGridWidth", "Width", "Ширина", GridColumnKind::Number, 55},
        {"DBGridHint", "Hint", "Подсказка", GridColumnKind::Text, 140},
    });
}

QString TFormBaseReportInfoLine::ListFileName()
{
    // list type 2 names the filter file itself
    if (ListType == 2)
        return GetListParam().toString();
    // The list type is fixed at 1, so a pair is read as a report folder whatever other type the
    // form has. Parameter files have no variant per locale.
    return reportEditorFile(1, GetListParam(), QStringLiteral(".info"), false);
}

TFormBaseReportInfoConst::TFormBaseReportInfoConst(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportInfoBase(owner, keySuffix, QStringLiteral("Настройка констант"),
                              &TpdReportInfoConst::staticMetaObject, &TpdReportInfoConstList::staticMetaObject)
{
    reportEditorColumns(DBGrid(), {
        {"DBGridWeight", "Weight", "Вес", GridColumnKind::Number, 55},
        {"DBGridTask", "Task", "Задача", GridColumnKind::Text, 90},
        {"DBGridIsGlobal", "IsGlobal", "Общая", GridColumnKind::Check, 50},
        {"DBGridInMainForm", "InMainForm", "В главной форме", GridColumnKind::Check, 70},
        {"DBGridEncodeType", "EncodeType", "Тип кодирования", GridColumnKind::Number, 70},
    });
    // Connected to the dataset rather than to the grid, so the check runs however the row comes to
    // be posted.
    connect(Dataset(), &TPDListDataset::beforePost, this, [this] { checkUniqueKey(); });
}

TFormBaseReportInfoConst::~TFormBaseReportInfoConst()
{
    // the settings store and the main window see the descriptions as edited
    Dataset()->Close();
    // The dataset lets go before the list is freed. Doing this here, ahead of the base destructor,
    // means the list is gone by the time the descriptions are read again; the base destructor then
    // finds nothing left to detach.
    Dataset()->SetPDList(nullptr);
    s->list.reset();
    // An exception leaving a destructor would end the program, so a failed read is only logged.
    try {
        LoadSettingsDescriptions();
    } catch (const std::exception &e) {
        qWarning("The settings descriptions are not read again: %s", qPrintable(ExceptionMessage(e)));
    }
}

QString TFormBaseReportInfoConst::ListFileName()
{
    // On disk the reports folder is created before its path is used, so the constants file has a
    // place to be written. In bundle mode nothing is written and no folder is made.
    if (!BundleMode())
        QDir().mkpath(NamedTextLocalPath(ReportsFolder()));
    return GetConstListPath();
}

void TFormBaseReportInfoConst::FormShow()
{
    // Set before the base call, so the form runs under list type 1 whatever the opener gave it.
    ListType = 1;
    TFormBaseReportInfoBase::FormShow();
}

// Compares the row about to be posted with the other rows of the list, one by one, and stops the
// post at the first equal "NameEng".
void TFormBaseReportInfoConst::checkUniqueKey()
{
    TPDListDataset *ds = Dataset();
    auto *posted = qobject_cast<TpdReportInfoConst *>(ds->GetCurrentObject());
    if (!posted || !s->list)
        return;
    for (int i = 0; i < s->list->Count(); ++i) {
        auto *other = qobject_cast<TpdReportInfoConst *>(s->list->GetItem(i));
        // The row must not clash with itself. Besides the same object, a row with the same ID is
        // skipped, but a null ID proves nothing, so two new rows without IDs are still compared.
        if (!other || other == posted || (!posted->GetID().isNull() && other->GetID() == posted->GetID()))
            continue;
        // Category rows do not occupy a name, so a constant may be called the same as a category.
        if (other->TypeObject()->ValueIndex() == TpdReportInfoBase::KindCategory)
            continue;
        // Empty names count as well: a second constant without a name is refused like any other
        // duplicate.
        if (other->NameEng() == posted->NameEng()) {
            ShowMessage(QStringLiteral("Название анг. не угикально."));
            // The message comes first, so the user knows why the row is not accepted when the
            // operation is aborted.
            ds->AbortOperation();
            return;
        }
    }
}

// --- columns, bands, vertical rows --------------------------------------------------------------------

TFormBaseReportColumn::TFormBaseReportColumn(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportListEditor(owner, keySuffix, QStringLiteral("Настройка колонок"),
                                &TpdReportColumn::staticMetaObject, &TpdReportColumnList::staticMetaObject, true)
{
    DataGrid *grid = DBGrid();
    // Supplies the choice names for the three pick columns below and goes away with the
    // constructor.
    TpdReportColumn probe;
    reportEditorColumns(grid, {
        {"DBGridNum", "Num", "№", GridColumnKind::Number, 40},
        {"DBGridName", "Name", "Название", GridColumnKind::Text, 150},
        {"DBGridFieldName", "FieldName", "Поле", GridColumnKind::Text, 110},
        {"DBGridWidth", "Width", "Ширина", GridColumnKind::Number, 55},
    });
    // Kept for the click handler, which opens the band list for this column alone.
    const int band = AddDesignedColumn(grid, "DBGridBand", "Band", QStringLiteral("Бэнд"), GridColumnKind::Button, 100);
    AddPickColumn("DBGridColumnViewType", "ColumnViewType.Name", QStringLiteral("View"),
                  reportEditorPickNames(probe.ColumnViewType()), 80);
    reportEditorColumns(grid, {
        {"DBGridPDName", "PDName", "Свойство", GridColumnKind::Text, 100},
        {"DBGridGroup", "Group", "Суммы по группе", GridColumnKind::Check, 60},
    });
    AddPickColumn("DBGridColumnType", "ColumnType.Name", QStringLiteral("Тип"), reportEditorPickNames(probe.ColumnType()),
                  90);
    reportEditorColumns(grid, {
        {"DBGridReadOnlyColumn", "ReadOnlyColumn", "Только чтение", GridColumnKind::Check, 60},
        {"DBGridOnlyAdmin", "OnlyAdmin", "Для админ.", GridColumnKind::Check, 60},
        {"DBGridFindCol", "FindCol", "Поиск", GridColumnKind::Check, 50},
        {"DBGridSumColumn", "SumColumn", "Колонка суммы", GridColumnKind::Text, 90},
        {"DBGridSumFormat", "SumFormat", "Формат суммы", GridColumnKind::Text, 90},
        {"DBGridSumGroup", "SumGroup", "Группировать", GridColumnKind::Check, 60},
        {"DBGridHideColumn", "HideColumn", "Скрыть по умолч.", GridColumnKind::Check, 60},
        {"DBGridPreviewColumn", "PreviewColumn", "Поле Preview", GridColumnKind::Check, 60},
        {"DBGridPreviewLines", "PreviewLines", "Строк Preview", GridColumnKind::Number, 60},
        {"DBGridAddToPivot", "AddToPivot", "Добавить", GridColumnKind::Check, 60},
        {"DBGridShowInPivot", "ShowInPivot", "Показать", GridColumnKind::Check, 60},
    });
    AddPickColumn("DBGridPivotColumnType", "PivotColumnType.Name", QStringLiteral("Вывести в"),
                  reportEditorPickNames(probe.PivotColumnType()), 90);
    connect(grid, &DataGrid::buttonClicked, this, [this, band](int column, int, int) {
        if (column == band)
            RunGuarded([this] { BandButtonClick(); });
    });
}

QString TFormBaseReportColumn::ListFileName()
{
    // Uses the form's own list type, so a pair leads to the report's folder only under type 1 and
    // a plain name leads to "FormSettings". A file for the current locale is preferred when it
    // exists.
    return reportEditorFile(ListType, GetListParam(), QStringLiteral(".column"), true);
}

void TFormBaseReportColumn::BandButtonClick()
{
    if (!Writable())
        return;
    // the bands of the same settings, kept under "FormSettings"
    const QVariant param = GetListParam();
    // From a pair only the form name is taken. For example, the pair ("Fin", "Sales") and the
    // plain name "Sales" both open "FormSettings\Sales\Sales.band".
    const QString name = IsVarArray(param) ? param.toList().value(1).toString() : param.toString();
    // The band is stored by name, not by ID, so the name is also the key the chooser starts from
    // and returns.
    QVariant band = Dataset()->FieldValue(QStringLiteral("Band"));
    if (report_editors::EditorChooser()(&TFormBaseReportBand::staticMetaObject, QStringLiteral("Name"), band,
                                        QVariantList{QStringLiteral("FormSettings"), name}, 1))
        SetField(QStringLiteral("Band"), band.toString());
}

// This form leaves the path flag at its default, unlike the two column editors, so the title stays
// short and the bands are not sorted.
TFormBaseReportBand::TFormBaseReportBand(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportListEditor(owner, keySuffix, QStringLiteral("Группировки колонок"), &TpdReportBand::staticMetaObject,
                                &TpdReportBandList::staticMetaObject)
{
    reportEditorColumns(DBGrid(), {
        {"DBGridName", "Name", "Название", GridColumnKind::Text, 200},
        {"DBGridNotVisible", "NotVisible", "Скрыть", GridColumnKind::Check, 60},
    });
}

QString TFormBaseReportBand::ListFileName()
{
    // The type is fixed at 1, which lets the pair built by BandButtonClick, with "FormSettings" as
    // its folder, resolve in the same way as a report's own pair.
    return reportEditorFile(1, GetListParam(), QStringLiteral(".band"), false);
}

TFormBaseReportVColumn::TFormBaseReportVColumn(QWidget *owner, const QString &keySuffix)
    : TFormBaseReportListEditor(owner, keySuffix, QStringLiteral("Настройка колонок вертикального грида"),
                                &TpdReportVColumn::staticMetaObject, &TpdReportVColumnList::staticMetaObject, true)
{
    // Used for its choice names only, as in the other editors.
    TpdReportVColumn probe;
    reportEditorColumns(DBGrid(), {
        {"DBGridNum", "Num", "№", GridColumnKind::Number, 40},
        {"DBGridName", "Name", "Название", GridColumnKind::Text, 160},
        {"DBGridFieldName", "FieldName", "Поле БД", GridColumnKind::Text, 120},
        {"DBGridGroup", "Group", "Категория", GridColumnKind::Check, 60},
    });
    AddPickColumn("DBGridColumnType", "ColumnType.Name", QStringLiteral("Тип"), reportEditorPickNames(probe.ColumnType()),
                  90);
    reportEditorColumns(DBGrid(), {
        {"DBGridOnlyAdmin", "OnlyAdmin", "Для админ.", GridColumnKind::Check, 60},
        {"DBGridHideColumn", "HideColumn", "Скрыть по умолч.", GridColumnKind::Check, 60},
    });
}

QString TFormBaseReportVColumn::ListFileName()
{
    // Follows the same rules as the column editor, with the locale variant first, under its own
    // extension.
    return reportEditorFile(ListType, GetListParam(), QStringLiteral(".vcolumn"), true);
}

// --- lookup setting dialog -----------------------------------------------------------------------------

struct TFormBaseReportInfoBaseDlg::Private
{
    // The index is the position in the setting string, so the order here must match the captions
    // and stored settings. The widgets belong to the page, not to this structure.
    QLineEdit *parts[6] = {};
    QLabel *labels[6] = {};
};

TFormBaseReportInfoBaseDlg::TFormBaseReportInfoBaseDlg(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Настройки"));
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));
    auto *page = new QWidget(pages);
    page->setObjectName(QStringLiteral("tsParam"));
    auto *grid = new QGridLayout(page);
    // The order of the captions fixes the meaning of each part; moving one would relabel settings
    // that are already stored.
    static const char *const captions[6] = {
        "PD Класс",
        "Список полей в запросе  (через разделитель ; например, a.name;a.info)",
        "Заголовки полей в запросе (через разделитель ; например, NAME;INFO)",
        "Заголовки полей в LookUp  (через разделитель ; например, Наименование;Описание)",
        "Размер полей в LookUp  (через разделитель ; например, 50;100) Пусто - DropDownAutoSize",
        "KeyField в LookUp (через разделитель ; например, ID;NAME) Пусто ID",
    };
    // Each part takes two grid rows, the label at i * 2 and the box below it: part 0 uses rows 0
    // and 1, part 5 uses rows 10 and 11.
    for (int i = 0; i < 6; ++i) {
        d->labels[i] = new QLabel(QString::fromUtf8(captions[i]), page);
        d->parts[i] = new QLineEdit(page);
        // Object names count from one, "edPart1" to "edPart6", while Part() and PartLabel() count
        // from zero.
        d->parts[i]->setObjectName(QStringLiteral("edPart") + QString::number(i + 1));
        d->labels[i]->setBuddy(d->parts[i]);
        grid->addWidget(d->labels[i], i * 2, 0, 1, 2);
        grid->addWidget(d->parts[i], i * 2 + 1, 0);
    }
    auto *classButton = new QToolButton(page);
    classButton->setObjectName(QStringLiteral("btClass"));
    classButton->setText(QStringLiteral("…"));
    // Row 1 is the box of the first part, so the button stands beside the class name it fills in.
    grid->addWidget(classButton, 1, 1);
    connect(classButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { ClassButtonClick(); }); });
    // Row 12 is the first free one after the six parts; stretching it keeps the boxes together at
    // the top.
    grid->setRowStretch(12, 1);
    pages->addTab(page, QStringLiteral("Настройка параметра"));
    layout->addWidget(pages, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

TFormBaseReportInfoBaseDlg::~TFormBaseReportInfoBaseDlg() = default;

// Splits the setting at "^". Missing parts clear their boxes, so "Book^a.name" fills two and
// empties four, and anything after the sixth part is dropped.
void TFormBaseReportInfoBaseDlg::SetSetting(const QString &setting)
{
    const QStringList parts = setting.split(QLatin1Char('^'));
    for (int i = 0; i < 6; ++i)
        d->parts[i]->setText(parts.value(i));
}

// Always writes six parts with five separators, even when the last ones are empty. "Book^a.name"
// therefore comes back as "Book^a.name^^^^", which SetSetting reads the same way.
QString TFormBaseReportInfoBaseDlg::Setting() const
{
    QStringList parts;
    for (QLineEdit *part : d->parts)
        parts << part->text();
    return parts.join(QLatin1Char('^'));
}

// An index outside 0 to 5 gives null instead of reading past the array.
QLineEdit *TFormBaseReportInfoBaseDlg::Part(int index) const
{
    return index >= 0 && index < 6 ? d->parts[index] : nullptr;
}

QLabel *TFormBaseReportInfoBaseDlg::PartLabel(int index) const
{
    return index >= 0 && index < 6 ? d->labels[index] : nullptr;
}

void TFormBaseReportInfoBaseDlg::ClassButtonClick()
{
    // ChooseReferenceBook needs this variable for a second result, which is not used here; only
    // the class name goes into the first box.
    int treeNum = 0;
    QString pdClass;
    if (ChooseReferenceBook(treeNum, pdClass))
        d->parts[0]->setText(pdClass);
}

// --- registration ------------------------------------------------------------------------------------

void RegisterReportInfoForms()
{
    // The report data classes are registered ahead of the forms that edit them.
    RegisterReportClasses();
    // The rows pair a form class with its UTF-8 caption. The band editor is absent, as the code
    // here opens it directly by its class.
    const struct
    {
        const QMetaObject *cls;
        const char *caption;
    } forms[] = {
        {&TFormBaseReportInfo::staticMetaObject, "Настройка отчетов"},
        {&TFormBaseReportInfoLine::staticMetaObject, "Настройка отчетов"},
        {&TFormBaseReportColumn::staticMetaObject, "Настройка колонок"},
        {&TFormBaseReportVColumn::staticMetaObject, "Настройка колонок вертикального грида"},
        {&TFormBaseReportInfoConst::staticMetaObject, "Настройка констант"},
    };
    for (const auto &f : forms) {
        // A class that is already registered keeps its entry, so calling this function again does
        // not register it twice.
        if (!LookupFormClass(QLatin1String(f.cls->className())))
            RegisterFormClass(f.cls, QString::fromUtf8(f.caption));
    }
}

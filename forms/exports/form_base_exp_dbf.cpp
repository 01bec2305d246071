// The DBF export form.
#include "form_base_exp_dbf.h"

#include <forms/controls/brx_controls.h>
#include "dbf_table.h"
#include <forms/base/form_base_mdi.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QTextStream>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Turns chosen SQL scripts into DBF tables for a typed period, each table written to the folder
// its script lies in. The button runs Export, which checks the period once and hands each selected
// script to exportScript; that opens the query, copies its rows into plain values and passes them
// to the table writers. The file list, the script paths and the table paths all come from one
// folder field, so whoever changes it must refresh the list. Dates are parsed afresh from the
// edits at each use, so CheckPeriod has to pass before the script variables or the file suffix are
// taken.
const QString &expDbfDateFormat()
{
    static const QString format = QStringLiteral("dd.MM.yyyy");
    return format;
}

// The whole text must fit the format: "01.02.2024" gives 1 February 2024, while an empty or
// half-filled mask, or a day such as 31.02, gives an invalid QDate. Callers must test isValid.
QDate expDbfTypedDate(const QLineEdit *edit)
{
    return QDate::fromString(edit->text(), expDbfDateFormat());
}

QLineEdit *makeExpDbfDateEdit(const char *name, QWidget *parent)
{
    auto *edit = new TbrxMaskEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The mask fixes the dots and asks for digits elsewhere, with "_" shown for a blank. It must
    // keep the same layout as expDbfDateFormat, or typed dates would stop parsing.
    edit->setInputMask(QStringLiteral("99.99.9999;_"));
    edit->setText(QString());
    return edit;
}

// The dataset's columns and rows as plain values.
TDbfExportData expDbfRead(TSDQuery *query)
{
    TDbfExportData data;
    // The columns are described before the row loop, so a result without rows still yields names
    // and types. The four column lists grow together and share the index i.
    const QSqlRecord record = query->Query().record();
    for (int i = 0; i < query->FieldCount(); ++i) {
        const QSqlField field = record.field(i);
        data.names.append(query->FieldName(i));
        data.types.append(field.metaType());
        // Qt reports a negative length or precision when it is unknown; both are stored as 0, the
        // "unknown" of TDbfExportData.
        data.lengths.append(field.length() > 0 ? field.length() : 0);
        data.decimals.append(field.precision() > 0 ? field.precision() : 0);
    }
    // Reading starts at the query's present row and leaves it at the end. Values are added in
    // column order, so position i of a row belongs to names[i].
    for (; !query->Eof(); query->Next()) {
        QVariantList values;
        for (int i = 0; i < query->FieldCount(); ++i)
            values.append(query->FieldValue(i));
        data.rows.append(values);
    }
    return data;
}

} // namespace

// The widgets and the directory model have the form or one of its children as parent, so Qt
// deletes them and these pointers own nothing.
struct TFormBaseExpDbf::Private
{
    QLineEdit *begin = nullptr;
    QLineEdit *end = nullptr;
    QCheckBox *addDate = nullptr;
    QComboBox *drive = nullptr;
    QTreeView *dirs = nullptr;
    QFileSystemModel *dirModel = nullptr;
    QListWidget *files = nullptr;
    QPushButton *run = nullptr;
    QString folder;
    // A QPointer turns null when the session is destroyed, and Session() then falls back to the
    // main session instead of using a dangling pointer.
    QPointer<TDMSession> session;
};

TFormBaseExpDbf::TFormBaseExpDbf(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormBaseExpDbf"));
    setWindowTitle(QStringLiteral("Выгрузка в DBF"));
    auto *layout = new QVBoxLayout(this);

    auto *period = new QGroupBox(QStringLiteral("Период"), this);
    period->setObjectName(QStringLiteral("gbPeriod"));
    auto *periodLayout = new QHBoxLayout(period);
    d->begin = makeExpDbfDateEdit("edpDatBegin", period);
    d->end = makeExpDbfDateEdit("edpDatEnd", period);
    periodLayout->addWidget(new QLabel(QStringLiteral("С"), period));
    periodLayout->addWidget(d->begin);
    periodLayout->addWidget(new QLabel(QStringLiteral("по"), period));
    periodLayout->addWidget(d->end);
    periodLayout->addStretch(1);
    layout->addWidget(period);

    d->addDate = new QCheckBox(QStringLiteral("Добавить период в наименование"), this);
    d->addDate->setObjectName(QStringLiteral("cbAddDatToName"));
    layout->addWidget(d->addDate);

    auto *lists = new QGridLayout;
    d->drive = new QComboBox(this);
    d->drive->setObjectName(QStringLiteral("cbDrive"));
    for (const QFileInfo &drive : QDir::drives())
        d->drive->addItem(drive.absoluteFilePath());
    d->dirModel = new QFileSystemModel(this);
    d->dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    d->dirModel->setRootPath(d->drive->currentText());
    d->dirs = new QTreeView(this);
    d->dirs->setObjectName(QStringLiteral("dirExp"));
    d->dirs->setModel(d->dirModel);
    for (int column = 1; column < d->dirModel->columnCount(); ++column)
        d->dirs->hideColumn(column);
    d->dirs->setHeaderHidden(true);
    d->files = new QListWidget(this);
    d->files->setObjectName(QStringLiteral("fileExp"));
    d->files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists->addWidget(d->drive, 0, 0);
    lists->addWidget(d->dirs, 1, 0);
    lists->addWidget(d->files, 0, 1, 2, 1);
    layout->addLayout(lists, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    d->run = new QPushButton(QStringLiteral("Выгрузить"), this);
    d->run->setObjectName(QStringLiteral("btnExport"));
    d->run->setAutoDefault(false);
    buttons->addWidget(d->run);
    layout->addLayout(buttons);

    // Connected after the drives have been added, so filling the box does not set the folder. It
    // stays empty until a drive or directory is picked or SetExportFolder is called.
    connect(d->drive, &QComboBox::currentTextChanged, this, [this](const QString &drive) {
        d->dirModel->setRootPath(drive);
        SetExportFolder(drive);
    });
    connect(d->dirs->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // The current index becomes invalid when the tree loses its current item; the
                // folder chosen before is kept then.
                if (!current.isValid())
                    return;
                d->folder = d->dirModel->filePath(current);
                RefreshFileList();
            });
    connect(d->run, &QPushButton::clicked, this, [this] { RunGuarded([this] { Export(); }); });
    StoredProperties() << QStringLiteral("edpDatBegin.text") << QStringLiteral("edpDatEnd.text");
    resize(560, 420);
}

TFormBaseExpDbf::~TFormBaseExpDbf() = default;

QLineEdit *TFormBaseExpDbf::edpDatBegin() const { return d->begin; }
QLineEdit *TFormBaseExpDbf::edpDatEnd() const { return d->end; }
QCheckBox *TFormBaseExpDbf::cbAddDatToName() const { return d->addDate; }
QComboBox *TFormBaseExpDbf::cbDrive() const { return d->drive; }
QTreeView *TFormBaseExpDbf::dirExp() const { return d->dirs; }
QListWidget *TFormBaseExpDbf::fileExp() const { return d->files; }
QPushButton *TFormBaseExpDbf::btnExport() const { return d->run; }

QDate TFormBaseExpDbf::BeginDate() const { return expDbfTypedDate(d->begin); }
QDate TFormBaseExpDbf::EndDate() const { return expDbfTypedDate(d->end); }

void TFormBaseExpDbf::SetPeriod(const QDate &begin, const QDate &end)
{
    d->begin->setText(begin.isValid() ? begin.toString(expDbfDateFormat()) : QString());
    d->end->setText(end.isValid() ? end.toString(expDbfDateFormat()) : QString());
}

QString TFormBaseExpDbf::ExportFolder() const { return d->folder; }

void TFormBaseExpDbf::SetExportFolder(const QString &folder)
{
    d->folder = folder;
    const QModelIndex index = d->dirModel->index(folder);
    if (index.isValid()) {
        // The folder is already set and the list is refreshed below. Without the blocker the
        // currentChanged handler would write the model's form of the path over the folder and read
        // the list a second time.
        const QSignalBlocker blocker(d->dirs->selectionModel());
        d->dirs->setCurrentIndex(index);
        d->dirs->scrollTo(index);
    }
    RefreshFileList();
}

void TFormBaseExpDbf::RefreshFileList()
{
    // Clearing also drops the selection, so after a refresh no script is chosen for the export.
    d->files->clear();
    if (d->folder.isEmpty())
        return;
    const QStringList names =
        QDir(d->folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    d->files->addItems(names);
}

TDMSession *TFormBaseExpDbf::Session() const
{
    return d->session ? d->session.data() : MainSession();
}

void TFormBaseExpDbf::SetSession(TDMSession *session) { d->session = session; }

bool TFormBaseExpDbf::CheckPeriod()
{
    const QDate zero(1899, 12, 30);
    const QDate begin = BeginDate();
    const QDate end = EndDate();
    // Equal dates pass, which makes a period of one day.
    if (begin.isValid() && end.isValid() && begin >= zero && end >= zero && begin <= end)
        return true;
    ShowMessage(QStringLiteral("Неверный период!"));
    d->begin->setFocus();
    return false;
}

QString TFormBaseExpDbf::GetFileSuffix() const
{
    if (!d->addDate->isChecked())
        return QString();
    const QString format = QStringLiteral("yyyy.MM.dd");
    // From 01.03.2024 to 31.03.2024 the suffix is "_2024.03.01_2024.03.31"; for the single day
    // 01.03.2024 it is "_2024.03.01".
    QString suffix = u'_' + BeginDate().toString(format);
    if (EndDate() != BeginDate())
        suffix += u'_' + EndDate().toString(format);
    return suffix;
}

void TFormBaseExpDbf::SetScriptVariables(TFWScript &script)
{
    script.AddVariable(QStringLiteral("BegDat"), QStringLiteral("TDateTime"),
                       QVariant::fromValue(TDateTime::fromDate(BeginDate())));
    script.AddVariable(QStringLiteral("EndDat"), QStringLiteral("TDateTime"),
                       QVariant::fromValue(TDateTime::fromDate(EndDate())));
}

TSDQuery *TFormBaseExpDbf::OpenExportQuery(const QString &scriptPath)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EFWError(QStringLiteral("File: ") + QFileInfo(scriptPath).fileName() + QStringLiteral(" not found"));
    TFWScript script;
    script.SetText(QString::fromUtf8(file.readAll()));
    script.SetSourceName(scriptPath);
    // The period is declared before Compile, so the script text can refer to its variables.
    SetScriptVariables(script);
    if (!script.Compile())
        throw EFWError(script.ErrorMessage());
    script.Execute();
    return OpenPDClassSQL(Session(), GetPDClass(), script.ResultText(), scriptPath);
}

void TFormBaseExpDbf::exportScript(const QString &scriptPath)
{
    TSDQuery *query = OpenExportQuery(scriptPath);
    // Closes the query on every way out, including an exception while rows are read or the table
    // is written. It does not delete the query object.
    struct CloseQuery
    {
        TSDQuery *query;
        ~CloseQuery()
        {
            if (query)
                query->Close();
        }
    } closer{query};
    // All rows are in memory before a table is touched, so an error while reading leaves an
    // existing table as it was.
    const TDbfExportData data = expDbfRead(query);
    const QFileInfo script(scriptPath);
    const QDir folder(d->folder);
    // The completeBaseName call cuts just the last extension: "sales.v2.sql" with the suffix
    // "_2024.03.01" becomes "sales.v2_2024.03.01.dbf". Its template is "inisales.v2.dbf", without
    // the period, so one template serves all periods.
    const QString table = folder.filePath(script.completeBaseName() + GetFileSuffix() + QStringLiteral(".dbf"));
    const QString templatePath = folder.filePath(QStringLiteral("ini") + script.completeBaseName() + QStringLiteral(".dbf"));
    if (QFileInfo::exists(templatePath)) {
        // the table is made anew with the template's structure, as it is without a template
        CloneDbfStructure(templatePath, table);
        AppendDbfRows(table, data);
    } else {
        WriteDbfTable(table, data);
    }
}

void TFormBaseExpDbf::Export()
{
    if (!CheckPeriod())
        return;
    for (int row = 0; row < d->files->count(); ++row) {
        const QListWidgetItem *item = d->files->item(row);
        if (!item->isSelected())
            continue;
        const QString path = QDir(d->folder).filePath(item->text());
        // A script file that has gone since the list was read is reported and skipped. An
        // exception from exportScript, by contrast, leaves the loop, so the later scripts are not
        // run and the closing message does not appear.
        if (!QFileInfo::exists(path)) {
            ShowMessage(QStringLiteral("File: ") + item->text() + QStringLiteral(" not found"));
            continue;
        }
        exportScript(path);
    }
    ShowMessage(QStringLiteral("Экспорт закончен"));
}

void RegisterExpDbfForm()
{
    // The lookup by class name makes a repeated call harmless.
    if (!LookupFormClass(QLatin1String(TFormBaseExpDbf::staticMetaObject.className())))
        RegisterFormClass(&TFormBaseExpDbf::staticMetaObject, QStringLiteral("Выгрузка в DBF"));
}

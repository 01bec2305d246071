// The report pattern form: its definition, queries, refresh and the variables of its scripts.
#include "form_base_report_pattern_int.h"

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/engine/rpt_template.h>
#include <reports/form_pd_report_columns.h>
#include <reports/form_pd_report_info.h>
#include <reports/report_pattern.h>
#include <reports/report_refresh.h>
#include <reports/report_registry.h>
#include <reports/report_variables.h>

#include <flow/exchange/flow_web_xml.h>
#include <flow/flow_reports.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_object.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/pivot_engine.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>

#include <memory>

namespace {

class TReportPatternOps : public TReportClassOps
{
public:
    void ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal, TpdTree *tree, const QString &code,
        int mode, const QVariant &addData, const QString &templateSuffix, const QString &filterName,
        const QString &, const QString &templatePath) override
    {
        const QMetaObject *formClass = cls ? cls : &TFormBaseReportPatternInt::staticMetaObject;
        std::unique_ptr<QObject> object(
            formClass->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QStringLiteral("DEF"))));
        auto *form = qobject_cast<TFormBaseReportPatternInt *>(object.get());
        if (!form)
            throw EFWError(QStringLiteral("Класс %1 не является шаблоном отчета").arg(QLatin1String(formClass->className())));
        form->DocIds = docIds;
        form->ReportCode = code;
        form->ReportMode = mode;
        form->AddData = addData;
        form->SetTreeNode(tree);
        form->FilterName = filterName;
        form->SetupReport();
        form->LoadPatternTemplate(templatePath, templateSuffix);
        if (modal) {
            form->exec();
            return;
        }
        form->setAttribute(Qt::WA_DeleteOnClose);
        object.release();
        form->show();
    }
    void PrintReport(const QMetaObject *cls, const QVariant &, bool, TpdTree *, const QString &code, int, const QVariant &,
        int, const QString &, const QString &, const QString &, const QString &) override
    {
        throw EFWError(QStringLiteral("Печать отчета %1 (%2) недоступна")
                           .arg(code, QLatin1String(cls ? cls->className() : "TFormBaseReportPatternInt")));
    }
    void ExportReportPdf(const QMetaObject *cls, const QVariant &docIds, const QString &fileName, TpdTree *tree,
        const QString &code, int mode, const QVariant &addData, int, const QString &templateSuffix,
        const QString &filterName, const QString &, const QString &templatePath, bool, const QString &folder) override
    {
        TFormBaseReportPatternInt::ExportReportPdf(
            cls, docIds, fileName, tree, code, mode, addData, templateSuffix, filterName, templatePath, folder);
    }
};

} // namespace

void TFormBaseReportPatternInt::BuildPivotFields(PivotEngine &engine, TpdReportColumnList &columns)
{
    engine.clearFields();
    columns.SortByNum();
    for (int i = 0; i < columns.Count(); ++i) {
        TpdReportColumn *column = columns.Item(i);
        if (column->AddToPivot() != 1)
            continue;
        engine.addField(pivotFieldOfReportColumn(column->FieldName(), column->Name(), column->ShowInPivot() == 1,
                                                 column->PivotColumnType()->ValueIndex(),
                                                 column->ColumnType()->ValueIndex() == 1));
    }
}

std::shared_ptr<TReportClassOps> TFormBaseReportPatternInt::ClassOps()
{
    static const std::shared_ptr<TReportClassOps> ops = std::make_shared<TReportPatternOps>();
    return ops;
}

struct TFormBaseReportPatternInt::Private
{
    std::unique_ptr<TReportPattern> pattern;
    bool setUp = false;
    QList<TSDQueryModel *> models;
    QList<TSDQueryModel *> detailModels;
};

TFormBaseReportPatternInt::TFormBaseReportPatternInt(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Шаблон отчета"));
    d->pattern = std::make_unique<TReportPattern>();
    d->pattern->SetFormClassName(QStringLiteral("TFormBaseReportPattern"));
    d->pattern->OnAddScriptVariables = [this](TReportPattern &) { AddScriptVariables(); };
    d->pattern->OnAddWebVariables = [this](TReportPattern &) { AddWebVariables(); };
    d->pattern->OnSetReportVariables = [this](TReportPattern &) { SetReportVariables(); };
    NeedsRefresh = true;
}

TFormBaseReportPatternInt::~TFormBaseReportPatternInt() = default;

QString TFormBaseReportPatternInt::ExportReportPdf(const QMetaObject *cls, const QVariant &docIds,
    const QString &fileName, TpdTree *tree, const QString &code, int mode, const QVariant &addData,
    const QString &templateSuffix, const QString &filterName, const QString &templatePath, const QString &folder)
{
    const QMetaObject *formClass = cls ? cls : &TFormBaseReportPatternInt::staticMetaObject;
    std::unique_ptr<QObject> object(formClass->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QStringLiteral("DEF"))));
    auto *form = qobject_cast<TFormBaseReportPatternInt *>(object.get());
    if (!form)
        throw EFWError(QStringLiteral("Класс %1 не является шаблоном отчета").arg(QLatin1String(formClass->className())));
    form->DocIds = docIds;
    form->ReportCode = code;
    form->ReportMode = mode;
    form->AddData = addData;
    form->SetTreeNode(tree);
    form->SetupReport();
    form->FilterName = filterName;
    form->LoadPatternTemplate(templatePath, templateSuffix);
    form->BuildData();
    const QString path = QDir(folder).filePath(fileName + QStringLiteral(".pdf"));
    TRRenderer::exportPdf(form->Engine()->prepare(), path);
    return path;
}

bool TFormBaseReportPatternInt::LoadPatternTemplate(const QString &templatePath, const QString &suffix)
{
    const TReportTemplate found = d->pattern->FindTemplate(templatePath, suffix);
    if (!found.Found)
        return false;
    Engine()->setReportTemplate(TRTemplate::loadXml(found.Text.toUtf8(), found.Path));
    return true;
}

TReportPattern *TFormBaseReportPatternInt::Pattern() const
{
    return d->pattern.get();
}

void TFormBaseReportPatternInt::SetupReport()
{
    if (d->setUp)
        return;
    d->setUp = true;
    d->pattern->SetSession(GetSession());
    d->pattern->SetTreeNode(TreeNode());
    d->pattern->SetReportCode(ReportCode);
    d->pattern->Setup();
    if (const TpdReportInfo *info = d->pattern->GetReportInfo())
        setWindowTitle(info->Name());
}

TSDQueryModel *TFormBaseReportPatternInt::QueryModel(int number, bool detail) const
{
    const QList<TSDQueryModel *> &models = detail ? d->detailModels : d->models;
    return models.value(number);
}

bool TFormBaseReportPatternInt::ArchivePreparedReport(const QString &oper, const TRPreparedReport &report)
{
    TDMSession *session = GetSession();
    const QString folder = GetReportsFolderSave(session);
    if (folder.trimmed().isEmpty())
        return false;
    const TpdReportInfo *info = d->pattern->GetReportInfo();
    const QString formName = info ? info->FormName() : QString();
    const QString fileName = formName + QLatin1Char('_')
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"))
                             + QStringLiteral(".fp3");
    const QString path = QDir(folder).filePath(fileName);
    // The file comes first, so that a failed write leaves no record without its file.
    report.saveFile(path);
    try {
        TpdReports record(session);
        record.SetFileName(fileName);
        record.SetReportDir(folder);
        record.SetName(info ? info->Name() : QString());
        record.SetOper(oper);
        if (!ReportCode.isEmpty())
            record.SetDocID(VariantToObjectID(DocIdsIsArray(DocIds) ? DocIds.toList().value(0) : DocIds));
        record.Save();
        session->Commit();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return true;
}

int TFormBaseReportPatternInt::GetPageFlags() const
{
    auto *self = const_cast<TFormBaseReportPatternInt *>(this);
    self->SetupReport();
    return d->pattern->GetPageFlags() & (FlagGrid | FlagTemplate | FlagChart);
}

void TFormBaseReportPatternInt::BuildData()
{
    SetupReport();
    InitReport();
    RunReportQueries(*d->pattern);
    // The rows go to the template as its datasets; the query objects stay for the next run.
    TREngine *engine = Engine();
    auto snapshot = [this, engine](QList<TSDQueryModel *> &models, int count, bool detail) {
        for (int i = 0; i < count; ++i) {
            if (models.size() <= i)
                models.append(new TSDQueryModel(this));
            TSDQuery *query = detail ? d->pattern->DetailQuery(i) : d->pattern->Query(i);
            if (!query || !query->Active()) {
                models[i]->Close();
                continue;
            }
            models[i]->Open(query);
            const QString name = (detail ? QStringLiteral("SQLDatasetDetail") : QStringLiteral("SQLDataset"))
                                 + (i > 0 ? QString::number(i) : QString());
            engine->setDataset(name, models[i]);
        }
    };
    snapshot(d->models, d->pattern->QueryCount(), false);
    snapshot(d->detailModels, d->pattern->DetailQueryCount(), true);
}

bool TFormBaseReportPatternInt::CheckParams()
{
    return !HasPeriod() || CheckPeriod(GetDateBegin(), GetDateEnd());
}

void TFormBaseReportPatternInt::FormShow()
{
    SetupReport();
    TFormBaseReport::FormShow();
}

void TFormBaseReportPatternInt::PageControlChange()
{
    TFormBaseReport::PageControlChange();
    TSDQueryModel *rows = QueryModel(0);
    if (ActivePage() != PageGrid || !rows)
        return;
    DataGrid *grid = Grid();
    if (grid->model() != rows)
        grid->setModel(rows);
    grid->setEmptyText(QStringLiteral("<Нет данных для отображения>"));
    grid->setFilterRowPrompt(QStringLiteral("Нажмите для ввода фильтра"));
    // Without declared columns every field of the query is shown.
    if (grid->columnCount() <= 1) {
        for (const QString &field : rows->FieldNames())
            grid->addColumn(field, field);
    }
}

TReportVariableContext TFormBaseReportPatternInt::VariableContext() const
{
    TReportVariableContext context;
    context.Session = GetSession();
    context.Node = ReportCode.isEmpty() ? TreeNode() : nullptr;
    context.HasCode = !ReportCode.isEmpty();
    context.DocIds = DocIds;
    context.FilterName = FilterName;
    context.DateBegin = GetDateBegin();
    context.DateEnd = GetDateEnd();
    return context;
}

void TFormBaseReportPatternInt::AddScriptVariables()
{
    AddReportScriptVariables(*d->pattern, VariableContext());
}

void TFormBaseReportPatternInt::AddWebVariables()
{
    if (WebAddress.trimmed().isEmpty())
        return;
    const TWebReply reply = WebGet(WebAddress);
    if (!reply.Ok()) {
        throw EFWError(reply.ErrorText.isEmpty() ? QStringLiteral("Ошибка HTTP %1: ").arg(reply.Status) + WebAddress
                                                 : reply.ErrorText);
    }
    AddFlightVariables(*d->pattern, reply.Body);
}

void TFormBaseReportPatternInt::SetReportVariables()
{
    TRVariables &variables = Engine()->variables();
    // Every value of the last evaluation goes; the names stay.
    for (const QString &name : variables.names()) {
        if (!name.startsWith(QLatin1Char(' ')))
            variables.set(name, QVariant());
    }
    for (const auto &[name, value] : ReportTemplateVariables(VariableContext())) {
        if (name.startsWith(QLatin1Char(' '))) {
            if (!variables.names().contains(name))
                variables.addCategory(name);
        } else {
            variables.set(name, value);
        }
    }
}

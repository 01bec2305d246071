// The template page of the report forms.
#include "report_template_page.h"

#include <reports/engine/rpt_designer.h>
#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>

#include <forms/base/form_base.h>
#include <forms/base/window_host.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/zelmar_bin.h>

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

QTabWidget *AddReportPageControl(QWidget *form, QWidget **settingsPage)
{
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *pages = new QTabWidget(form);
    pages->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(pages);
    *settingsPage = new QWidget;
    (*settingsPage)->setObjectName(QStringLiteral("TabSettings"));
    pages->addTab(*settingsPage, QStringLiteral("Настройка"));
    return pages;
}

TFormBase *CreateReportForm(const QMetaObject *cls, const QMetaObject *base, bool modal)
{
    if (!cls->inherits(base))
        throw EFWError(QLatin1String(cls->className()) + QStringLiteral(" is not a ")
            + QLatin1String(base->className()));
    return modal ? TFormBase::CreateWithKey(cls, WindowHostMainWindow(), QStringLiteral("DEF"))
                 : TFormBase::CreateMDI(cls, WindowHostMainWindow(), nullptr);
}

TTemplateReportOps::TTemplateReportOps(TShow show)
    : m_show(std::move(show))
{ }

void TTemplateReportOps::ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal,
    TpdTree *tree, const QString &code, int mode, const QVariant &addData,
    const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
    const QString &templatePath)
{
    m_show(cls, docIds, modal, tree, code, mode, addData, templateSuffix, filterName, fileSuffix,
        templatePath);
}

void TTemplateReportOps::PrintReport(const QMetaObject *cls, const QVariant &docIds, bool flag,
    TpdTree *tree, const QString &code, int mode, const QVariant &addData, int,
    const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
    const QString &templatePath)
{
    m_show(cls, docIds, flag, tree, code, mode, addData, templateSuffix, filterName, fileSuffix,
        templatePath);
}

void TTemplateReportOps::ExportReportPdf(const QMetaObject *cls, const QVariant &, const QString &,
    TpdTree *, const QString &, int, const QVariant &, int, const QString &, const QString &,
    const QString &, const QString &, bool, const QString &)
{
    throw EFWError(
        QLatin1String(cls->className()) + QStringLiteral(".ExportReportPdf: not supported"));
}

struct TReportTemplatePage::Private
{
    TREngine *engine = nullptr;
    TRPreview *preview = nullptr;
    QAction *refresh = nullptr;
    QAction *designer = nullptr;
    std::function<void()> refreshHandler;
    QPointer<TRDesigner> designerWindow;
};

TReportTemplatePage::TReportTemplatePage(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->engine = new TREngine(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("TemplateToolBar"));
    d->refresh = bar->addAction(QStringLiteral("Обновить"));
    d->refresh->setObjectName(QStringLiteral("actTemplateRefresh"));
    d->designer = bar->addAction(QStringLiteral("Дизайнер"));
    d->designer->setObjectName(QStringLiteral("actDesigner"));
    layout->addWidget(bar);
    d->preview = new TRPreview(this);
    d->preview->setObjectName(QStringLiteral("frPreview"));
    d->preview->setEngine(d->engine);
    layout->addWidget(d->preview, 1);
    connect(d->refresh, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (d->refreshHandler)
                d->refreshHandler();
        });
    });
    connect(
        d->designer, &QAction::triggered, this, [this] { RunGuarded([this] { openDesigner(); }); });
}

TReportTemplatePage::~TReportTemplatePage()
{
    delete d->designerWindow;
}

TREngine *TReportTemplatePage::Engine() const
{
    return d->engine;
}

TRPreview *TReportTemplatePage::Preview() const
{
    return d->preview;
}

QAction *TReportTemplatePage::RefreshAction() const
{
    return d->refresh;
}

QAction *TReportTemplatePage::DesignerAction() const
{
    return d->designer;
}

void TReportTemplatePage::SetRefreshHandler(std::function<void()> handler)
{
    d->refreshHandler = std::move(handler);
}

bool TReportTemplatePage::TemplateExists(const QString &name)
{
    return !name.isEmpty() && FileExistsEx(name, true);
}

QString TReportTemplatePage::ClassTemplateName(const QString &stem)
{
    const QString bare = stem + QStringLiteral(".frf");
    if (BundleMode())
        return TemplateExists(bare) ? bare : QString();
    const QString inFolder = ReportsFolder() + QLatin1Char('\\') + bare;
    if (TemplateExists(inFolder))
        return inFolder;
    return TemplateExists(bare) ? bare : QString();
}

bool TReportTemplatePage::LoadTemplate(const QString &name)
{
    if (!TemplateExists(name))
        return false;
    try {
        if (BundleMode())
            d->engine->setReportTemplate(TRTemplate::loadXml(NamedText(name).toUtf8(), name));
        else
            d->engine->setReportTemplate(TRTemplate::loadFile(NamedTextLocalPath(name)));
    } catch (const EFWError &e) {
        // the user sees why, and the report stays empty rather than showing an older template
        ShowMessage(e.message());
        d->engine->setReportTemplate(TRTemplate());
        return false;
    }
    return true;
}

bool TReportTemplatePage::PrepareAndShow()
{
    try {
        d->preview->setReport(d->engine->prepare());
        return true;
    } catch (const EAbort &) {
        throw;
    } catch (const EFWError &e) {
        ShowMessage(e.message());
        d->preview->setReport(TRPreparedReport());
        return false;
    }
}

void TReportTemplatePage::openDesigner()
{
    if (!d->designerWindow) {
        d->designerWindow = new TRDesigner(d->engine);
        d->designerWindow->setAttribute(Qt::WA_DeleteOnClose);
        d->designerWindow->setText(QString::fromUtf8(d->engine->reportTemplate().toXml()));
    }
    d->designerWindow->show();
    d->designerWindow->raise();
}

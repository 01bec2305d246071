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
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds what the report forms share: the tab control with its settings tab, the hint naming
// settings still empty, the opening of a form by class, and the template page. On the template
// page a template goes into the engine first, then the engine prepares the report and the preview
// shows it; the designer starts from the engine's current template. An EFWError from loading or
// preparing ends as a message and an emptied template or preview.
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

namespace {

// The name a user knows a setting by: the label that names the control, else the group box it
// stands in.
QString settingName(QWidget *control, QWidget *page)
{
    // A buddy label wins over a group box. Its mnemonic sign and colon are cut, so "&Период:"
    // becomes "Период".
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->buddy() == control && !label->text().isEmpty())
            return label->text().remove(u'&').remove(u':').trimmed();
    // Climbs from the control towards the page and takes the nearest titled group box; the page
    // itself is not looked at. With no title found the name is empty and the hint leaves the
    // setting out.
    for (QWidget *w = control->parentWidget(); w && w != page; w = w->parentWidget())
        if (auto *box = qobject_cast<QGroupBox *>(w); box && !box->title().isEmpty())
            return box->title().remove(u'&').trimmed();
    return QString();
}

bool isEmptySetting(QWidget *w)
{
    // isVisibleTo asks whether the widget would show once its window does, so the check also works
    // before the form is on screen.
    if (!w->isVisibleTo(w->window()) || !w->isEnabled())
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // the line edits of spin and combo boxes are no settings of their own
        if (edit->isReadOnly() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
            || qobject_cast<QComboBox *>(edit->parentWidget()))
            return false;
        // An edit with a mask or validator counts as empty until its input is acceptable, even
        // when some characters are already there.
        return edit->text().trimmed().isEmpty() || !edit->hasAcceptableInput();
    }
    // A list counts as empty when its model has no top-level rows; a view without a model does not
    // count. The popup lists of combo boxes are left out by parent and by class name, as the
    // recursive search reaches them too.
    if (auto *view = qobject_cast<QAbstractItemView *>(w))
        return !qobject_cast<QComboBox *>(view->parentWidget()) && view->model()
            && view->model()->rowCount() == 0 && view->parent() && !view->inherits("QComboBoxListView");
    return false;
}

} // namespace

void ShowReportSettingsHint(QWidget *settingsPage)
{
    if (!settingsPage)
        return;
    // Looks among direct children, so a hint on a settings page nested deeper is not mistaken for
    // this one.
    auto *hint = settingsPage->findChild<QLabel *>(QStringLiteral("lbSettingsHint"), Qt::FindDirectChildrenOnly);
    if (!hint) {
        auto *layout = qobject_cast<QBoxLayout *>(settingsPage->layout());
        if (!layout)
            return;
        hint = new QLabel(settingsPage);
        hint->setObjectName(QStringLiteral("lbSettingsHint"));
        hint->setWordWrap(true);
        hint->setStyleSheet(QStringLiteral("color: #1f3f7f;"));
        // as high as its lines: the settings below keep the page's height
        hint->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        layout->insertWidget(0, hint);
    }
    QStringList empty;
    for (QWidget *w : settingsPage->findChildren<QWidget *>()) {
        if (!isEmptySetting(w))
            continue;
        const QString name = settingName(w, settingsPage);
        if (!name.isEmpty() && !empty.contains(name))
            empty << name;
    }
    // the page the report is seen on: the first other page the form shows
    QString shown = QStringLiteral("Отчет");
    // The page's direct parent is the tab widget's inner stack, hence the climb. The nearest tab
    // widget decides, and hidden tabs are passed over: with this page at 0, a hidden tab at 1 and
    // a visible one at 2, the text names tab 2. Without a tab widget the default name stays.
    for (QWidget *w = settingsPage->parentWidget(); w; w = w->parentWidget()) {
        auto *pages = qobject_cast<QTabWidget *>(w);
        if (!pages)
            continue;
        const int own = pages->indexOf(settingsPage);
        for (int i = 0; i < pages->count(); ++i)
            if (i != own && pages->isTabVisible(i)) {
                shown = pages->tabText(i).remove(u'&');
                break;
            }
        break;
    }
    QString text = QStringLiteral("Отчет строится по настройкам этой вкладки: заполните их и откройте вкладку «")
        + shown + QStringLiteral("».");
    if (!empty.isEmpty())
        text += QStringLiteral(" Не заполнено: ") + empty.join(QStringLiteral(", ")) + u'.';
    hint->setText(text);
    hint->show();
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

// The flag takes the modal place and the unnamed output kind is dropped, so a print request opens
// the form just as a show request does.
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
    // The designer deletes itself on close; the QPointer then turns null, which openDesigner takes
    // as the sign to make a new one.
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
    // The handler is looked up at each click, so it may be set or replaced after construction;
    // without one the button does nothing.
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
    // Runs before the child objects are destroyed, so the designer goes before the engine it was
    // given. Deleting a null pointer is harmless.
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
    // An empty name is answered without a lookup, so the empty result of ClassTemplateName can go
    // straight into LoadTemplate.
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
    // A missing template leaves the engine's earlier one in place, unlike an unreadable one, which
    // is replaced by an empty template below.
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
        // EAbort is caught ahead of EFWError and passed on, so an abort shows no message here and
        // does not empty the preview.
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
    // An open designer is brought forward with its text untouched; the template is copied into it
    // just when the window is made.
    if (!d->designerWindow) {
        d->designerWindow = new TRDesigner(d->engine);
        d->designerWindow->setAttribute(Qt::WA_DeleteOnClose);
        d->designerWindow->setText(QString::fromUtf8(d->engine->reportTemplate().toXml()));
    }
    d->designerWindow->show();
    d->designerWindow->raise();
}

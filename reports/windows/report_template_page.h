// The template page of the report forms: the engine, its preview with the refresh and designer
// buttons, and the loading of the template files the forms name.
#pragma once

#include <reports/report_registry.h>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class TFormBase;
class TREngine;
class TRPreview;

// The page control of a report form laid over the whole form, with its first page "Настройка"
// (object names "PageControl" and "TabSettings").
QTabWidget *AddReportPageControl(QWidget *form, QWidget **settingsPage);
// The hint at the top of a report's settings page (object name "lbSettingsHint"): the report is
// built from the settings of the page, which are to be filled before the form's next page (the
// first other page it shows) is opened, and the settings still empty, named by their group or label (an empty edit, an empty list).
// Made on the first call when the page has a box layout; each call names what is empty now.
void ShowReportSettingsHint(QWidget *settingsPage);
// A form of the class as the class operations open it: modal, with the key "DEF" under the
// main window; otherwise an MDI child. Fails unless the class derives from `base`.
TFormBase *CreateReportForm(const QMetaObject *cls, const QMetaObject *base, bool modal);

// The class operations of a template report family: PrintReport is ShowReport (its flag as the
// modal flag, the output kind ignored); ExportReportPdf is not offered by these families.
class TTemplateReportOps : public TReportClassOps
{
public:
    using TShow = std::function<void(const QMetaObject *cls, const QVariant &docIds, bool modal,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath)>;
    explicit TTemplateReportOps(TShow show);

    void ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal, TpdTree *tree,
        const QString &code, int mode, const QVariant &addData, const QString &templateSuffix,
        const QString &filterName, const QString &fileSuffix, const QString &templatePath) override;
    void PrintReport(const QMetaObject *cls, const QVariant &docIds, bool flag, TpdTree *tree,
        const QString &code, int mode, const QVariant &addData, int outputKind,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath) override;
    void ExportReportPdf(const QMetaObject *cls, const QVariant &docIds, const QString &fileName,
        TpdTree *tree, const QString &code, int mode, const QVariant &addData, int unused,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath, bool showDialog, const QString &folder) override;

private:
    TShow m_show;
};

class TReportTemplatePage : public QWidget
{
    Q_OBJECT
public:
    explicit TReportTemplatePage(QWidget *parent = nullptr);
    ~TReportTemplatePage() override;

    TREngine *Engine() const;
    TRPreview *Preview() const;
    // "Обновить" (runs the handler) and "Дизайнер" (opens the template in the designer).
    QAction *RefreshAction() const;
    QAction *DesignerAction() const;
    void SetRefreshHandler(std::function<void()> handler);

    // Loads the named template: the bundle entry in bundle mode, else the file. Answers false
    // when there is no such template (nothing is loaded then). A template that cannot be read
    // shows the engine's message and leaves an empty template.
    bool LoadTemplate(const QString &name);
    // Whether a template of that name exists (the bundle in bundle mode, else the disk).
    static bool TemplateExists(const QString &name);
    // The template file named after a class: the reports folder + "\" + class + ".frf" (the
    // bare name in bundle mode); outside bundle mode the bare name is tried when the first is
    // missing. Empty when neither exists.
    static QString ClassTemplateName(const QString &stem);
    // Prepares the report and shows it; a failure shows the engine's message and an empty
    // preview. Answers whether the report was prepared.
    bool PrepareAndShow();

private:
    void openDesigner();
    struct Private;
    std::unique_ptr<Private> d;
};

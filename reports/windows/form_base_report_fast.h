// The template report whose rows come from an SQL script file named after its class.
#pragma once

#include "report_base.h"

#include <memory>

class QTabWidget;
class TFWScript;
class TReportClassOps;
class TReportTemplatePage;
class TSDQueryModel;
class TpdTree;

// Pages [0] "Настройка" and [1] "Типовой отчет". The rows are the result of the class's script
// "<class>\<class>.sql" + "ib" or "ora" by the report's session (the flat "<class>.sql" when that
// does not exist), under the reports folder outside bundle mode: a script whose variable
// "Result" is the SQL, run on the mapper of the report's domain class. The template is named
// after the script's stem with ".frf" (the flat "<class>.frf" without the database script).
class TFormBaseReportFast : public TFormBaseReportBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    enum Page { PageSettings = 0, PageTemplate = 1 };

    Q_INVOKABLE explicit TFormBaseReportFast(
        QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportFast() override;

    QVariant DocIds;

    // As ShowReport of the template reports, with RunQuery in place of the data list.
    static TFormBaseReportFast *ShowReport(const QMetaObject *cls, const QVariant &docIds,
        bool modal, TpdTree *tree, const QString &code, int mode, const QVariant &addData,
        const QString &templateSuffix, const QString &filterName, const QString &fileSuffix,
        const QString &templatePath);
    static std::shared_ptr<TReportClassOps> ClassOps();

    // The script and template names by the rules above.
    QString ScriptName() const;
    QString TemplateName() const;

    // Builds the dataset from the script; a script that does not compile fails with the
    // script engine's message.
    virtual void RunQuery();
    // As CheckParams of the template reports: the period of a report that has one; false.
    virtual bool CheckParams();
    // Descendants add their script variables ("CurrencyID", "DatBeg", ...) here.
    virtual void AddScriptVariables(TFWScript &script);

    QTabWidget *PageControl() const;
    QWidget *SettingsPage() const;
    int ActivePage() const;
    bool SelectPage(int page, bool byUser = false);
    TSDQueryModel *Dataset() const;
    TReportTemplatePage *TemplatePage() const;
    // The SQL text the last RunQuery made.
    QString LastSQL() const;
    void ActRefreshExecute();

protected:
    void FormShow() override;

private:
    void pageChanged(int index);
    void enterTemplatePage();
    struct Private;
    std::unique_ptr<Private> d;
};

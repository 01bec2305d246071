// The template page of the report forms: the engine, its preview with the refresh and designer
// buttons, and the loading of the template files the forms name.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class TREngine;
class TRPreview;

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

// The list window of the second grid family: the first family's list (same parameters, fields,
// virtual operations, settings files and actions) on a banded view with detail levels fed by
// detail SQL files, the view's own filter row, the filter frame at the left, the vertical grid
// at the right, the administrator's settings inspector and the grid's own stored layout.
#pragma once

#include "form_base_cx_operations_dlg.h"
#include "form_base_db_grid.h"

class DataGrid;
class QComboBox;
class QSplitter;
class TSDQuery;
class TSDQueryModel;

// The opening parameters of a second-family list: those of the first family, and the detail SQL
// file the owning form names for a level.
class TParamsCxGrid : public TParamsDBGrid
{
public:
    // The detail SQL file of level N (from 1) of the owning form; false when it does not exist.
    virtual bool GetDetailSQLFile(TDMSession *session, int level, QString &fileName);
};

// The parameters of an MDI list: the form frees them.
class TParamsCxGridMDI : public TParamsCxGrid
{
};

class TFormBaseCxGrid : public TFormBaseDBGrid, public ICxOperationsListForm
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseCxGrid(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseCxGrid() override;

    static TFormBaseCxGrid *CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix);
    static TFormBaseCxGrid *CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node);

    // --- components ------------------------------------------------------------------------
    // The grid and its main view (the list grid of the first family's name).
    DataGrid *cxGrid() const;
    QSplitter *cxSplitterFilter() const;
    // The settings inspector: its panel, the combo box of levels and views, the save button.
    QWidget *SettingsInspector() const;
    QComboBox *cbFormObjects() const;

    // --- fields ------------------------------------------------------------------------------
    // One query and one dataset (its rows, the source of the level's view) per detail level.
    const QList<TSDQuery *> &DetailDatasets() const;
    const QList<TSDQueryModel *> &DetailSources() const;

    // --- operations --------------------------------------------------------------------------
    // The detail SQL file of level N in the settings folder; false when it does not exist.
    virtual bool GetDetailSQLFile(TDMSession *session, int level, QString &fileName);
    // Captions and tab placement of the levels from "Levels.ini" (every error ignored).
    virtual void LoadLevels();
    // The level settings file: the local settings folder, on disk even in bundle mode.
    QString LevelsFile() const;
    // As ForEachSelected; the procedure also gets the keep flag and the refresh flag.
    using TSelectedProcEx = std::function<void(TPDObject *object, bool keepSelection, const QVariant &value, bool refresh)>;
    void ForEachSelectedEx(bool keepSelection, bool refresh, const QVariant &value, const TSelectedProcEx &proc);
    // The values of a field over the selected rows (else the current one), as ids joined by ", ".
    void GetSelectedValues(const QString &field, QString &text);
    // The inspector's "Сохранить" for the level or view chosen in cbFormObjects.
    void bSaveSettingsClick();
    void ShowSettingsInspector();

    // --- the list form the record operations helper works on --------------------------------
    TDMSession *ListSession() const override;
    TPDClass ListPDClass() const override;
    bool UsesColumnFile() const override;
    bool CanChangeRecord() override;
    bool CheckInsertRight() override;
    void RefreshList() override;
    bool CheckObjectStateCx(int state) override;

    // --- first-family operations this family takes differently ------------------------------
    void GetSelectedValue(QVariant &value) override;
    void LoadList() override;
    bool NoCtrlEnter() override;
    void Localize() override;

protected:
    void FormShow() override;
    bool BuildColumnFileColumns(bool &collapse) override;
    void AfterListQueryOpened(const QStringList &pairs) override;
    void FocusOnShow() override;
    void ColourOnShow() override;
    void SheetChosen() override;
    void SaveSheetLayout(const QString &sheet) override;
    void LoadSheetLayout(const QString &sheet) override;
    void ApplyGridReadOnly(bool on) override;
    void exportExecute() override;
    void printExecute() override;

private:
    void createLevels();
    void ensureDetailDataset(int level);
    void fillInspector();
    void showInspectorObject(int index);
    void placeFilterFrame();
    struct Private;
    std::unique_ptr<Private> d;
};

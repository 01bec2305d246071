// The settings windows: the base of the hand-made ones and the two editors built from Const.list.
#pragma once

#include <forms/base/form_base_mdi.h>

#include <memory>

class QLabel;
class QPushButton;
class TDMSession;
class TParamEditor;
struct TParamHandlers;
class TParamSet;
class TParamStrip;
class TpdReportInfoConstList;
class VerticalGrid;

// The base of the settings windows that modules design: the module places its controls and
// overrides LoadConstants and SaveConstants; the base keeps the modified state, the buttons
// "Сохранить" and "Выход" and the question on closing. The values are loaded once, when the window
// opens in the work area (or is first shown).
class TFormBaseConstants : public TFormBaseFMdi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseConstants(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseConstants() override;

    bool Modified() const;
    // Stores the flag; "Сохранить" is enabled exactly while it is set.
    void SetModified(bool modified);
    QPushButton *BtnSave() const;
    QPushButton *BtnExit() const;
    // The panel above the buttons where the module window puts its controls.
    QWidget *ClientPanel() const;

    // "Procedure LoadConstants is not defined!" and "Procedure SaveConstants is not defined!"
    // unless overridden.
    virtual void LoadConstants(TDMSession *session);
    virtual void SaveConstants(TDMSession *session);

    // Saves in the main session's transaction and commits; a failure leaves the window modified.
    void BtnSaveClick();
    void BtnExitClick();
    // LoadConstants with the main session, once.
    void EnsureLoaded();

    void done(int result) override;

protected:
    void InitMDI(TpdTree *node) override;
    void FormShow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// What the two generic editors share: the descriptions of Const.list limited to the node's task
// groups, the parameter set over them, reading the values from the constants store and writing
// them back, the modified state, OK / "Отмена", Ctrl+Enter and the question on closing.
class TFormBaseConstantsEditor : public TFormBaseFMdi
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6122")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdReportInfoConst")
    Q_CLASSINFO("PDListClass", "TpdReportInfoConstList")
public:
    explicit TFormBaseConstantsEditor(QWidget *owner, const QString &keySuffix);
    ~TFormBaseConstantsEditor() override;

    bool Modified() const;
    void SetModified(bool modified);
    QPushButton *BtnOk() const;
    QPushButton *BtnCancel() const;
    QLabel *HintLabel() const;
    // The descriptions shown, in the editor's order (none before the window is first shown).
    TParamSet *ParamSet() const;
    TParamEditor *Editor() const;

    // Reads the descriptions and builds the editor once, then shows the stored values.
    void LoadEditor();
    // Writes every value to the constants store, commits and empties the session's cache.
    void SaveValues();
    // Saves when modified and closes.
    void btnOkClick();

    void done(int result) override;

protected:
    // The task groups of the node's FilterName, as this editor reads them.
    virtual QString TaskFilterText(const QString &filterName) const;
    // After filtering: what the editor does to the descriptions before the set is made.
    virtual void PrepareDescriptions(TpdReportInfoConstList *list);
    // Builds the editor's rows over the set; answers the editor of the values.
    virtual std::unique_ptr<TParamEditor> BuildEditor(TParamSet &set, const TParamHandlers &handlers) = 0;
    // Shows a stored value that is not a reference-book id.
    virtual void ShowStoredValue(int index, const QString &value);
    // The text to store for a value that is not a reference-book choice.
    virtual QString StoredText(int index, const QString &shown) const;
    // The top label shows the Info of the parameter being edited.
    void ShowHintOf(int index);
    // The panel above the buttons; the editor goes into it.
    QWidget *ClientPanel() const;
    QWidget *ButtonPanel() const;

    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    void readValues();
    struct Private;
    std::unique_ptr<Private> d;
};

// The settings editor on the column strip: names prefixed "Общие:   " or "Личные: ", in ascending
// Weight.
class TFormBaseConstants2 : public TFormBaseConstantsEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseConstants2(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseConstants2() override;
    TParamStrip *ListOpt() const;

protected:
    void PrepareDescriptions(TpdReportInfoConstList *list) override;
    std::unique_ptr<TParamEditor> BuildEditor(TParamSet &set, const TParamHandlers &handlers) override;

private:
    TParamStrip *m_list;
};

// The settings editor on the vertical grid, grouped into personal and common settings, with the
// grid's export to Excel, XML and HTML files.
class TFormBaseConstants3 : public TFormBaseConstantsEditor
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseConstants3(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseConstants3() override;
    VerticalGrid *cxVerticalGrid1() const;
    // The heading of the node's task groups above the grid (hidden without a FilterName).
    QLabel *TaskHeading() const;
    QPushButton *BtExportExcel() const;
    QPushButton *BtExportXml() const;
    QPushButton *BtExportHtml() const;

    void btExportExcelClick();
    void cxButton1Click();
    void btExportHtmlClick();

protected:
    QString TaskFilterText(const QString &filterName) const override;
    std::unique_ptr<TParamEditor> BuildEditor(TParamSet &set, const TParamHandlers &handlers) override;
    void ShowStoredValue(int index, const QString &value) override;
    QString StoredText(int index, const QString &shown) const override;

private:
    void exportGrid(const QString &filter, const QString &extension, int format);
    struct Private;
    std::unique_ptr<Private> d;
};

// Registers both generic editors in the form registry ("Константы"); a second call adds nothing.
void RegisterConstantsForms();

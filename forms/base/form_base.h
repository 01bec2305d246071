// The root form every window of the client derives from: stored properties per user and form
// class, the edit style and form colour, Enter as Tab, F1 help, and the hooks of its descendants.
#pragma once

#include <core/base/fw_types.h>

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <memory>

class QKeyEvent;
class QMdiSubWindow;
class QSettings;
class TpdTree;

using TFormClass = const QMetaObject *;

// "Software\Marvint\Зелмар 3\" followed by the logged-in user's name; the main window sets it at
// login. Forms keep their properties under it.
QString &AppRegistryKey();
// While set, every form shown discards its stored layout (the main window's "Загружать по
// умолчанию").
bool &IgnoreStoredSettings();
// The per-user store behind a registry key ("Software\Marvint\Зелмар 3\…"): the settings of
// its organisation and application; `group` gets the rest of the key ("/"-separated).
std::unique_ptr<QSettings> OpenRegistryStore(const QString &key, QString *group);
// The colour of the last form shown; descendants paint panels, grid headers and bands with it.
QColor &GlobalFormColor();

// A colour of the Windows kind (0x00BBGGRR) as a Qt colour.
QColor ColorFromBGR(int bgr);

// The five edit styles a form hands to its edit controls.
struct TEditStyleController
{
    enum Kind { scStandart, scFlat, scGradient, scReal, scWeb };
    Kind kind;
    const char *name;
    // The border of the edits; invalid for the styles without a coloured border.
    QColor borderColor;
    // The style sheet applied to an edit control of the form.
    QString styleSheet;
};
// The controller of a STYLE_CONTROLLER value: 1 flat, 2 gradient, 3 real, 4 web, any other
// value standard.
const TEditStyleController &EditStyleForSetting(int value);
// The form colour of a STYLE_CONTROLLER value: white for the real style, 15788249 for the web
// style, the button face otherwise.
QColor FormColorForSetting(int value);
// The global setting STYLE_CONTROLLER from the constants store (0 when unset or without a main
// session).
int StyleControllerSetting();

class TFormBase : public QDialog
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$ ")
    Q_CLASSINFO("TreeNum", "0")
    Q_CLASSINFO("ModuleName", "")
    Q_CLASSINFO("PDClass", "TPDObject")
    Q_CLASSINFO("PDListClass", "TPDList")
public:
    // Modal results of the forms.
    enum { mrOk = 1, mrCancel = 2, mrCancelAsked = 9 };

    // CreateWithKey: the form under the owner; unless the suffix is "temp_for_caption" its
    // properties are kept under AppRegistryKey + "\" + class name + suffix.
    Q_INVOKABLE explicit TFormBase(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBase() override;

    static constexpr const char *TempForCaption = "temp_for_caption";

    // A form of a registered class made through its invokable constructor (owner, key suffix);
    // EFWError when the class has none.
    static TFormBase *CreateWithKey(TFormClass cls, QWidget *owner, const QString &keySuffix);
    // CreateWithKey with the suffix "MDI" and then InitMDI: the form is a child window of the
    // window host's MDI area, and frees itself when closed.
    static TFormBase *CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node);
    // A form in bare mode, for showing a class as designed: showing it runs none of the show
    // steps (FormShow and its overrides) and closing it keeps no properties. Its constructors
    // already see IsBare(), so a descendant that loads data while it is made skips that too.
    static TFormBase *CreateBare(TFormClass cls, QWidget *owner);
    bool IsBare() const;

    // The virtual operations of the forms.
    virtual void SaveSettings(const QString &sheet);
    virtual void LoadSettings(const QString &sheet);
    virtual QString GetSheetName() const;
    virtual bool NoEnterAsTab() const;
    virtual QString GetHelpURL() const;
    virtual void AfterOpenForNode();
    virtual void Localize();

    // Class operations, read from the class infos of the class chain ("PDClass", "PDListClass",
    // "TreeNum", "ModuleName", "Revision"), and their forms for an instance.
    static TPDClass GetPDClass(TFormClass cls);
    static TPDClass GetPDListClass(TFormClass cls);
    static int GetTreeNum(TFormClass cls);
    static QString GetModuleName(TFormClass cls);
    // The class's "Revision" text; with a class info "RevisionPlain" = "1" (inherited by descendants
    // until one sets "0") every "Revision:" and "$" is removed from it, as some windows show it.
    static QString GetRevision(TFormClass cls);
    TPDClass GetPDClass() const { return GetPDClass(metaObject()); }
    TPDClass GetPDListClass() const { return GetPDListClass(metaObject()); }
    int GetTreeNum() const { return GetTreeNum(metaObject()); }
    QString GetModuleName() const { return GetModuleName(metaObject()); }
    QString GetRevision() const { return GetRevision(metaObject()); }
    // The revision text without "Revision:" and "$" (any case), trimmed.
    static QString RevisionNumber(TFormClass cls);
    static TPDClass GetFormPDClass(TFormClass cls) { return GetPDClass(cls); }

    void FocusNextControl();
    void FocusPrevControl();
    void SetEditStyleController(const TEditStyleController *controller);
    const TEditStyleController *EditStyleController() const;

    // The navigation-tree node the form was opened for (none for forms opened from code).
    TpdTree *TreeNode() const;
    void SetTreeNode(TpdTree *node);
    QString KeySuffix() const;
    // Whether properties are kept (every suffix but "temp_for_caption").
    bool HasStorage() const;
    // The form's registry key: AppRegistryKey + "\" + class name + suffix.
    QString StorageKey() const;
    // The names of the kept properties: "Name" of the form or "child.Name" of a named child
    // (for example "pmMultiSelect.Checked"); descendants add theirs.
    QStringList &StoredProperties();
    // Values under the form's key ("Config/Version"); nothing is kept without storage.
    QVariant StoredValue(const QString &key, const QVariant &defaultValue = QVariant()) const;
    void SetStoredValue(const QString &key, const QVariant &value);
    void EraseStoredSection(const QString &section);
    // The form's name for help pages: the object name, else the class name without its "T".
    QString ComponentName() const;
    // The child window of the MDI area when the form is one.
    QMdiSubWindow *MdiSubWindow() const;

    void done(int result) override;
    void reject() override;

protected:
    // The step of CreateMDI after the form is made; descendants extend it.
    virtual void InitMDI(TpdTree *node);
    // The show steps: stored properties, Localize, edit style and colour.
    virtual void FormShow();
    // Before the kept properties are written: the current sheet's settings.
    virtual void rsPropSaverBeforeSave();
    virtual void rsPropSaverAfterLoad();
    // Keys of the form before its controls see them; answers whether the key was taken.
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual bool FormKeyPress(QKeyEvent *event);
    // Opens the form's help page in the browser form of node 220012.
    void ShowHelp();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void saveStoredProperties();
    void loadStoredProperties();
    struct Private;
    std::unique_ptr<Private> d;
};

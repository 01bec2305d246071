// The administrator's editors of the report framework's text lists: the report list, a
// report's parameters, columns, bands and vertical-grid rows, the settings descriptions, and
// the setting dialog of a lookup parameter.
#pragma once

#include <forms/base/form_base.h>
#include <forms/lists/form_base_db_grid.h>

#include <functional>
#include <memory>

class DataGrid;
class QLabel;
class QLineEdit;
class TpdListTxt;
struct TReportListEditorState;

// What every editor of a text list shares: its list, read anew on each load from the file its
// list type and list parameter name, edited in place (posting a row writes its line into the
// file). The opener gives the list type and parameter:
// - list type 1 (report folder): the pair (FolderName, FormName) of a report definition; the
//   file is {reports folder}\FolderName\FormName\FormName + extension;
// - list type 2 (form settings): a settings name; the file is
//   {reports folder}\FormSettings\name\name + extension.
// The folders are made when missing. In bundle mode the lists are read from the program's
// bundle, where no edit could be kept: the editors are read-only there and say so.
//
// The editors' choosers (the report-list editor's sub-editors, the band chooser) go through
// EditorChooser, which tests replace.
namespace report_editors {
using TChooser = std::function<bool(TFormClass cls, const QString &keyField, QVariant &value,
                                    const QVariant &listParam, int listType)>;
TChooser &EditorChooser();
// The file dialogs of the editors ("*.fr3" of the report list); an empty name is a cancel.
using TFileDialog = std::function<QString(QWidget *parent, const QString &filter)>;
TFileDialog &FileDialog();
// The text the editors show in bundle mode.
QString BundleReadOnlyText();
// The text of an editor opened with no report or list named (from the tree): where it is opened.
QString NothingNamedText();
} // namespace report_editors

// The list form of one text list, which the editors below share: its list is read anew on
// each load from the file ListFileName names, in the classes the editor gives, and edited in
// place. With the path in the caption (columns, vertical rows) the list is sorted by Num and
// the window caption ends with a blank and the file's path.
class TFormBaseReportListEditor : public TFormBaseDBGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseReportListEditor(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportListEditor() override;

    void CreateListByType() override;
    void LoadList() override;
    bool IsInplaceEdit() override;
    TpdListTxt *Lines() const;
    QString FileName() const;

protected:
    TFormBaseReportListEditor(QWidget *owner, const QString &keySuffix, const QString &caption, TPDClass itemClass,
                              TPDClass listClass, bool pathInCaption = false);
    // The text list the editor opens (none in the base).
    virtual QString ListFileName();
    void FormShow() override;
    // Whether the current row may be changed now (not in bundle mode, with a file and a row).
    bool Writable();
    // Writes a field of the current row and posts it (the line goes into the file).
    void SetAndPost(const QString &field, const QVariant &value);
    // Writes a field of the current row, leaving the row in editing.
    void SetField(const QString &field, const QVariant &value);
    // A designed column of a pick property ("X.Name") offering the pick's names.
    int AddPickColumn(const char *name, const char *field, const QString &caption, const QStringList &names, int width);
    std::unique_ptr<TReportListEditorState> s;
};

// "Настройка отчетов": Reports.list. Under list type 2 the list parameter is a domain-class
// name: when that class is registered, only definitions whose PDClass is that class, an
// ancestor or a descendant of it are shown.
class TFormBaseReportInfo : public TFormBaseReportListEditor
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6114")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdReportInfo")
    Q_CLASSINFO("PDListClass", "TpdReportInfoList")
public:
    Q_INVOKABLE explicit TFormBaseReportInfo(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadList() override;
    // The PDClass button: a registered domain class chosen from node 6101 by "Name".
    void PDClassButtonClick();
    // "Использовать FR3": a "*.fr3" file; its name without folder and first ".fr3" is FrfPath.
    void FrfPathButtonClick();
    // The sub-editors of the current report: parameters (aForm), columns and bands.
    void OpenParamsEditor();
    void OpenColumnsEditor();
    void OpenBandsEditor();

protected:
    QString ListFileName() override;

private:
    void openSubEditor(TFormClass cls);
};

// "Параметры": the columns and the Setting button of typed parameters; lists nothing itself.
class TFormBaseReportInfoBase : public TFormBaseReportListEditor
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdReportInfoBase")
    Q_CLASSINFO("PDListClass", "TpdReportInfoBaseList")
public:
    Q_INVOKABLE explicit TFormBaseReportInfoBase(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The Setting button by the row's TypeObject: a reference book and one of its fields for
    // kinds 2 and 7 ("number,class,field"), the lookup dialog for kind 13, nothing otherwise.
    void SettingButtonClick();
    // The lookup dialog on a setting: true with the new text on OK; tests replace it.
    using TLookupDialog = std::function<bool(QWidget *parent, QString &setting)>;
    static TLookupDialog &LookupDialog();

protected:
    TFormBaseReportInfoBase(QWidget *owner, const QString &keySuffix, const QString &caption, TPDClass itemClass,
                            TPDClass listClass);
};

// "Параметры отчета": a report's placed parameters ({FormName}.info, list type 1) or a filter
// file named by the list parameter itself (list type 2).
class TFormBaseReportInfoLine : public TFormBaseReportInfoBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdReportInfoLine")
    Q_CLASSINFO("PDListClass", "TpdReportInfoLineList")
public:
    Q_INVOKABLE explicit TFormBaseReportInfoLine(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    QString ListFileName() override;
};

// "Настройка констант": the settings descriptions of Const.list. A key (NameEng) must be
// unique among the descriptions that are not categories; the settings store reads the list
// again when the editor goes.
class TFormBaseReportInfoConst : public TFormBaseReportInfoBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6121")
    Q_CLASSINFO("PDClass", "TpdReportInfoConst")
    Q_CLASSINFO("PDListClass", "TpdReportInfoConstList")
public:
    Q_INVOKABLE explicit TFormBaseReportInfoConst(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportInfoConst() override;

protected:
    QString ListFileName() override;
    void FormShow() override;

private:
    void checkUniqueKey();
};

// "Настройка колонок": a report's or a form's .column file (the locale's ".column1049" when it
// exists). The Band button chooses from the band editor.
class TFormBaseReportColumn : public TFormBaseReportListEditor
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6115")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdReportColumn")
    Q_CLASSINFO("PDListClass", "TpdReportColumnList")
public:
    Q_INVOKABLE explicit TFormBaseReportColumn(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void BandButtonClick();

protected:
    QString ListFileName() override;
};

// "Группировки колонок": a report's .band file.
class TFormBaseReportBand : public TFormBaseReportListEditor
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6114")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdReportBand")
    Q_CLASSINFO("PDListClass", "TpdReportBandList")
public:
    Q_INVOKABLE explicit TFormBaseReportBand(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    QString ListFileName() override;
};

// "Настройка колонок вертикального грида": a .vcolumn file (the locale's first).
class TFormBaseReportVColumn : public TFormBaseReportListEditor
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6123")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdReportVColumn")
    Q_CLASSINFO("PDListClass", "TpdReportVColumnList")
public:
    Q_INVOKABLE explicit TFormBaseReportVColumn(QWidget *owner = nullptr, const QString &keySuffix = QString());

protected:
    QString ListFileName() override;
};

// "Настройки": the setting of a lookup parameter, six parts separated by "^" in six fields
// (page "Настройка параметра"); OK joins them again, all six.
class TFormBaseReportInfoBaseDlg : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
public:
    Q_INVOKABLE explicit TFormBaseReportInfoBaseDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseReportInfoBaseDlg() override;

    void SetSetting(const QString &setting);
    QString Setting() const;
    QLineEdit *Part(int index) const;
    QLabel *PartLabel(int index) const;
    // The class button: a reference book from node 6100; its domain class goes to part 1.
    void ClassButtonClick();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Enters the editors in the form registry; a second call registers nothing twice.
void RegisterReportInfoForms();

// Typed parameters: the filter object of reference-book kinds, the state of a parameter set,
// the values file, the script variables, the chooser condition, the summary and the checks.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TFWObject;
class TFWScript;
class TPDList;
class TpdReportInfoBase;
class QWidget;

// The reference-book part of a kind-2 or kind-7 parameter, parsed from its Setting:
// "book,field", "book,class,field", "book,class,field,filter name" or
// "book,class,field,filter name,search list type". Owns the list of the chosen records.
class TFilterObject
{
public:
    // Fails with "Неверная настройка <setting>" unless the setting has 2 to 5 parts.
    explicit TFilterObject(const QString &setting);
    ~TFilterObject();
    TFilterObject(const TFilterObject &) = delete;
    TFilterObject &operator=(const TFilterObject &) = delete;

    int BookNo = 0;
    QString FieldName;
    TPDClass PDClass = nullptr;
    QString FilterName;
    int SearchListType = 0;

    // The chosen records: a list of PDClass in the main session, made on first use.
    TPDList *GetList();
    bool HasList() const { return m_list != nullptr; }
    // The FieldName values of the listed records joined by ",".
    void GetValuesText(QString &text);
    // "( 12,15 )" for the records 12 and 15; empty for no record.
    void GetIDListText(QString &text);
    // The ids of the listed records as texts.
    QStringList IDTexts();

private:
    TPDList *m_list = nullptr;
};

// The three editors of a parameter set.
enum class TParamStyle { Grid, Strip, Controls };

// What the value routines need of an editor: one value per parameter, by the parameter's
// position. The grid and strip styles show a tick as its text; the positioned controls hold
// it as a check state (Tick).
class TParamEditor
{
public:
    virtual ~TParamEditor();
    virtual TParamStyle Style() const = 0;
    // The row value (a list for an array value of the vertical grid).
    virtual QVariant Value(int index) const = 0;
    virtual void SetValue(int index, const QVariant &value) = 0;
    // The editor's display text of the value (the joined list for an array value).
    virtual QString DisplayText(int index) const;
    virtual bool Tick(int index) const;
    virtual void SetTick(int index, bool checked);
    // The caption the user sees for the parameter ("1. Дата*").
    virtual QString RowCaption(int index) const = 0;
    // The required-value check: the row's style and focus.
    virtual void SetRowError(int index, bool error);
    virtual void FocusRow(int index);
};

// The state of one parameter set, owned by the holder of its editor.
class TParamSet
{
public:
    // params: the definitions in order (not owned). ParamObjects gets a filter object for
    // kinds 2 and 7; building fails on a bad reference-book setting.
    explicit TParamSet(const QList<TpdReportInfoBase *> &params);
    ~TParamSet();
    TParamSet(const TParamSet &) = delete;
    TParamSet &operator=(const TParamSet &) = delete;

    struct ParamObject
    {
        std::unique_ptr<TFilterObject> Filter; // kinds 2 and 7
        QStringList IDs;                       // kind 9: the ids of the drop-down items
        QStringList Items;                     // kind 9: the drop-down items
    };

    QList<TpdReportInfoBase *> Params;
    std::vector<ParamObject> ParamObjects;
    QStringList ParamIDs;
    // The parameter whose single choice is running (-1: none): typed search ignores its changes.
    int BusyParam = -1;
    // The lists last published to the script; replaced at each publication.
    std::vector<std::shared_ptr<const QStringList>> ScriptLists;

    int Count() const { return Params.size(); }
    int Kind(int index) const;
    TFilterObject *Filter(int index) const;
};

// Position of text among the comma-separated parts of setting; 0 when absent or empty.
int ParamIndexInSetting(const QString &setting, const QString &text);
// The id at the position of the first item equal to text (case ignored); "0" when none.
QString ParamPickID(const QString &text, const QStringList &ids, const QStringList &items);
// The parameter's text: the value as text, the first element of an array value.
QString ParamText(const TParamEditor &editor, int index);

// The chooser condition of a reference-book parameter: the Filter with "{value}" replaced by
// the current text and each "{NAME}" by that parameter's value. A text substituted inside a
// quoted literal has its single quotes doubled; a bare token, an id and an id list must be
// numbers, anything else fails. Other parameters' texts are read from the editor (empty
// without one).
QString BuildChooserCondition(const TParamSet &set, int index, const QString &currentText,
    const TParamEditor *editor = nullptr);
// The positioned-controls form: every "{value}" in any letter case becomes the text (under
// the same rule); nothing else is substituted.
QString BuildControlChooserCondition(const TParamSet &set, int index, const QString &currentText);

void SaveParamValues(TParamSet &set, const TParamEditor &editor, const QString &fileName);
void LoadParamValues(TParamSet &set, TParamEditor &editor, const QString &fileName);
void PublishParamVariables(TParamSet &set, TParamEditor &editor, TFWScript &script);
// The same variables handed to a collector of (name, type, value) in place of a script.
using TParamVariableSink = std::function<void(const QString &name, const QString &type, const QVariant &value)>;
void PublishParamVariables(TParamSet &set, TParamEditor &editor, const TParamVariableSink &add);
// The value of the named parameter as its script variable would get it; value unchanged for
// kinds without one or an unknown name.
void GetParamValue(TParamSet &set, const TParamEditor &editor, const QString &name, QVariant &value);
void DescribeParamValues(const TParamSet &set, const TParamEditor &editor, QString &text);
// False when a required parameter is empty: the first such row is focused and its balloon
// stays on screen (when showMessage is set).
bool CheckRequiredParams(const TParamSet &set, TParamEditor &editor, bool showMessage);
void ClearParamValues(TParamSet &set, TParamEditor &editor);
// Empties one editor control of the positioned-controls style or of a report form.
void ClearParamControl(QWidget *control);

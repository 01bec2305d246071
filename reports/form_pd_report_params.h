// Typed parameters of reports and filters, and the descriptions of the settings (Const.list).
#pragma once

#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>

// One typed parameter: its kind, name, caption and kind-specific setting. Choosing another
// kind on an idle item empties the setting, which belongs to the old kind. The line holds the
// published properties in order (see reportfields::WriteFields), those of the derived
// classes after these.
class TpdReportInfoBase : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Параметры колонок.")
    Q_CLASSINFO("StrictFields", "TypeObject,NotNull")
    Q_CLASSINFO("TrimmedFields", "NameEng")
    Q_PROPERTY(TPickObject *TypeObject READ TypeObject)
    Q_PROPERTY(QString NameEng READ NameEng WRITE SetNameEng)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Setting READ Setting WRITE SetSetting)
    Q_PROPERTY(bool NotNull READ NotNull WRITE SetNotNull)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
public:
    // Indexes of TypeObject.
    enum Kind {
        KindString = 0, KindNumber, KindRefBook, KindDate, KindTime, KindCheck, KindEnum, KindRefBookMulti,
        KindUrl, KindDropDown, KindHyperlink, KindFile, KindCategory, KindLookup, KindCalculator
    };
    static const QStringList &TypeObjectNames();

    Q_INVOKABLE explicit TpdReportInfoBase(TFWObject *owner = nullptr);

    TPickObject *TypeObject() const;
    QString NameEng() const { return m_nameEng; }
    void SetNameEng(const QString &v) { SetStringField(m_nameEng, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString Setting() const { return m_setting; }
    void SetSetting(const QString &v) { SetStringField(m_setting, v); }
    bool NotNull() const { return m_notNull; }
    void SetNotNull(bool v) { SetBooleanField(m_notNull, v); }
    QString Filter() const { return m_filter; }
    void SetFilter(const QString &v) { SetStringField(m_filter, v); }

    void GetTextLine(QString &line) const override;
    void LoadFromFields(const QStringList &fields) override;

private:
    friend class TReportKindPick;
    void kindChanged();

    mutable TPickObject *m_typeObject = nullptr;
    QString m_nameEng;
    QString m_name;
    QString m_info;
    QString m_setting;
    bool m_notNull = false;
    QString m_filter;
};

// A parameter placed on a parameter page (.info files of reports, filter files of lists).
class TpdReportInfoLine : public TpdReportInfoBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Параметры отчета.")
    Q_CLASSINFO("FieldDefaults", "IconIndex=-1")
    Q_PROPERTY(TPickObject *InfoNum READ InfoNum)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int LeftLabel READ LeftLabel WRITE SetLeftLabel)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
public:
    Q_INVOKABLE explicit TpdReportInfoLine(TFWObject *owner = nullptr);

    // The information field of an archived report that receives the value: none, "Поле1" ...
    TPickObject *InfoNum() const;
    int Left() const { return m_left; }
    void SetLeft(int v) { SetIntegerField(m_left, v); }
    int Top() const { return m_top; }
    void SetTop(int v) { SetIntegerField(m_top, v); }
    int LeftLabel() const { return m_leftLabel; }
    void SetLeftLabel(int v) { SetIntegerField(m_leftLabel, v); }
    int Width() const { return m_width; }
    void SetWidth(int v) { SetIntegerField(m_width, v); }
    QString Hint() const { return m_hint; }
    void SetHint(const QString &v) { SetStringField(m_hint, v); }
    // -1: no button image.
    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int v) { SetIntegerField(m_iconIndex, v); }


private:
    mutable TPickObject *m_infoNum = nullptr;
    int m_left = 0;
    int m_top = 0;
    int m_leftLabel = 0;
    int m_width = 0;
    QString m_hint;
    int m_iconIndex = -1;
};

// The description of one key of the settings store (NameEng is the key).
class TpdReportInfoConst : public TpdReportInfoBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Параметры констант.")
    Q_CLASSINFO("StrictFields", "InMainForm")
    Q_PROPERTY(int IsGlobal READ IsGlobal WRITE SetIsGlobal)
    Q_PROPERTY(QString Task READ Task WRITE SetTask)
    Q_PROPERTY(int EncodeType READ EncodeType WRITE SetEncodeType)
    Q_PROPERTY(double Weight READ Weight WRITE SetWeight)
    Q_PROPERTY(bool InMainForm READ InMainForm WRITE SetInMainForm)
public:
    Q_INVOKABLE explicit TpdReportInfoConst(TFWObject *owner = nullptr);

    int IsGlobal() const { return m_isGlobal; }
    void SetIsGlobal(int v) { SetIntegerField(m_isGlobal, v); }
    QString Task() const { return m_task; }
    void SetTask(const QString &v) { SetStringField(m_task, v); }
    // 1: the value is stored encoded.
    int EncodeType() const { return m_encodeType; }
    void SetEncodeType(int v) { SetIntegerField(m_encodeType, v); }
    // Order within the group; written with "." whatever the locale, read with "." or ",".
    double Weight() const { return m_weight; }
    void SetWeight(double v) { SetFloatField(m_weight, v); }
    bool InMainForm() const { return m_inMainForm; }
    void SetInMainForm(bool v) { SetBooleanField(m_inMainForm, v); }


private:
    int m_isGlobal = 0;
    QString m_task;
    int m_encodeType = 0;
    double m_weight = 0;
    bool m_inMainForm = false;
};

class TpdReportInfoBaseList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportInfoBaseList(TFWObject *owner = nullptr);
    static TpdReportInfoBaseList *Create(TFWObject *owner, const QString &fileName);
    TpdReportInfoBase *Item(int index) const;
    TpdReportInfoBase *CurrentItem() const;
};

class TpdReportInfoLineList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportInfoLineList(TFWObject *owner = nullptr);
    static TpdReportInfoLineList *Create(TFWObject *owner, const QString &fileName);
    TpdReportInfoLine *Item(int index) const;
    TpdReportInfoLine *CurrentItem() const;
};

class TpdReportInfoConstList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReportInfoConstList(TFWObject *owner = nullptr);
    static TpdReportInfoConstList *Create(TFWObject *owner, const QString &fileName);
    TpdReportInfoConst *Item(int index) const;
    TpdReportInfoConst *CurrentItem() const;
    // The first description of the key (not a category), or none.
    TpdReportInfoConst *FindKey(const QString &nameEng) const;
};

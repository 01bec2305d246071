// Generic reference books: the lines of Nsi.list.
#pragma once

#include <core/model/fw_txt.h>

// One generic reference book, found by the filter name and number of its tree node.
class TpdNsiInfo : public TpdObjectTxt
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Настройка базоых справочников.")
    Q_PROPERTY(QString FilterName READ FilterName WRITE SetFilterName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int TreeNum READ TreeNum WRITE SetTreeNum)
    Q_PROPERTY(QString Settings READ Settings WRITE SetSettings)
public:
    Q_INVOKABLE explicit TpdNsiInfo(TFWObject *owner = nullptr);

    QString FilterName() const { return m_filterName; }
    void SetFilterName(const QString &v) { SetStringField(m_filterName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    int TreeNum() const { return m_treeNum; }
    void SetTreeNum(int v) { SetIntegerField(m_treeNum, v); }
    QString Settings() const { return m_settings; }
    void SetSettings(const QString &v) { SetStringField(m_settings, v); }

    void GetTextLine(QString &line) const override;
    void LoadFromFields(const QStringList &fields) override;

private:
    QString m_filterName;
    QString m_name;
    QString m_info;
    int m_treeNum = 0;
    QString m_settings;
};

class TpdNsiInfoList : public TpdListTxt
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdNsiInfoList(TFWObject *owner = nullptr);
    static TpdNsiInfoList *Create(TFWObject *owner, const QString &fileName);
    TpdNsiInfo *Item(int index) const;
    TpdNsiInfo *CurrentItem() const;
    // The first book whose filter name and tree number are those of a node; none otherwise.
    TpdNsiInfo *FindNode(const QString &filterName, int treeNum) const;
};

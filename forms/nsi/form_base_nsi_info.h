// The setup of the base reference books: the lines of "Nsi.list" (caption, band caption, node
// number and link setting of each book) edited in a first-family list.
#pragma once

#include <forms/lists/form_base_db_grid.h>

class TpdNsiInfoList;

// A reference book chosen from the book of reference books (node 6100, "Справочник."): its tree
// number and domain class; false when cancelled.
bool ChooseReferenceBook(int &treeNum, QString &pdClass);
// That choice, then one of the class's fields from the class descriptions (6113, "Поле
// справочника."): setting becomes "number,class,field"; false (setting unchanged) on a cancel.
bool ChooseBookFieldSetting(QString &setting);

class TFormBaseNsiInfo : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6999")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
    Q_CLASSINFO("PDClass", "TpdNsiInfo")
    Q_CLASSINFO("PDListClass", "TpdNsiInfoList")
public:
    Q_INVOKABLE explicit TFormBaseNsiInfo(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseNsiInfo() override;

    // The list of the lines, read anew on every load; saving a row writes its line back.
    void CreateListByType() override;
    void LoadList() override;
    bool IsInplaceEdit() override;
    TpdNsiInfoList *Lines() const;

    // The button of the link setting: a book chosen from the navigation tree (6100), then one of
    // its class's fields (6113); "Settings" becomes "number,class,field". A cancel changes nothing.
    void DBGridSettingsButtonClick();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

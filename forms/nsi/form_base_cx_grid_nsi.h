// The coded reference-book list of the second grid family: what the first family's coded list
// does, the refusals of editing, deleting and copying by the record's state, the state icons of
// the node, and the records linked to a main record in a detail level (list type 100).
#pragma once

#include <forms/lists/form_base_cx_grid.h>

#include <memory>

class QMenu;
class TNsiFormLogic;

class TFormBaseCxGridNSI : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    // The list of the records linked to the main record given as the list parameter.
    static constexpr int LinkListType = 100;

    Q_INVOKABLE explicit TFormBaseCxGridNSI(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseCxGridNSI() override;

    TNsiFormLogic *Nsi() const;
    // The detail view's menu of a "LINK" node: "Добавить", "Исключить", the hidden
    // "Редактирование (F4)".
    QMenu *PopupMenuLink() const;
    void pmShowAllRecordsClick();
    void brxConditionClick();
    void pmExecuteLinkClick();
    void pmAddLinkClick();
    void pmDelLinkClick();

    void GetFilterStr(QString &text) override;
    void DoAfterPost() override;
    void CreateListByType() override;
    void LoadList() override;
    // A tree administrator of a "LINK" node gets the link detail file
    // <settings folder>/<list type>_link_detail.sql[ib|ora]<level>.
    bool GetDetailSQLFile(TDMSession *session, int level, QString &fileName) override;

protected:
    void FormShow() override;

private:
    bool linkNode() const;
    struct Private;
    std::unique_ptr<Private> d;
};

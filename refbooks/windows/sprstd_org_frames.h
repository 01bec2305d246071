// The frames around the organisations: the organisations of one group beside the groups list,
// the parameter values under the organisations list, the chosen organisations of a filter, and
// the adapters that bind the first two to their lists.
#pragma once

#include <forms/params/filter_frames.h>
#include <forms/lists/form_adapters.h>
#include <forms/lists/frame_base_cx_grid.h>
#include <forms/lists/frame_base_grid.h>

#include <core/base/fw_types.h>

#include <memory>

class QAction;
class TFormBaseCxGrid;
class TFormBaseDBGrid;
class TPDList;
class TpdOrg;

// The organisations of one group. Add chooses organisations from book 6001 and makes them
// members of the group; Delete takes the chosen rows out of the group; Edit does nothing.
class TFrameOrg : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameOrg(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameOrg() override;

    // The group whose members the frame shows.
    TObjectID OrgTreeId() const { return m_treeId; }
    void SetOrgTreeId(TObjectID id) { m_treeId = id; }
    // The group's members read again, a list the frame owns (its dataset lets go of the old one).
    TPDList *ReloadMembers();

    // "Множественный выбор", its check mark kept between runs.
    QAction *MultiSelectItem() const { return m_multi; }
    void AddOrgs();
    void DeleteOrgs();

private:
    void showMembers();
    TObjectID m_treeId;
    QAction *m_multi = nullptr;
    std::unique_ptr<TPDList> m_members;
};

// The parameter values of one organisation: the parameter's name and its value.
class TFrameOrgParams : public TFrameBasecxGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameOrgParams(QWidget *owner = nullptr, const QString &name = QString());
};

// The chosen organisations of a report or document filter; with a group id set, the chooser
// lists that group.
class TFrameOrgFilter : public TFrameBaseFilter
{
    Q_OBJECT
public:
    explicit TFrameOrgFilter(QWidget *parent = nullptr);

    TPDClass ListClass() const override;
    TPDClass RecordClass() const override;
    int NodeNum() const override;
    QString IdColumn() const override;
    // The organisation's name.
    QString DisplayText(TPDObject *record) const override;

    TObjectID OrgTreeId;
    // The frame's add command: organisations chosen from book 6001 (of the group when set).
    void AddOrgs();
};

// TFrameOrg beside the groups list, following its current group.
class TFormFrameAdapterOrg : public TFormFrameAdapter
{
    Q_OBJECT
public:
    explicit TFormFrameAdapterOrg(TFormBaseDBGrid *groups);
    ~TFormFrameAdapterOrg() override;

    TFrameOrg *OrgFrame() const;
    TPDList *GetDetailList() override;

private:
    TFormBaseDBGrid *m_groups;
};

// TFrameOrgParams under the organisations list, read-only, following its current row. In the
// list's query mode the organisation is loaded by the row's id and kept until the row changes.
class TFormFrameAdapterOrgParam : public TFormCxFrameAdapter
{
    Q_OBJECT
public:
    explicit TFormFrameAdapterOrgParam(TFormBaseCxGrid *orgs);
    ~TFormFrameAdapterOrgParam() override;

    TPDList *GetDetailList() override;

private:
    TFormBaseCxGrid *m_orgs;
    std::unique_ptr<TpdOrg> m_loaded;
};

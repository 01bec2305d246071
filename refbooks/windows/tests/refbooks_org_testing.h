// Helpers of the organisation, people and bank window tests.
#pragma once

#include <refbooks/windows/refbooks_windows.h>

#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/tests/list_form_fixture.h>

#include <refbooks/refbooks.h>

#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree_rights.h>

#include <QStringList>
#include <QTest>

#include <memory>
#include <type_traits>
#include <vector>

namespace zelmar::testing {

// The named texts and the classes and windows the reference-book windows use.
inline void PrepareRefbooksWindows()
{
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterRefbooksWindows();
}

// A fresh environment with the reference books' texts, classes and windows and the rows of the
// seed statements, committed; false when the database could not be made.
template <std::size_t N>
bool MakeRefbooksEnv(ListFormFixture &fixture, const char *const (&seed)[N])
{
    if (!fixture.makeEnv({}))
        return false;
    PrepareRefbooksWindows();
    for (const char *sql : seed)
        fixture.exec(QString::fromUtf8(sql));
    fixture.session()->Commit();
    return true;
}

// A value read in the session, which sees what the windows wrote and did not commit.
inline QVariant SessionValue(TSDIBSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

// The "Name" of every row of the list, sorted, joined by commas.
inline QString ListNames(TFormBaseDBGrid *form)
{
    TPDListDataset *ds = form->Dataset();
    QStringList out;
    for (int r = 0; r < ds->RecordCount(); ++r)
        out << ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString();
    out.sort();
    return out.join(QLatin1Char(','));
}

// A saved right of the user or group on the node (enabled, every owner's rows).
inline void AllowNode(TSDIBSession *session, TpdTree *node, TpdUserGroup *holder, bool treeAdmin)
{
    auto *r = new TpdTreeRights(session);
    r->SetTreeId(node->GetID());
    r->SetGroupId(holder->GetID());
    r->SetEnabled(QStringLiteral("1"));
    r->SetTreeAdmin(treeAdmin ? QStringLiteral("1") : QStringLiteral("0"));
    r->SetOnlyOwn(QStringLiteral("0"));
    r->Save();
}

// A list form of the class opened as an opener does, with its list type and parameter; the
// parameters stay in `opened` for as long as the form lives. A node given opens it as that node.
template <typename Form>
std::unique_ptr<Form> OpenListForm(std::vector<std::unique_ptr<TParamsCxGrid>> &opened, int listType,
                                   const QVariant &listParam, TpdTree *node = nullptr)
{
    TParamsCxGrid &params = *opened.emplace_back(std::make_unique<TParamsCxGrid>());
    params.ListType = listType;
    params.ListParam = listParam;
    params.TreeNode = node;
    TFormBaseDBGrid *made = nullptr;
    if constexpr (std::is_base_of_v<TFormBaseCxGrid, Form>)
        made = TFormBaseCxGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
    else
        made = TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
    std::unique_ptr<Form> form(static_cast<Form *>(made));
    form->ListType = listType;
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the list was not shown");
    return form;
}

} // namespace zelmar::testing

/*
 * Opens the list form of a reference book as a chooser and hands the chosen keys back through
 * value. Both forms of SelectFromNsi meet in the one taking a TNsiChoice, which first asks the
 * replaceable handler and otherwise finds the tree node and passes it to SelectFromTreeNode. The
 * handler is the only state kept between calls.
 */
#include "nsi_select.h"

#include "form_base_db_grid.h"
#include "form_base_mdi.h"
#include "localization_res.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_common_rights.h>

namespace {

// The static is created on first use, so a handler can be set even while other globals are still
// being initialised.
TSelectFromNsiHandler &nsiHandler()
{
    static TSelectFromNsiHandler handler;
    return handler;
}

} // namespace

TSelectFromNsiHandler SetSelectFromNsiHandler(TSelectFromNsiHandler handler)
{
    // The old handler is moved out to the caller, who can restore it later by passing it back.
    return std::exchange(nsiHandler(), std::move(handler));
}

bool SelectFromTreeNode(const QString &keyFields, QVariant &value, TpdTree *node, const QString &condition,
                        TFilterObject *filter, bool transaction, const QString &caption, bool multiChoice, bool readOnly,
                        const QVariant &listParam, int listType)
{
    const TFormClass cls = node ? GetFormClassForTree(node) : nullptr;
    // Only forms derived from TFormBaseDBGrid can act as choosers; any other class answers false
    // with value unchanged.
    if (!cls || !cls->inherits(&TFormBaseDBGrid::staticMetaObject))
        return false;
    return TFormBaseDBGrid::SelectFiltered(cls, keyFields, value, filter, transaction,
                                           nullptr, condition, multiChoice, readOnly, caption, listParam, listType,
                                           node);
}

bool SelectFromNsi(const TNsiChoice &choice, QVariant &value)
{
    // A handler comes before the node lookup, so under it an unknown number raises no error here.
    if (const TSelectFromNsiHandler &handler = nsiHandler())
        return handler(choice, value);
    TpdTree *node = FindTreeNodeByNum(choice.NodeNum, choice.FilterName);
    if (!node)
        throw EFWError(FrameworkTexts().sMs_Form_base_Tree_Not_Found_By_Tree + QString::number(choice.NodeNum));
    return SelectFromTreeNode(choice.KeyFields, value, node, choice.Condition, choice.Filter, choice.Transaction,
                              choice.Caption, choice.MultiChoice, choice.ReadOnly, choice.ListParam, choice.ListType);
}

bool SelectFromNsi(const QString &keyFields, QVariant &value, int nodeNum, const QString &filterName,
                   const QString &condition, TFilterObject *filter, bool transaction, const QString &caption,
                   bool multiChoice, bool readOnly, const QVariant &listParam, int listType)
{
    TNsiChoice choice;
    choice.KeyFields = keyFields;
    choice.NodeNum = nodeNum;
    choice.FilterName = filterName;
    choice.Condition = condition;
    choice.Filter = filter;
    choice.Transaction = transaction;
    choice.Caption = caption;
    choice.MultiChoice = multiChoice;
    choice.ReadOnly = readOnly;
    choice.ListParam = listParam;
    choice.ListType = listType;
    return SelectFromNsi(choice, value);
}

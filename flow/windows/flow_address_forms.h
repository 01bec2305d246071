// The list of the recipient addresses that the export procedures name.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

// "Адреса": the recipient addresses, edited in the list. The revision is shown without its
// keyword markers, only the version numbers.
class TFormFlowAddress : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1005")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowAddress")
    Q_CLASSINFO("PDListClass", "TpdFlowAddressList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
public:
    Q_INVOKABLE explicit TFormFlowAddress(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override;
};

// Registers the window in the form registry (without a caption); a second call changes nothing.
void RegisterFlowAddressForms();

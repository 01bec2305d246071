// The opening parameters of forms: the base every form takes, and those of an edit dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

class TDMSession;
class TFormBase;
class TPDObject;
class TpdTree;

// Owned and freed by whoever opens the form.
class TParamsBase
{
public:
    virtual ~TParamsBase() = default;
    // The form these parameters were given to (set by the form).
    TFormBase *Form = nullptr;
    // The session the form works in; none means the application's default session.
    TDMSession *Session = nullptr;
    // Used by the list parameters.
    bool MultiSelect = false;
    // List parameters reload their list form; nothing here.
    virtual void Reload() {}
};

// The parameters of an edit dialog over one object.
class TParamsEdit : public TParamsBase
{
public:
    enum Mode : unsigned char { mdInsert = 0, mdEdit = 1, mdView = 2, mdCopy = 3 };

    TParamsEdit() = default;
    TParamsEdit(TPDObject *object, int mode, TDMSession *session = nullptr, const QVariant &value = QVariant())
        : PDObject(object)
        , Mode(static_cast<unsigned char>(mode))
        , Value(value)
    {
        Session = session;
    }

    // The caller's object (not owned).
    TPDObject *PDObject = nullptr;
    unsigned char Mode = mdEdit;
    // An extra value for the dialog's own use.
    QVariant Value;
    // Carried through unchanged.
    qint32 Tag = 0;
    // The object the edited object belongs to (not owned).
    TPDObject *MasterObject = nullptr;
    // A cancelled dialog reports 9 instead of 2.
    bool CancelAsNine = false;
    // Appended to the caption after " - ".
    QString CaptionSuffix;
    TpdTree *TreeNode = nullptr;
    // The whole dialog read-only.
    bool ReadOnly = false;
    // The opener's list of added documents (not owned; none when the opener keeps no list): a
    // dialog appends the id of the object it saved, so that the opening list can find the new row.
    QStringList *AddedDocs = nullptr;
    // Set by the dialog when the opener's list changed beyond the edited object (a reload is due).
    bool ListChanged = false;
};

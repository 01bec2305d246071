// The pack chooser in which the outgoing dialogs issue counts or ranges from a holder's packs,
// and the list of the old-model document kinds with their numerators.
#pragma once

#include <forms/lists/form_base_eqgrid.h>

#include <core/base/fw_types.h>

#include <functional>

class TpdBSODoc;
class TpdBSOObj;
class TpdTree;

// Whose packs a document may issue from: an organisation's or a sub-division's person's, arrived
// by the date (see TpdBSOObjList::CreateForIssue).
struct TBsoPackSource
{
    bool byOrg = false;
    TObjectID orgId;
    TObjectID pdrId;
    TObjectID molId;
    TDateTime date;
};

// "Выбор пачек": the packs of the opener's source (or, list type 1, those overlapping a range);
// a count or a range typed into a row is issued from that pack to the document at once.
class TFormBsoRange : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSOObj")
    Q_CLASSINFO("PDListClass", "TpdBSOObjList")
public:
    // [airline code, start number, end number, document id]: the packs in stock overlapping it.
    static constexpr int OverlapListType = 1;

    Q_INVOKABLE explicit TFormBsoRange(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // Opens the chooser modally over the source's packs for the document; true on OK.
    static bool ChoosePacks(const QString &keyFields, QVariant &value, const QString &defaultField,
                            const QVariant &defaultValue, const TBsoPackSource &source, TpdBSODoc *doc,
                            TpdTree *node = nullptr, bool flag1 = false, bool flag2 = false, bool flag3 = false);
    // Opens it over the packs overlapping [airline code, start, end, document id], issuing for the
    // document given.
    static bool ChooseOverlapping(TpdBSODoc *doc, const QVariantList &listParam);

    void SetDocument(TpdBSODoc *doc) { m_doc = doc; }
    TpdBSODoc *Document() const { return m_doc; }
    void SetSource(const TBsoPackSource &source) { m_source = source; m_hasSource = true; }

    void CreateListByFilter() override;
    void CreateListByType() override;
    // The opener's condition alone.
    void GetFilterStr(QString &text) override;

    TpdBSOObj *CurrentPack() const;
    // The typed columns, acting on the row's pack at once.
    void IssueCount(int count);
    void IssueRange(const QString &ranges);
    // Editing a row: refused for a pack with movement, the row locked first.
    void EditRow();

protected:
    void FormShow() override;

private:
    TpdBSODoc *m_doc = nullptr;
    TBsoPackSource m_source;
    bool m_hasSource = false;
    bool m_acting = false;
};

// Replaces the modal chooser (tests answer it without a window): the document, the source (none
// for the overlap list) and the list parameter; an empty handler restores the window.
using TBsoChoosePacksHandler =
    std::function<bool(TpdBSODoc *doc, const TBsoPackSource *source, const QVariant &listParam)>;
TBsoChoosePacksHandler SetBsoChoosePacksHandler(TBsoChoosePacksHandler handler);

// "Типы документов БСО": the kinds, edited in place, each with the numerator of its numbers.
class TFormBsoDocType : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
    Q_CLASSINFO("TreeNum", "6041")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBsoDocType")
    Q_CLASSINFO("PDListClass", "TpdBsoDocTypeList")
public:
    Q_INVOKABLE explicit TFormBsoDocType(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool IsInplaceEdit() override { return true; }
    // The "Нумератор" button: the list of node 6040 as a chooser.
    void ChooseSequence();
};

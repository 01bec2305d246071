// The write-off of old-model blanks by their numbers: the clerk types an airline code and numbers,
// and the range is issued from the pack holding them.
#pragma once

#include <forms/lists/dlg_base_details.h>

#include <core/base/fw_types.h>

class TbrxButtonEdit;
class TbrxEdit;
class TpdBSODocOut;
class TpdBSOObj;

// "Списание БСО по номерам" (kind -7).
class TFormOutWoffByNumDetails : public TFormBaseGridDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocOutWOffByNum")
public:
    Q_INVOKABLE explicit TFormOutWoffByNumDetails(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormOutWoffByNumDetails() override;

    void LoadDetails() override;
    // A reason must be chosen.
    bool Validate() override;
    bool ApplyChanges() override;

    TpdBSODocOut *Doc() const;
    TpdBSOObj *CurrentLine() const;

    TbrxEdit *edNumReg = nullptr;
    TbrxEdit *edDatReg = nullptr;
    TbrxButtonEdit *edpReason = nullptr;

    void ChooseReason();
    // The typed line: its range issued from the pack holding it; false when it was refused.
    bool PostLine(TpdBSOObj *line);
    // The range issued from the pack holding it: a remainder of this document's issue has its
    // parent issue this document's ranges and the new one; numbers the document wrote off already
    // change nothing; any other pack issues the range itself.
    void IssueLine(const QString &kodAvia, double start, double end);
    void DeleteLine();

protected:
    // the lines have no vertical grid
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshLines();
    bool m_padding = false;
};

void RegisterBsoWoffNumForms();

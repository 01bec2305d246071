// The lines panel under the list of executive accounts: the current account's ticket lines,
// read-only, on the page "Билеты".
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/grid/grid_types.h>
#include <forms/lists/frame_base_grid.h>

class DataGrid;
class QTabWidget;
class QAction;
class TpdScsSpAccount;
class TpdScsSpAccountLine;

// The ticket lines of one account; double click or F3 opens a line's ticket in view mode.
class TFrameScsAccountLine : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsAccountLine(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsAccountLine() override;

    // Shows the lines of the account (none: empty).
    void SetAccount(TpdScsSpAccount *account);
    TpdScsSpAccountLine *CurrentLine() const;
    // "Подробнее": the ticket of the current line in its dialog in view mode.
    void aDetailsExecute();

    QAction *aDetails;
};

// The detail form of the list's form adapter over the current account.
class TFormScsSpAccountAdapter : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdScsSpAccount")
public:
    Q_INVOKABLE explicit TFormScsSpAccountAdapter(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpAccountAdapter() override;

    TpdScsSpAccount *Account() const;
    void LoadDetails() override;

    QTabWidget *pcPages;
    QWidget *tsTickets;
    TFrameScsAccountLine *FrameLines;
};

// A read-only column of the account windows' grids under the band (none: -1); money shows as
// ",0.##" until a tag (2 the account's currency, 3 the national one) formats it. Answers its index.
int AddScsAccountColumn(DataGrid *grid, const char *name, const char *field, const QString &caption,
                        GridColumnKind kind, int width, int band = -1, int tag = 0, bool visible = true);

// Opens a sale in the dialog of its process in view mode.
void ShowScsSaleReadOnly(TDMSession *session, TObjectID saleId);

// The list windows of the country and city books.
#pragma once

#include <forms/nsi/form_base_cx_grid_nsi.h>

#include <memory>

class QStandardItemModel;

// "Страны": rows edited in the grid, the part of the world and the location chosen from their
// small lists; users outside "ADMINISTRATORS" do not see countries linked to another entry.
// List types: 1 the countries of a calculation document (the list parameter as its id), 2 the
// names like the parameter, 10 the rows that satisfy the parameter as a where text.
class TFormCountry : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6026")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCountry")
    Q_CLASSINFO("PDListClass", "TpdCountryList")
public:
    Q_INVOKABLE explicit TFormCountry(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormCountry() override;

    void GetFilterStr(QString &text) override;
    void CreateListByType() override;
    bool IsInplaceEdit() override;
    // The small lists of the "Часть света" and "Расположение" columns (filled on the first show).
    QStandardItemModel *PartOfWorldList() const;
    QStandardItemModel *LocationList() const;

protected:
    void FormShow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Города": rows edited in TFormCityDlg. On top of the framework's list, list type 1 shows the
// city of the id in the list parameter (every city for 0), 2 the names like the parameter, 3 the
// cities of the country whose id the parameter holds.
class TFormCity : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6028")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdCity")
    Q_CLASSINFO("PDListClass", "TpdCityList")
public:
    Q_INVOKABLE explicit TFormCity(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
};

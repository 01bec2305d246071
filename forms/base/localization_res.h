// The program's localisable texts: the resource-string table, its repository and localiser, the
// current locale and the framework message texts.
#pragma once

#include <QString>
#include <QMap>
#include <QStringList>

// The entries of the resource-string table, in table order (the order of registration).
enum TResString : int {
    saCopy,
    saCopyHint,
    saDelete,
    saDeleteHint,
    saEdit,
    saEditHint,
    saExport,
    saExportHint,
    saFilter,
    saFilterHint,
    saForm,
    saFormHint,
    saInsert,
    saInsertHint,
    saLikeFind,
    saLikeFindHint,
    saListNext,
    saListNextHint,
    saListPrev,
    saListPrevHint,
    saPrint,
    saPrintHint,
    saProperties,
    saPropertiesHint,
    saRefresh,
    saRefreshAct,
    saRefreshHint,
    saSearch,
    saSearchHint,
    saSelectAll,
    saSelectAllHint,
    saSort,
    saSortHint,
    spmAddMenu,
    spmExport,
    spmFilter,
    spmFind,
    spmGridList,
    spmMultiSelect,
    spmPrint,
    spmProperties,
    spmSearch,
    spmSelectAll,
    spmSort,
    smiExport,
    smiImport,
    smiTreeDelete,
    sbtAdd,
    sbtAddFromDict,
    sbtAddNsi,
    sbtAddReport,
    sbtAdmin,
    sbtCancelSel,
    sbtChangeOwner,
    sbtChangePass,
    sbtCloneTree,
    sbtColumnSet,
    sbtColumnSetMenu,
    sbtCopyTree,
    sbtEdit,
    sbtExportFile,
    sbtFilterSettings,
    sbtImportFile,
    sbtLoadSet,
    sbtnCancel,
    sbtnOk,
    sbtPasteTree,
    sbtProcess,
    sbtSaveSet,
    sbtShowPD,
    sbtTreeAdmin,
    sbtVColumnSet,
    sfmAddCaption,
    sfmCopyCaption,
    sfmEditCaption,
    sfmViewCaption,
    sMs_Add_List_Enter_NewName_Question,
    sMs_Add_List_New_Name_Question,
    sMs_Add_List_Question,
    sMs_Add_List_Rename_Question,
    sMs_Continue,
    sMs_Date_Close_Fail,
    sMs_Del_List_Question,
    sMs_Del_Question,
    sMs_Doc_Non_Fill,
    sMs_Error_Create_Dir,
    sMs_Error_Inaccessible,
    sMs_Error_Report_For_Admin,
    sMs_Error_Report_For_Use,
    sMs_Error_Report_For_User,
    sMs_Error_Save,
    sMs_Export_Only_Selected,
    sMs_Form_Base_No_Right_Add_Record,
    sMs_Form_Base_No_Right_Delete_Record,
    sMs_Form_Base_No_Right_Edit_Record,
    sMs_Form_base_Tree_Not_Found_By_Tree,
    sMs_List,
    sMs_Message,
    sMs_Period_Fail,
    sMs_Question,
    sMs_Recod_Deleted,
    sMs_Recod_Locked,
    sMs_Recod_Modified,
    sMs_Save_Changes_Question,
    sMs_Warning,
    sEnterTemplateHint,
    sExport_Filter,
    sLike1,
    sOpen_File_Question,
    sSave_Dialog_Title,
    ssdxPanelTextStr,
    sxIEView,
    sDBGridCondition,
    sDBGridFlowProcessName,
    sDBGridNum,
    sDBGridProcessStatusName,
    sFlowDocCloseDoc,
    sFlowDocErrorCloseDoc,
    sFlowDocErrorDeleteClosedDoc,
    sFlowDocErrorOpenDoc,
    sFlowDocLog,
    sFlowDocLogPrint,
    sFlowDocNoRightsForOperation,
    sFlowDocOpenDoc,
    sFlowDocPrintDoc,
    sMessChangeCondition,
    sMessChangeConditionDenied,
    sMessDiffrentStatus,
    sMessNoLog,
    sbrxConditionCaption,
    sbrxConditionHint,
    sbrxDetailCaption,
    sbrxDetailHint,
    sdxBarAbout,
    sdxBarButtonCascade,
    sdxBarButtonChangeBD,
    sdxBarButtonCloseAll,
    sdxBarButtonConnect,
    sdxBarButtonExit,
    sdxBarButtonHoriz,
    sdxBarButtonLoadDetails,
    sdxBarButtonMinimize,
    sdxBarButtonBRXAdmin,
    sdxBarButtonShowBase,
    sdxBarButtonShowFilter,
    sdxBarButtonShowList,
    sdxBarButtonShowTable,
    sdxBarButtonShowTree,
    sdxBarButtonShowWindow,
    sdxBarButtonStyle,
    sdxBarButtonTreeView,
    sdxBarButtonUpdate,
    sdxBarButtonUpdateDB,
    sdxBarButtonVert,
    sdxBarCheckUpateRep,
    sdxBarCheckUpdateDB,
    sdxBarCheckUpdatePrg,
    sdxBarConst,
    sdxBarCurrencyKursLastDat,
    sdxBarDateBeg,
    sdxBarDateEnd,
    sdxBarHelpMain,
    sdxBarLargeButtonEnglish,
    sdxBarLargeButtonRussian,
    sdxBarMailIn,
    sdxBarMonitor,
    sdxBarObjectsCount,
    sdxBarObjectsShow,
    sdxBarOrg,
    sdxBarProcUpdate,
    sdxBarSetTree,
    sdxBarSetWindow,
    sdxBarSubItemAdmin,
    sdxBarSubItemAdminSettings,
    sdxBarSubItemDebug,
    sdxBarSubItemFile,
    sdxBarSubItemForDocs,
    sdxBarSubItemHelp,
    sdxBarSubItemHelpUpdates,
    sdxBarSubItemLanguage,
    sdxBarSubItemSettings,
    sdxBarSubItemToolBar,
    sdxBarSubItemUpdates,
    sdxBarSubItemWindows,
    sdxBarWorkDate,
    sMainApplicationCloseQuestion,
    sMainCurrencyCourses,
    sMainCurrencyCoursesHint,
    sMainError,
    sMainLoadingApplicationName,
    sMainLoadingCheckFR,
    sMainLoadingCheckFRConnect,
    sMainLoadingCheckFRNotrespond,
    sMainLoadingCheckUrl,
    sMainLoadingCheckUrlError,
    sMainLoadingFRNotConnected,
    sMainLoadingIndividualSettings,
    sMainLoadingProgress,
    sMainLoadingStartUpdates,
    sMainQuestion,
    sMainWarning,
    sScReportbtChangeProcessCaption,
    sScReportbtChangeReestrCaption,
    sScReportedFlowProcessCaption,
    sScReportedpContractCaption,
    sScReportedpKassir,
    sScReportedpPdrCaption,
    sScReportedtNumCaption,
    sScReportgedpOrgCaption,
    sScReportgrKodAviaCaption,
    sScReportgrPeriodCaption,
    sScReportlbDatBeginCaption,
    sScReportlbpDatEndCaption,
    sScReportN1Caption,
    sScReportpmInsertKassirCaption,
    sScReportpmLoadAllCaption,
    sScReportpmUnloadAllCaption,
    sScbtPayCaption,
    sScbtPrintCaption,
    sScsbtAnnCaption,
    sScsbtBspCaption,
    sScsbtCancelCaption,
    sScsbtCancelHint,
    sScsbtCopyCaption,
    sScsbtInCaption,
    sScsbtIncCaption,
    sScsbtLoadCaption,
    sScsbtLoadHint,
    sScsbtLogCaption,
    sScsbtnIncRubCaption,
    sScsbtOtherCaption,
    sScsbtOutCaption,
    sScsbtPayHint,
    sScsbtPreviewCaption,
    sScsbtPreviewHint,
    sScsbtPrintHint,
    sScsbtRefundCaption,
    sScsbtReportsCaption,
    sScsbtRestCaption,
    sScsbtSaleCaption,
    sScsbtShotCaption,
    sScsButton1Caption,
    sScsExportEtktQuestion,
    sScsFillNumCaption,
    sScsFillNumcbAlienCaption,
    sScsFillNumcbEticketCaption,
    sScsFillNumedCpnCaption,
    sScsFillNumedDateCaption,
    sScsFillNumedKodAviaCaption,
    sScsFillNumedNumCaption,
    sScsFillNumedSabreChCaption,
    sScsFillNumedSabreNumCaption,
    sScsFillNumgbNumCaption,
    sScsFillNumgbTypeOperationCaption,
    sScsFillNumgrNumCaption,
    sScsFillNumGroupBox2Caption,
    sScsMessAccountLineNotAssigned,
    sScsMessAdditionDocNum,
    sScsMessAmadeusDirectiryInNotFound,
    sScsMessAnnul,
    sScsMessApply,
    sScsMessBankCardNum,
    sScsMessBlankAlreadyUse,
    sScsMessBlankNotAddition,
    sScsMessBlankNotFound,
    sScsMessBlankNotInReport,
    sScsMessBsoTypeNotCorrespond,
    sScsMessCarrier,
    sScsMessCarrierNotFill,
    sScsMessCarrierNotFound,
    sScsMessCHLength,
    sScsMessCityDestNotFill,
    sScsMessCityOrigNotFill,
    sScsMessClassNotFill,
    sScsMessClassNotFound,
    sScsMessContinueSave,
    sScsMessCopyNotAllowd,
    sScsMessCreditCard,
    sScsMessCurrencyReportWrong,
    sScsMessDateFailYear,
    sScsMessDateOtprFail,
    sScsMessDatOrigNotFit,
    sScsMessDelReport,
    sScsMessDivergenceOverConst,
    sScsMessDocAutoUpdate,
    sScsMessErrorCH,
    sScsMessExcelsettingsDictionaryEmpty,
    sScsMessFareBasisCodeNotFill,
    sScsMessFlightNotFound,
    sScsMessInputCreditNum,
    sScsMessKodAvia,
    sScsMessKodAviaEmpty,
    sScsMessKreditNum,
    sScsMessLoadTicket,
    sScsMessLogNotAssigned,
    sScsMessNotEdit,
    sScsMessNotFound,
    sScsMessNumAndSabrenum,
    sScsMessNumCreditNotFill,
    sScsMessNumNotWrite,
    sScsMessNumTypeBsoNotFound,
    sScsMessPay,
    sScsMessPayAnnul,
    sScsMessPayTicketError,
    sScsMessPrintEtktQuestion,
    sScsMessPrintQuestion,
    sScsMessPrintTicketError,
    sScsMessPrintTicketError2,
    sScsMessProcessNotAssignedInconstants,
    sScsMessProcFail,
    sScsMessReestrNotFound,
    sScsMessRefundProcessNotAssigned,
    sScsMessReportAlreadyExists,
    sScsMessReportAnnul,
    sScsMessReportAnnulSelected,
    sScsMessReportAnnulWithBlanks,
    sScsMessReportAnnulWithNumer,
    sScsMessReportCashNotNull,
    sScsMessReportFillNumCancel,
    sScsMessReportFillNumCopyDisabled,
    sScsMessReportFillNumRefund,
    sScsMessReportFillNumRefundCopy,
    sScsMessReportFillNumRefundError,
    sScsMessReportFillNumSale,
    sScsMessReportFillNumTicket,
    sScsMessReportFillNumTicketExists,
    sScsMessReportInsertReason,
    sScsMessReportKassirNumNotFound,
    sScsMessReportLastOpen,
    sScsMessReportNotAllTicketsInReport,
    sScsMessReportNotOpen,
    sScsMessReportOn,
    sScsMessReportSaveLog,
    sScsMessReportShiftClosed,
    sScsMessReportShiftClosedManual,
    sScsMessReportShiftClosedManualEnable,
    sScsMessReportShiftCloseQuestion,
    sScsMessReportShowLog,
    sScsMessReportValidatorNotFoundInDictionary,
    sScsMessSabreDirectoryNotFound,
    sScsMessSabreEtktPrinterNotFound,
    sScsMessSabrenumLengthNotCorrespond,
    sScsMessSabrePrinterBlanksEnd,
    sScsMessSabrePrinterNotFound,
    sScsMessSabreSequenceNotFound,
    sScsMessSameSale,
    sScsMessSameSaleNum,
    sScsMessSameSaleSabreNum,
    sScsMessSumPayNotEquelSumTotal,
    sScsMessTarifFound,
    sScsMessTicketAddnumEmpty,
    sScsMessTicketAddnumNotNumber,
    sScsMessTicketDateNotCoincide,
    sScsMessTicketExist,
    sScsMessTicketSequenceError,
    sScsMessTypeBsoNotWrite,
    sScsMessWeightPiece,
    sScsMessWrongFilling,
    sScsMessWrongKodAvia,
    sScspmAnnCaption,
    sScspmEtktToEmailCaption,
    sScspmEtktToPdfCaption,
    sScspmEtktTpPayedCaption,
    sScspmLoadBadCaption,
    sScspmLoadFromAmadeusCaption,
    sScspmLoadFromAmadeusXMLCaption,
    sScspmLoadFromGabrielCaption,
    sScspmLoadFromGalileoMIRCaption,
    sScspmLoadFromSabreCaption,
    sScspmLoadFromSirenaCaption,
    sScspmLoadTicketsCaption,
    sScspmRecalcMoneyRest,
    sScspmViewCaption,
    sScsScsKassirBaseReportCaption,
    sScsScsKassirReportCaption,
    sScsScsReportCaption,
    sScsScsReportCvrCaption,
    sScsTicketAdditionalInfo,
    sScsTicketAlien,
    sScsTicketBsoType,
    sScsTicketCh,
    sScsTicketChkCopy,
    sScsTicketConj,
    sScsTicketConjButton,
    sScsTicketCpn,
    sScsTicketCurrency,
    sScsTicketDate,
    sScsTicketEticket,
    sScsTicketExchIssue,
    sScsTicketFio,
    sScsTicketFrameOplataAddInf,
    sScsTicketFrameOplataCurrency,
    sScsTicketFrameOplataDBGridNumCheck,
    sScsTicketFrameOplataDBGridReason,
    sScsTicketFrameOplataKurs,
    sScsTicketFrameOplataPSum,
    sScsTicketFrameOplataPsumFare,
    sScsTicketFrameOplataScsTypePay,
    sScsTicketFrameScsTaxCurrency,
    sScsTicketFrameScsTaxKurs,
    sScsTicketFrameScsTaxPSum,
    sScsTicketFrameScsTaxPsumFare,
    sScsTicketFrameScsTaxTypeTax,
    sScsTicketgrDiv,
    sScsTicketgrDivHint,
    sScsTicketgrFee,
    sScsTicketgrFeeHint,
    sScsTicketIssuedInConWith,
    sScsTicketKassir,
    sScsTicketKodAvia,
    sScsTicketKodOper,
    sScsTicketKomission,
    sScsTicketKurs,
    sScsTicketMainParentNum,
    sScsTicketNew,
    sScsTicketNum,
    sScsTicketNumBrone,
    sScsTicketOpl,
    sScsTicketOrDest,
    sScsTicketOrg,
    sScsTicketOriginalIssue,
    sScsTicketPrintChk,
    sScsTicketPSumFare,
    sScsTicketPsumFareDecl,
    sScsTicketPSumFareReadOnly,
    sScsTicketPSumTotal,
    sScsTicketPSumTotalReadOnly,
    sScsTicketRD,
    sScsTicketReestr,
    sScsTicketRem,
    sScsTicketRem2,
    sScsTicketROE,
    sScsTicketSabreCH,
    sScsTicketSabreNum,
    sScsTicketStatus0,
    sScsTicketStatus1,
    sScsTicketStatus2,
    sScsTicketStatus3,
    sScsTicketStatus4,
    sScsTicketStatus5,
    sScsTicketStatus6,
    sScsTicketTotalFC,
    sScsTicketTourCode,
    sScsTickettsCurrencyDecl,
    sScsTickettsgrToPay,
    sScsTickettsTax,
    sScsTickettsTaxDetails,
    sScsTicketValidator,
    ResStringCount
};

// The name and the built-in (English) text of an entry.
const char *ResStringName(TResString id);
QString ResStringBuiltIn(TResString id);
// The entry of a name; -1 when the table has none.
int FindResString(const QString &name);

// The current text of an entry: the localiser's text for the current locale when the localiser
// is active and its file gives one, else the built-in text.
QString cxGetResourceString(TResString id);

// The repository of resource-string products: a product is a named list of entry names.
void RegisterResourceStringProduct(const QString &product, const QStringList &names);
void UnregisterResourceStringProduct(const QString &product);
bool IsResourceStringProductRegistered(const QString &product);
QStringList ResourceStringProductNames(const QString &product);
// The product of the table ("Custom Resource Strings"): registered by RegisterForms, gone at exit.
extern const char *const CustomResourceStringsProduct;
void RegisterCustomResourceStrings();

// The program-wide current locale: 1049 Russian (the default) or 1033 English.
int &CurrentLocale();
// Reads the value Locale of the section Main of "Settings.ini" in the folder (1049 when missing).
int ReadSettingsLocale(const QString &folder);
// Stores the locale in "Settings.ini" and as the current locale.
void WriteSettingsLocale(const QString &folder, int locale);

// The caption localiser: the texts of "LangResource.ini" per locale. One section per locale
// number, each line a name, "=" and the text in double quotes; a name may hold any characters
// but "=", the text any (quotes included).
class TcxLocalizer
{
public:
    // Loads a file; false when it cannot be read (the localiser keeps what it had).
    bool LoadFromFile(const QString &path);
    void LoadFromText(const QString &text);
    void Clear();
    int Locale = 1049;
    bool Active = false;
    // The file's text of the name in the localiser's locale; null when none.
    QString Translation(const QString &name) const;
    QStringList Locales() const;

private:
    QMap<int, QMap<QString, QString>> m_texts;
};
TcxLocalizer &Localizer();

// The file the localiser reads, in the program folder.
QString LangResourceFile();
bool LangResourceExists();

// The framework message texts: Russian defaults, replaced by the entries of the same names when
// the main window localises itself.
struct TFrameworkTexts
{
    QString sMs_Warning = QStringLiteral("Предупреждение");
    QString sMs_Message = QStringLiteral("Сообщение");
    QString sMs_Continue = QStringLiteral("Продолжить?");
    QString sMs_Question = QStringLiteral("Вопрос");
    QString sMs_Save_Changes_Question = QStringLiteral("Сохранить изменения?");
    QString sMs_Error_Save = QStringLiteral("Ошибка при сохранении");
    QString sMs_Form_base_Tree_Not_Found_By_Tree = QStringLiteral("Не доступен справочник № ");
    QString sMs_Form_Base_No_Right_Add_Record = QStringLiteral("Нет прав на добавление записи");
    QString sMs_Form_Base_No_Right_Edit_Record = QStringLiteral("Нет прав на редактирование записи");
    QString sMs_Form_Base_No_Right_Delete_Record = QStringLiteral("Нет прав на удаление записи");
    QString sMs_Doc_Non_Fill = QStringLiteral("Шапка отчета заполнена некорректно");
    QString sMs_Period_Fail = QStringLiteral("Период пересекается с уже существующим!");
    QString sMs_Date_Close_Fail = QStringLiteral("Дата конца периода меньше даты закрытия операций в базе!");
    QString sMs_Del_Question = QStringLiteral("Удалить запис(и)ь?");
    QString sMs_List = QStringLiteral("Лист ");
    QString sMs_Del_List_Question = QStringLiteral("Удалить лист?");
    QString sMs_Add_List_Question = QStringLiteral("Добавить лист");
    QString sMs_Add_List_New_Name_Question = QStringLiteral("Введите название листа");
    QString sMs_Add_List_Rename_Question = QStringLiteral("Переименовать");
    QString sMs_Add_List_Enter_NewName_Question = QStringLiteral("Введите новое название");
    QString sMs_Error_Create_Dir = QStringLiteral("Невозможно создать директорию ");
    QString sMs_Error_Report_For_Admin = QStringLiteral("Отчет доступен только администратору");
    QString sMs_Error_Report_For_User = QStringLiteral("Отчет для пользователя ");
    QString sMs_Error_Inaccessible = QStringLiteral(" не доступен");
    QString sMs_Export_Only_Selected = QStringLiteral("Экспортировать только выделенные записи ?");
    QString sSave_Dialog_Title = QStringLiteral("Сохранить как");
    QString sOpen_File_Question = QStringLiteral("Открыть файл ?");
    QString ssdxPanelTextStr = QStringLiteral("Переместите заголовок колонки сюда для группировки по этой колонке");
    QString sfmCopyCaption = QStringLiteral(" [копирование]");
    QString sfmAddCaption = QStringLiteral(" [добавление]");
    QString sfmEditCaption = QStringLiteral(" [изменение]");
    QString sfmViewCaption = QStringLiteral(" [просмотр]");
    QString sExport_Filter = QStringLiteral(
        "Файл Microsoft Excel|*.xls|Файл HTML|*.htm;*.html|Текстовый файл|*.txt|Файл XML|*.xml");
};
TFrameworkTexts &FrameworkTexts();
// Sets every framework message text from the lookup of the entry of the same name (the step of
// LocalizeMainWindow that concerns them); the lock refusals (sMs_Recod_*) go to core's LockTexts.
void LocalizeFrameworkTexts();
// The Russian defaults again, core's lock texts too (another start, tests).
void ResetFrameworkTexts();

// The start-up step of the main window: the current locale from "Settings.ini"; when
// "LangResource.ini" lies in the program folder, the localiser loads it, takes the current
// locale, becomes active and the framework texts are localised. Answers whether the file was
// there (the shell then shows its language menu).
bool StartLocalization();

// The resource-string table with its built-in texts, the product repository, the localiser and
// the framework message texts.
#include "localization_res.h"

#include <core/base/fw_folders.h>
#include <core/model/fw.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStringDecoder>

namespace {

// Supplies the program's interface texts by id: a fixed table holds a name and an English text for
// each id, and a localiser, when active, replaces the text with one looked up by that name for its
// current locale. At startup the locale is read from the settings, the translation file is parsed
// into per-locale sections, and the results are copied into the framework's own message
// structures. Those copies do not follow later changes until they are filled again, while direct
// lookups do. A separate lock-guarded registry maps product names to lists of resource names.
struct TResEntry
{
    // The key that ties an entry to the translation file and to FindResString. Its exact spelling
    // and case count: renaming it here without renaming it in the file makes the lookup miss and
    // the built-in text come back.
    const char *name;
    // The fallback shown when the localiser is inactive or has no text under this name for its
    // locale.
    QString text;
};

// The one access point to the table, used for names and texts alike. The id is used directly as an
// index, so it must lie between 0 and ResStringCount - 1; ResStringCount itself is not a valid id.
const TResEntry &entry(TResString id)
{
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid. The rows must follow the order of the TResString values: the first row, saCopy,
    // answers id 0, saCopyHint answers id 1, and so on. A new text needs its enum value and its
    // row at the same place. Leading and trailing spaces in some texts, such as " [insert]",
    // belong to the text.
    static const TResEntry table[] = {
        {"saCopy", QStringLiteral("Copy")},
        {"saCopyHint", QStringLiteral("Copy current record to new")},
        {"saDelete", QStringLiteral("Delete")},
        {"saDeleteHint", QStringLiteral("Delete current record")},
        {"saEdit", QStringLiteral("Edit")},
        {"saEditHint", QStringLiteral("Edit current record")},
        {"saExport", QStringLiteral("Export...")},
        {"saExportHint", QStringLiteral("Export grid to file")},
        {"saFilter", QStringLiteral("Filter")},
        {"saFilterHint", QStringLiteral("Edit filter")},
        {"saForm", QStringLiteral("View")},
        {"saFormHint", QStringLiteral("View current record")},
        {"saInsert", QStringLiteral("Insert")},
        {"saInsertHint", QStringLiteral("Insert new record")},
        {"saLikeFind", QStringLiteral("Find")},
        {"saLikeFindHint", QStringLiteral("Find")},
        {"saListNext", QStringLiteral("Next")},
        {"saListNextHint", QStringLiteral("Next bookmark")},
        {"saListPrev", QStringLiteral("Previous")},
        {"saListPrevHint", QStringLiteral("Previous  bookmark")},
        {"saPrint", QStringLiteral("Print")},
        {"saPrintHint", QStringLiteral("Print grid")},
        {"saProperties", QStringLiteral("Customize")},
        {"saPropertiesHint", QStringLiteral("Customize")},
        {"saRefresh", QStringLiteral("Refresh")},
        {"saRefreshAct", QStringLiteral("Refresh")},
        {"saRefreshHint", QStringLiteral("Load data from database")},
        {"saSearch", QStringLiteral("Search")},
        {"saSearchHint", QStringLiteral("Search by template")},
        {"saSelectAll", QStringLiteral("Select all")},
        {"saSelectAllHint", QStringLiteral("Select all records")},
        {"saSort", QStringLiteral("Sort")},
        {"saSortHint", QStringLiteral("Sort by current column asc/dec")},
        {"spmAddMenu", QStringLiteral("Add")},
        {"spmExport", QStringLiteral("Export...")},
        {"spmFilter", QStringLiteral("Filter")},
        {"spmFind", QStringLiteral("Find")},
        {"spmGridList", QStringLiteral("List")},
        {"spmMultiSelect", QStringLiteral("Multiselect")},
        {"spmPrint", QStringLiteral("Print")},
        {"spmProperties", QStringLiteral("Properties")},
        {"spmSearch", QStringLiteral("Search")},
        {"spmSelectAll", QStringLiteral("Select all")},
        {"spmSort", QStringLiteral("Sort")},
        {"smiExport", QStringLiteral("Export")},
        {"smiImport", QStringLiteral("Import")},
        {"smiTreeDelete", QStringLiteral("Delete node")},
        {"sbtAdd", QStringLiteral("Add")},
        {"sbtAddFromDict", QStringLiteral("Add from dictionary")},
        {"sbtAddNsi", QStringLiteral("Add reference book")},
        {"sbtAddReport", QStringLiteral("Add report")},
        {"sbtAdmin", QStringLiteral("Administration")},
        {"sbtCancelSel", QStringLiteral("Cancel selection")},
        {"sbtChangeOwner", QStringLiteral("Change owner")},
        {"sbtChangePass", QStringLiteral("Change password")},
        {"sbtCloneTree", QStringLiteral("Clone node")},
        {"sbtColumnSet", QStringLiteral("Customize")},
        {"sbtColumnSetMenu", QStringLiteral("Culumns customization")},
        {"sbtCopyTree", QStringLiteral("Copy node")},
        {"sbtEdit", QStringLiteral("Edit")},
        {"sbtExportFile", QStringLiteral("Export to file")},
        {"sbtFilterSettings", QStringLiteral("Filter settings")},
        {"sbtImportFile", QStringLiteral("Import from file")},
        {"sbtLoadSet", QStringLiteral("Load settings")},
        {"sbtnCancel", QStringLiteral("Cancel")},
        {"sbtnOk", QStringLiteral("OK")},
        {"sbtPasteTree", QStringLiteral("Paste node")},
        {"sbtProcess", QStringLiteral("Buisness operations")},
        {"sbtSaveSet", QStringLiteral("Save settings")},
        {"sbtShowPD", QStringLiteral("Show PD")},
        {"sbtTreeAdmin", QStringLiteral("Tree administration")},
        {"sbtVColumnSet", QStringLiteral("Culumns customization vert. grid")},
        {"sfmAddCaption", QStringLiteral(" [insert]")},
        {"sfmCopyCaption", QStringLiteral(" [copy]")},
        {"sfmEditCaption", QStringLiteral(" [edit]")},
        {"sfmViewCaption", QStringLiteral(" [view]")},
        {"sMs_Add_List_Enter_NewName_Question", QStringLiteral("Enter new name")},
        {"sMs_Add_List_New_Name_Question", QStringLiteral("Enter tab's name")},
        {"sMs_Add_List_Question", QStringLiteral("Add tab")},
        {"sMs_Add_List_Rename_Question", QStringLiteral("Rename")},
        {"sMs_Continue", QStringLiteral("Continue?")},
        {"sMs_Date_Close_Fail", QStringLiteral("The date of close period less then the date of close operations")},
        {"sMs_Del_List_Question", QStringLiteral("Delete tab?")},
        {"sMs_Del_Question", QStringLiteral("Delete record(s)?")},
        {"sMs_Doc_Non_Fill", QStringLiteral("Report's header is incorrect")},
        {"sMs_Error_Create_Dir", QStringLiteral("Cannot create the directory ")},
        {"sMs_Error_Inaccessible", QStringLiteral(" inaccessible")},
        {"sMs_Error_Report_For_Admin", QStringLiteral("The report is only for admin")},
        {"sMs_Error_Report_For_Use", QStringLiteral("Tre report for user ")},
        {"sMs_Error_Report_For_User", QStringLiteral("Report for user")},
        {"sMs_Error_Save", QStringLiteral("Save error")},
        {"sMs_Export_Only_Selected", QStringLiteral("Export only selected records?")},
        {"sMs_Form_Base_No_Right_Add_Record", QStringLiteral("No permissions for insert")},
        {"sMs_Form_Base_No_Right_Delete_Record", QStringLiteral("No permissions for delete")},
        {"sMs_Form_Base_No_Right_Edit_Record", QStringLiteral("No permissions for edit")},
        {"sMs_Form_base_Tree_Not_Found_By_Tree", QStringLiteral("Dictionary is inaccessible n.")},
        {"sMs_List", QStringLiteral("Tab ")},
        {"sMs_Message", QStringLiteral("Message")},
        {"sMs_Period_Fail", QStringLiteral("Date intersect with current")},
        {"sMs_Question", QStringLiteral("Question")},
        {"sMs_Recod_Deleted", QStringLiteral("Record is deleted by other user")},
        {"sMs_Recod_Locked", QStringLiteral("Record is locked by other user")},
        {"sMs_Recod_Modified", QStringLiteral("Record is modified by other user")},
        {"sMs_Save_Changes_Question", QStringLiteral("Save changes?")},
        {"sMs_Warning", QStringLiteral("Warning")},
        {"sEnterTemplateHint", QStringLiteral("Enter template for quick search")},
        {"sExport_Filter", QStringLiteral("File Microsoft Excel|*.xls|File HTML|*.htm;*.html|Text file|*.txt|FileXML|*.xml")},
        {"sLike1", QStringLiteral("Find")},
        {"sOpen_File_Question", QStringLiteral("Open file?")},
        {"sSave_Dialog_Title", QStringLiteral("Save as")},
        {"ssdxPanelTextStr", QStringLiteral("Drag a column header here to group by that column")},
        {"sxIEView", QStringLiteral("View")},
        {"sDBGridCondition", QStringLiteral("Condition")},
        {"sDBGridFlowProcessName", QStringLiteral("Process")},
        {"sDBGridNum", QStringLiteral("Num")},
        {"sDBGridProcessStatusName", QStringLiteral("St.")},
        {"sFlowDocCloseDoc", QStringLiteral("Close document")},
        {"sFlowDocErrorCloseDoc", QStringLiteral("An error occurred closing document")},
        {"sFlowDocErrorDeleteClosedDoc", QStringLiteral("An error occurred deleting closed document")},
        {"sFlowDocErrorOpenDoc", QStringLiteral("An error occurred opening document")},
        {"sFlowDocLog", QStringLiteral("Show log")},
        {"sFlowDocLogPrint", QStringLiteral("Show print log")},
        {"sFlowDocNoRightsForOperation", QStringLiteral("Insufficient rights")},
        {"sFlowDocOpenDoc", QStringLiteral("Open document")},
        {"sFlowDocPrintDoc", QStringLiteral("Print document")},
        {"sMessChangeCondition", QStringLiteral("Change condition")},
        {"sMessChangeConditionDenied", QStringLiteral("Change condition is denied")},
        {"sMessDiffrentStatus", QStringLiteral("Diffrent statuses")},
        {"sMessNoLog", QStringLiteral("No log currently assigned")},
        {"sbrxConditionCaption", QStringLiteral("Condition")},
        {"sbrxConditionHint", QStringLiteral("Change condition")},
        {"sbrxDetailCaption", QStringLiteral("Details")},
        {"sbrxDetailHint", QStringLiteral("Show/Hide details")},
        {"sdxBarAbout", QStringLiteral("About")},
        {"sdxBarButtonCascade", QStringLiteral("Cascade")},
        {"sdxBarButtonChangeBD", QStringLiteral("Change database")},
        {"sdxBarButtonCloseAll", QStringLiteral("Close all")},
        {"sdxBarButtonConnect", QStringLiteral("Connect")},
        {"sdxBarButtonExit", QStringLiteral("Exit")},
        {"sdxBarButtonHoriz", QStringLiteral("Tile horizontally")},
        {"sdxBarButtonLoadDetails", QStringLiteral("Load by default")},
        {"sdxBarButtonMinimize", QStringLiteral("Minimize all")},
        {"sdxBarButtonBRXAdmin", QStringLiteral("BRX Admin")},
        {"sdxBarButtonShowBase", QStringLiteral("Base reference books")},
        {"sdxBarButtonShowFilter", QStringLiteral("Filter")},
        {"sdxBarButtonShowList", QStringLiteral("List")},
        {"sdxBarButtonShowTable", QStringLiteral("Table")},
        {"sdxBarButtonShowTree", QStringLiteral("Tree")},
        {"sdxBarButtonShowWindow", QStringLiteral("Windows")},
        {"sdxBarButtonStyle", QStringLiteral("Style")},
        {"sdxBarButtonTreeView", QStringLiteral("Tree view")},
        {"sdxBarButtonUpdate", QStringLiteral("Update")},
        {"sdxBarButtonUpdateDB", QStringLiteral("Update database")},
        {"sdxBarButtonVert", QStringLiteral("Tile vertically")},
        {"sdxBarCheckUpateRep", QStringLiteral("Check report updates")},
        {"sdxBarCheckUpdateDB", QStringLiteral("Check database updates")},
        {"sdxBarCheckUpdatePrg", QStringLiteral("Check program updates")},
        {"sdxBarConst", QStringLiteral("Constants")},
        {"sdxBarCurrencyKursLastDat", QStringLiteral("Exchange rates of the last date")},
        {"sdxBarDateBeg", QStringLiteral("Period begin")},
        {"sdxBarDateEnd", QStringLiteral("Period end")},
        {"sdxBarHelpMain", QStringLiteral("Help")},
        {"sdxBarLargeButtonEnglish", QStringLiteral("English")},
        {"sdxBarLargeButtonRussian", QStringLiteral("Russian")},
        {"sdxBarMailIn", QStringLiteral("Incoming mail")},
        {"sdxBarMonitor", QStringLiteral("SQL monitor")},
        {"sdxBarObjectsCount", QStringLiteral("Object count")},
        {"sdxBarObjectsShow", QStringLiteral("Program objects")},
        {"sdxBarOrg", QStringLiteral("Organization")},
        {"sdxBarProcUpdate", QStringLiteral("Update procedures")},
        {"sdxBarSetTree", QStringLiteral("Tree settings")},
        {"sdxBarSetWindow", QStringLiteral("Window settings")},
        {"sdxBarSubItemAdmin", QStringLiteral("Administration")},
        {"sdxBarSubItemAdminSettings", QStringLiteral("Administrator settings")},
        {"sdxBarSubItemDebug", QStringLiteral("Debug")},
        {"sdxBarSubItemFile", QStringLiteral("File")},
        {"sdxBarSubItemForDocs", QStringLiteral("Documents")},
        {"sdxBarSubItemHelp", QStringLiteral("Help")},
        {"sdxBarSubItemHelpUpdates", QStringLiteral("Updates help")},
        {"sdxBarSubItemLanguage", QStringLiteral("Language")},
        {"sdxBarSubItemSettings", QStringLiteral("Settings")},
        {"sdxBarSubItemToolBar", QStringLiteral("Toolbars")},
        {"sdxBarSubItemUpdates", QStringLiteral("Updates")},
        {"sdxBarSubItemWindows", QStringLiteral("Windows")},
        {"sdxBarWorkDate", QStringLiteral("Work date")},
        {"sMainApplicationCloseQuestion", QStringLiteral("Close the application?")},
        {"sMainCurrencyCourses", QStringLiteral("Exchange rates")},
        {"sMainCurrencyCoursesHint", QStringLiteral("Exchange rates of the National Bank")},
        {"sMainError", QStringLiteral("Error")},
        {"sMainLoadingApplicationName", QStringLiteral("Loading the application")},
        {"sMainLoadingCheckFR", QStringLiteral("Checking the fiscal registrar")},
        {"sMainLoadingCheckFRConnect", QStringLiteral("Connecting to the fiscal registrar")},
        {"sMainLoadingCheckFRNotrespond", QStringLiteral("The fiscal registrar does not respond")},
        {"sMainLoadingCheckUrl", QStringLiteral("Checking the address")},
        {"sMainLoadingCheckUrlError", QStringLiteral("The address is not reachable")},
        {"sMainLoadingFRNotConnected", QStringLiteral("The fiscal registrar is not connected")},
        {"sMainLoadingIndividualSettings", QStringLiteral("Loading individual settings")},
        {"sMainLoadingProgress", QStringLiteral("Loading...")},
        {"sMainLoadingStartUpdates", QStringLiteral("Starting updates")},
        {"sMainQuestion", QStringLiteral("Question")},
        {"sMainWarning", QStringLiteral("Warning")},
        {"sScReportbtChangeProcessCaption", QStringLiteral("Change process")},
        {"sScReportbtChangeReestrCaption", QStringLiteral("Change register")},
        {"sScReportedFlowProcessCaption", QStringLiteral("Process")},
        {"sScReportedpContractCaption", QStringLiteral("Contract")},
        {"sScReportedpKassir", QStringLiteral("Cashier")},
        {"sScReportedpPdrCaption", QStringLiteral("Subdivision")},
        {"sScReportedtNumCaption", QStringLiteral("Number")},
        {"sScReportgedpOrgCaption", QStringLiteral("Organization")},
        {"sScReportgrKodAviaCaption", QStringLiteral("Airline code")},
        {"sScReportgrPeriodCaption", QStringLiteral("Period")},
        {"sScReportlbDatBeginCaption", QStringLiteral("From")},
        {"sScReportlbpDatEndCaption", QStringLiteral("To")},
        {"sScReportN1Caption", QStringLiteral("Report")},
        {"sScReportpmInsertKassirCaption", QStringLiteral("Insert cashier")},
        {"sScReportpmLoadAllCaption", QStringLiteral("Load all")},
        {"sScReportpmUnloadAllCaption", QStringLiteral("Unload all")},
        {"sScbtPayCaption", QStringLiteral("Pay")},
        {"sScbtPrintCaption", QStringLiteral("Print")},
        {"sScsbtAnnCaption", QStringLiteral("Annul")},
        {"sScsbtBspCaption", QStringLiteral("Bsp")},
        {"sScsbtCancelCaption", QStringLiteral("Cancel")},
        {"sScsbtCancelHint", QStringLiteral("Cancel")},
        {"sScsbtCopyCaption", QStringLiteral("Copy")},
        {"sScsbtInCaption", QStringLiteral("In")},
        {"sScsbtIncCaption", QStringLiteral("Income")},
        {"sScsbtLoadCaption", QStringLiteral("Load")},
        {"sScsbtLoadHint", QStringLiteral("Load")},
        {"sScsbtLogCaption", QStringLiteral("Log")},
        {"sScsbtnIncRubCaption", QStringLiteral("Income roubles")},
        {"sScsbtOtherCaption", QStringLiteral("Other")},
        {"sScsbtOutCaption", QStringLiteral("Out")},
        {"sScsbtPayHint", QStringLiteral("Pay")},
        {"sScsbtPreviewCaption", QStringLiteral("Preview")},
        {"sScsbtPreviewHint", QStringLiteral("Preview")},
        {"sScsbtPrintHint", QStringLiteral("Print")},
        {"sScsbtRefundCaption", QStringLiteral("Refund")},
        {"sScsbtReportsCaption", QStringLiteral("Reports")},
        {"sScsbtRestCaption", QStringLiteral("Rest")},
        {"sScsbtSaleCaption", QStringLiteral("Sale")},
        {"sScsbtShotCaption", QStringLiteral("Invoice")},
        {"sScsButton1Caption", QStringLiteral("Button")},
        {"sScsExportEtktQuestion", QStringLiteral("Export e-ticket?")},
        {"sScsFillNumCaption", QStringLiteral("Fill number")},
        {"sScsFillNumcbAlienCaption", QStringLiteral("Fill number foreign")},
        {"sScsFillNumcbEticketCaption", QStringLiteral("Fill number e-ticket")},
        {"sScsFillNumedCpnCaption", QStringLiteral("Fill number coupon")},
        {"sScsFillNumedDateCaption", QStringLiteral("Fill number date")},
        {"sScsFillNumedKodAviaCaption", QStringLiteral("Fill number code airline")},
        {"sScsFillNumedNumCaption", QStringLiteral("Fill number number")},
        {"sScsFillNumedSabreChCaption", QStringLiteral("Fill number Sabre check digit")},
        {"sScsFillNumedSabreNumCaption", QStringLiteral("Fill number Sabre number")},
        {"sScsFillNumgbNumCaption", QStringLiteral("Fill number number")},
        {"sScsFillNumgbTypeOperationCaption", QStringLiteral("Fill number type operation")},
        {"sScsFillNumgrNumCaption", QStringLiteral("Fill number number")},
        {"sScsFillNumGroupBox2Caption", QStringLiteral("Fill number group group")},
        {"sScsMessAccountLineNotAssigned", QStringLiteral("Account line not assigned")},
        {"sScsMessAdditionDocNum", QStringLiteral("Addition doc number")},
        {"sScsMessAmadeusDirectiryInNotFound", QStringLiteral("Amadeus directory in not found")},
        {"sScsMessAnnul", QStringLiteral("Annul")},
        {"sScsMessApply", QStringLiteral("Apply")},
        {"sScsMessBankCardNum", QStringLiteral("Bank card number")},
        {"sScsMessBlankAlreadyUse", QStringLiteral("Blank already use")},
        {"sScsMessBlankNotAddition", QStringLiteral("Blank not addition")},
        {"sScsMessBlankNotFound", QStringLiteral("Blank not found")},
        {"sScsMessBlankNotInReport", QStringLiteral("Blank not in report")},
        {"sScsMessBsoTypeNotCorrespond", QStringLiteral("BSO type not correspond")},
        {"sScsMessCarrier", QStringLiteral("Carrier")},
        {"sScsMessCarrierNotFill", QStringLiteral("Carrier not fill")},
        {"sScsMessCarrierNotFound", QStringLiteral("Carrier not found")},
        {"sScsMessCHLength", QStringLiteral("Check digit length")},
        {"sScsMessCityDestNotFill", QStringLiteral("City destination not fill")},
        {"sScsMessCityOrigNotFill", QStringLiteral("City origin not fill")},
        {"sScsMessClassNotFill", QStringLiteral("Class not fill")},
        {"sScsMessClassNotFound", QStringLiteral("Class not found")},
        {"sScsMessContinueSave", QStringLiteral("Continue save")},
        {"sScsMessCopyNotAllowd", QStringLiteral("Copy not allowed")},
        {"sScsMessCreditCard", QStringLiteral("Credit card")},
        {"sScsMessCurrencyReportWrong", QStringLiteral("Currency report wrong")},
        {"sScsMessDateFailYear", QStringLiteral("Date fail year")},
        {"sScsMessDateOtprFail", QStringLiteral("Date departure fail")},
        {"sScsMessDatOrigNotFit", QStringLiteral("Date origin not fit")},
        {"sScsMessDelReport", QStringLiteral("Del report")},
        {"sScsMessDivergenceOverConst", QStringLiteral("Divergence over const")},
        {"sScsMessDocAutoUpdate", QStringLiteral("Doc auto update")},
        {"sScsMessErrorCH", QStringLiteral("Error check digit")},
        {"sScsMessExcelsettingsDictionaryEmpty", QStringLiteral("Excel settings dictionary empty")},
        {"sScsMessFareBasisCodeNotFill", QStringLiteral("Fare basis code not fill")},
        {"sScsMessFlightNotFound", QStringLiteral("Flight not found")},
        {"sScsMessInputCreditNum", QStringLiteral("Input credit number")},
        {"sScsMessKodAvia", QStringLiteral("Code airline")},
        {"sScsMessKodAviaEmpty", QStringLiteral("Code airline empty")},
        {"sScsMessKreditNum", QStringLiteral("Credit number")},
        {"sScsMessLoadTicket", QStringLiteral("Load ticket")},
        {"sScsMessLogNotAssigned", QStringLiteral("Log not assigned")},
        {"sScsMessNotEdit", QStringLiteral("Not edit")},
        {"sScsMessNotFound", QStringLiteral("Not found")},
        {"sScsMessNumAndSabrenum", QStringLiteral("Number and Sabre number")},
        {"sScsMessNumCreditNotFill", QStringLiteral("Number credit not fill")},
        {"sScsMessNumNotWrite", QStringLiteral("Number not write")},
        {"sScsMessNumTypeBsoNotFound", QStringLiteral("Number type BSO not found")},
        {"sScsMessPay", QStringLiteral("Pay")},
        {"sScsMessPayAnnul", QStringLiteral("Pay annul")},
        {"sScsMessPayTicketError", QStringLiteral("Pay ticket error")},
        {"sScsMessPrintEtktQuestion", QStringLiteral("Print e-ticket?")},
        {"sScsMessPrintQuestion", QStringLiteral("Print?")},
        {"sScsMessPrintTicketError", QStringLiteral("Print ticket error")},
        {"sScsMessPrintTicketError2", QStringLiteral("Print ticket error2")},
        {"sScsMessProcessNotAssignedInconstants", QStringLiteral("Process not assigned in constants")},
        {"sScsMessProcFail", QStringLiteral("Procedure fail")},
        {"sScsMessReestrNotFound", QStringLiteral("Register not found")},
        {"sScsMessRefundProcessNotAssigned", QStringLiteral("Refund process not assigned")},
        {"sScsMessReportAlreadyExists", QStringLiteral("Report already exists")},
        {"sScsMessReportAnnul", QStringLiteral("Report annul")},
        {"sScsMessReportAnnulSelected", QStringLiteral("Report annul selected")},
        {"sScsMessReportAnnulWithBlanks", QStringLiteral("Report annul with blanks")},
        {"sScsMessReportAnnulWithNumer", QStringLiteral("Report annul with numbering")},
        {"sScsMessReportCashNotNull", QStringLiteral("Report cash not null")},
        {"sScsMessReportFillNumCancel", QStringLiteral("Report fill number cancel")},
        {"sScsMessReportFillNumCopyDisabled", QStringLiteral("Report fill number copy disabled")},
        {"sScsMessReportFillNumRefund", QStringLiteral("Report fill number refund")},
        {"sScsMessReportFillNumRefundCopy", QStringLiteral("Report fill number refund copy")},
        {"sScsMessReportFillNumRefundError", QStringLiteral("Report fill number refund error")},
        {"sScsMessReportFillNumSale", QStringLiteral("Report fill number sale")},
        {"sScsMessReportFillNumTicket", QStringLiteral("Report fill number ticket")},
        {"sScsMessReportFillNumTicketExists", QStringLiteral("Report fill number ticket exists")},
        {"sScsMessReportInsertReason", QStringLiteral("Report insert reason")},
        {"sScsMessReportKassirNumNotFound", QStringLiteral("Report cashier number not found")},
        {"sScsMessReportLastOpen", QStringLiteral("Report last open")},
        {"sScsMessReportNotAllTicketsInReport", QStringLiteral("Report not all tickets in report")},
        {"sScsMessReportNotOpen", QStringLiteral("Report not open")},
        {"sScsMessReportOn", QStringLiteral("Report on")},
        {"sScsMessReportSaveLog", QStringLiteral("Report save log")},
        {"sScsMessReportShiftClosed", QStringLiteral("Report shift closed")},
        {"sScsMessReportShiftClosedManual", QStringLiteral("Report shift closed manual")},
        {"sScsMessReportShiftClosedManualEnable", QStringLiteral("Report shift closed manual enable")},
        {"sScsMessReportShiftCloseQuestion", QStringLiteral("Report shift close?")},
        {"sScsMessReportShowLog", QStringLiteral("Report show log")},
        {"sScsMessReportValidatorNotFoundInDictionary", QStringLiteral("Report validator not found in dictionary")},
        {"sScsMessSabreDirectoryNotFound", QStringLiteral("Sabre directory not found")},
        {"sScsMessSabreEtktPrinterNotFound", QStringLiteral("Sabre e-ticket printer not found")},
        {"sScsMessSabrenumLengthNotCorrespond", QStringLiteral("Sabre number length not correspond")},
        {"sScsMessSabrePrinterBlanksEnd", QStringLiteral("Sabre printer blanks end")},
        {"sScsMessSabrePrinterNotFound", QStringLiteral("Sabre printer not found")},
        {"sScsMessSabreSequenceNotFound", QStringLiteral("Sabre sequence not found")},
        {"sScsMessSameSale", QStringLiteral("Same sale")},
        {"sScsMessSameSaleNum", QStringLiteral("Same sale number")},
        {"sScsMessSameSaleSabreNum", QStringLiteral("Same sale Sabre number")},
        {"sScsMessSumPayNotEquelSumTotal", QStringLiteral("Sum pay not equal sum total")},
        {"sScsMessTarifFound", QStringLiteral("Fare found")},
        {"sScsMessTicketAddnumEmpty", QStringLiteral("Ticket additional number empty")},
        {"sScsMessTicketAddnumNotNumber", QStringLiteral("Ticket additional number not number")},
        {"sScsMessTicketDateNotCoincide", QStringLiteral("Ticket date not coincide")},
        {"sScsMessTicketExist", QStringLiteral("Ticket exist")},
        {"sScsMessTicketSequenceError", QStringLiteral("Ticket sequence error")},
        {"sScsMessTypeBsoNotWrite", QStringLiteral("Type BSO not write")},
        {"sScsMessWeightPiece", QStringLiteral("Weight piece")},
        {"sScsMessWrongFilling", QStringLiteral("Wrong filling")},
        {"sScsMessWrongKodAvia", QStringLiteral("Wrong code airline")},
        {"sScspmAnnCaption", QStringLiteral("Annul")},
        {"sScspmEtktToEmailCaption", QStringLiteral("E-ticket to email")},
        {"sScspmEtktToPdfCaption", QStringLiteral("E-ticket to PDF")},
        {"sScspmEtktTpPayedCaption", QStringLiteral("E-ticket to payed")},
        {"sScspmLoadBadCaption", QStringLiteral("Load bad")},
        {"sScspmLoadFromAmadeusCaption", QStringLiteral("Load from Amadeus")},
        {"sScspmLoadFromAmadeusXMLCaption", QStringLiteral("Load from Amadeus XML")},
        {"sScspmLoadFromGabrielCaption", QStringLiteral("Load from Gabriel")},
        {"sScspmLoadFromGalileoMIRCaption", QStringLiteral("Load from Galileo MIR")},
        {"sScspmLoadFromSabreCaption", QStringLiteral("Load from Sabre")},
        {"sScspmLoadFromSirenaCaption", QStringLiteral("Load from Sirena")},
        {"sScspmLoadTicketsCaption", QStringLiteral("Load tickets")},
        {"sScspmRecalcMoneyRest", QStringLiteral("Recalc money rest")},
        {"sScspmViewCaption", QStringLiteral("View")},
        {"sScsScsKassirBaseReportCaption", QStringLiteral("Cashier base report")},
        {"sScsScsKassirReportCaption", QStringLiteral("Cashier report")},
        {"sScsScsReportCaption", QStringLiteral("Report")},
        {"sScsScsReportCvrCaption", QStringLiteral("Report cover")},
        {"sScsTicketAdditionalInfo", QStringLiteral("Ticket additional info")},
        {"sScsTicketAlien", QStringLiteral("Ticket foreign")},
        {"sScsTicketBsoType", QStringLiteral("Ticket BSO type")},
        {"sScsTicketCh", QStringLiteral("Ticket check digit")},
        {"sScsTicketChkCopy", QStringLiteral("Ticket receipt copy")},
        {"sScsTicketConj", QStringLiteral("Ticket conjunction")},
        {"sScsTicketConjButton", QStringLiteral("Ticket conjunction button")},
        {"sScsTicketCpn", QStringLiteral("Ticket coupon")},
        {"sScsTicketCurrency", QStringLiteral("Ticket currency")},
        {"sScsTicketDate", QStringLiteral("Ticket date")},
        {"sScsTicketEticket", QStringLiteral("Ticket e-ticket")},
        {"sScsTicketExchIssue", QStringLiteral("Ticket exchange issue")},
        {"sScsTicketFio", QStringLiteral("Ticket passenger")},
        {"sScsTicketFrameOplataAddInf", QStringLiteral("Ticket payment add inf")},
        {"sScsTicketFrameOplataCurrency", QStringLiteral("Ticket payment currency")},
        {"sScsTicketFrameOplataDBGridNumCheck", QStringLiteral("Ticket payment number check")},
        {"sScsTicketFrameOplataDBGridReason", QStringLiteral("Ticket payment reason")},
        {"sScsTicketFrameOplataKurs", QStringLiteral("Ticket payment rate")},
        {"sScsTicketFrameOplataPSum", QStringLiteral("Ticket payment sum")},
        {"sScsTicketFrameOplataPsumFare", QStringLiteral("Ticket payment sum fare")},
        {"sScsTicketFrameOplataScsTypePay", QStringLiteral("Ticket payment type pay")},
        {"sScsTicketFrameScsTaxCurrency", QStringLiteral("Ticket tax currency")},
        {"sScsTicketFrameScsTaxKurs", QStringLiteral("Ticket tax rate")},
        {"sScsTicketFrameScsTaxPSum", QStringLiteral("Ticket tax sum")},
        {"sScsTicketFrameScsTaxPsumFare", QStringLiteral("Ticket tax sum fare")},
        {"sScsTicketFrameScsTaxTypeTax", QStringLiteral("Ticket tax type tax")},
        {"sScsTicketgrDiv", QStringLiteral("Ticket division")},
        {"sScsTicketgrDivHint", QStringLiteral("Ticket division")},
        {"sScsTicketgrFee", QStringLiteral("Ticket fee")},
        {"sScsTicketgrFeeHint", QStringLiteral("Ticket fee")},
        {"sScsTicketIssuedInConWith", QStringLiteral("Ticket issued in connection with")},
        {"sScsTicketKassir", QStringLiteral("Ticket cashier")},
        {"sScsTicketKodAvia", QStringLiteral("Ticket code airline")},
        {"sScsTicketKodOper", QStringLiteral("Ticket code operation")},
        {"sScsTicketKomission", QStringLiteral("Ticket commission")},
        {"sScsTicketKurs", QStringLiteral("Ticket rate")},
        {"sScsTicketMainParentNum", QStringLiteral("Ticket main parent number")},
        {"sScsTicketNew", QStringLiteral("Ticket new")},
        {"sScsTicketNum", QStringLiteral("Ticket number")},
        {"sScsTicketNumBrone", QStringLiteral("Ticket number booking")},
        {"sScsTicketOpl", QStringLiteral("Ticket payment")},
        {"sScsTicketOrDest", QStringLiteral("")},
        {"sScsTicketOrg", QStringLiteral("Ticket organization")},
        {"sScsTicketOriginalIssue", QStringLiteral("Ticket original issue")},
        {"sScsTicketPrintChk", QStringLiteral("Ticket print receipt")},
        {"sScsTicketPSumFare", QStringLiteral("Ticket sum fare")},
        {"sScsTicketPsumFareDecl", QStringLiteral("Ticket sum fare declared")},
        {"sScsTicketPSumFareReadOnly", QStringLiteral("Ticket sum fare read only")},
        {"sScsTicketPSumTotal", QStringLiteral("Ticket sum total")},
        {"sScsTicketPSumTotalReadOnly", QStringLiteral("Ticket sum total read only")},
        {"sScsTicketRD", QStringLiteral("Ticket RD")},
        {"sScsTicketReestr", QStringLiteral("Ticket register")},
        {"sScsTicketRem", QStringLiteral("Ticket remark")},
        {"sScsTicketRem2", QStringLiteral("Ticket remark 2")},
        {"sScsTicketROE", QStringLiteral("Ticket ROE")},
        {"sScsTicketSabreCH", QStringLiteral("Ticket Sabre check digit")},
        {"sScsTicketSabreNum", QStringLiteral("Ticket Sabre number")},
        {"sScsTicketStatus0", QStringLiteral("Ticket status 0")},
        {"sScsTicketStatus1", QStringLiteral("Ticket status 1")},
        {"sScsTicketStatus2", QStringLiteral("Ticket status 2")},
        {"sScsTicketStatus3", QStringLiteral("Ticket status 3")},
        {"sScsTicketStatus4", QStringLiteral("Ticket status 4")},
        {"sScsTicketStatus5", QStringLiteral("Ticket status 5")},
        {"sScsTicketStatus6", QStringLiteral("Ticket status 6")},
        {"sScsTicketTotalFC", QStringLiteral("Ticket total FC")},
        {"sScsTicketTourCode", QStringLiteral("Ticket tour code")},
        {"sScsTickettsCurrencyDecl", QStringLiteral("Ticket currency declared")},
        {"sScsTickettsgrToPay", QStringLiteral("Ticket to pay")},
        {"sScsTickettsTax", QStringLiteral("Ticket tax")},
        {"sScsTickettsTaxDetails", QStringLiteral("Ticket tax details")},
        {"sScsTicketValidator", QStringLiteral("Ticket validator")},
    };
    // Stops the build when an id is added without a row or the reverse. It compares counts only,
    // so two swapped rows still compile and the order has to be kept by hand.
    static_assert(sizeof(table) / sizeof(table[0]) == ResStringCount, "one text per entry");
    return table[id];
}

// The reverse of the table, from name to id, so that a search by name need not walk all the rows.
// FindResString is its reader.
const QHash<QString, int> &nameIndex()
{
    // Filled once by the lambda at the first call and constant afterwards. It is derived from the
    // table, so a new row appears here with no further change.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < ResStringCount; ++i)
            h.insert(QLatin1String(entry(TResString(i)).name), i);
        return h;
    }();
    return index;
}

// The registry of products and the mutex that guards it, kept together so that they are created
// and destroyed as one. The map may be touched only while the lock is held.
struct TProducts
{
    // Not recursive: a function that holds it must not call another of the registry functions, or
    // it would wait for itself.
    QMutex lock;
    // Product name to the resource names it covers. A product is registered when its key is
    // present, even if its list is empty.
    QMap<QString, QStringList> products;
};

// Gives the single registry, made on first use, so registration also works from code that runs
// during static initialisation.
TProducts &products()
{
    static TProducts p;
    return p;
}

// A line of the localiser's file: the text after "=" loses one pair of enclosing quotes.
QString unquote(const QString &value)
{
    // The length check keeps a lone quote as it is, since that one character both starts and ends
    // the value. Only the outer pair goes: "Copy" in quotes becomes Copy, and quotes further
    // inside remain. A value with a quote at one end only is returned unchanged.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// The file is read as UTF-8; one that is not valid UTF-8 is an older file in Windows-1251.
QString decodeFile(const QByteArray &bytes)
{
    // UTF-8 is tried first because its multi-byte sequences have a strict form that text in a
    // single-byte code page seldom meets by chance. A file of plain ASCII passes here too and
    // reads the same in either encoding.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // The error state is known only after the decoding above has run, so the check must follow it.
    // One bad sequence rejects the whole UTF-8 result; the file is then decoded again from its
    // first byte and the two encodings are never mixed.
    if (!utf8.hasError())
        return text;
    // Asked for by name, because this code page is not among the encodings Qt has an enum value
    // for.
    QStringDecoder cp1251("windows-1251");
    // Whether the name is known depends on how Qt was built, so the decoder is checked before use.
    if (cp1251.isValid())
        return cp1251.decode(bytes);
    // The last resort cannot fail, as each byte becomes one character. Names, digits, brackets and
    // "=" are ASCII and still parse; letters outside ASCII come out as other characters.
    return QString::fromLatin1(bytes);
}

} // namespace

// The pointer refers to a string literal in the table, so the caller neither frees it nor has to
// copy it.
const char *ResStringName(TResString id)
{
    return entry(id).name;
}

// Bypasses the localiser: the result is the table's text even while a translation is active.
// cxGetResourceString is the call for text that should follow the language.
QString ResStringBuiltIn(TResString id)
{
    return entry(id).text;
}

// The match is exact, including case: "saCopy" gives 0, "sacopy" gives -1. Since 0 is a valid id,
// test the result against -1 or for being negative, and do so before casting it to TResString.
int FindResString(const QString &name)
{
    return nameIndex().value(name, -1);
}

// Resolves the text anew on each call, so a change of the localiser's locale, texts or Active flag
// shows at the next call. Strings already handed out, including those copied by
// LocalizeFrameworkTexts, keep their old value.
QString cxGetResourceString(TResString id)
{
    const TcxLocalizer &loc = Localizer();
    // The flag is checked here and not inside Translation, so loaded texts have no effect on this
    // lookup until Active is set.
    if (loc.Active) {
        const QString text = loc.Translation(QLatin1String(entry(id).name));
        // Null means that there is no translation, which is different from an empty one. An entry
        // present in the file with an empty value is returned as empty; testing isEmpty here would
        // bring the built-in text back for it.
        if (!text.isNull())
            return text;
    }
    return entry(id).text;
}

// The registry key under which this table's names are listed; registering and unregistering must
// use the same one.
const char *const CustomResourceStringsProduct = "Custom Resource Strings";

// Registering a product again replaces its list; the old and new names are not merged.
void RegisterResourceStringProduct(const QString &product, const QStringList &names)
{
    QMutexLocker guard(&products().lock);
    products().products.insert(product, names);
}

// Removing a product that is not registered does nothing, so this may be called more than once.
void UnregisterResourceStringProduct(const QString &product)
{
    QMutexLocker guard(&products().lock);
    products().products.remove(product);
}

// The answer holds only for the moment of the call, because the lock is released on return.
bool IsResourceStringProductRegistered(const QString &product)
{
    QMutexLocker guard(&products().lock);
    return products().products.contains(product);
}

// Returns a copy that stays usable after the lock is released and does not follow later
// registrations. An unknown product gives an empty list, the same as a product registered without
// names; IsResourceStringProductRegistered tells the two apart.
QStringList ResourceStringProductNames(const QString &product)
{
    QMutexLocker guard(&products().lock);
    return products().products.value(product);
}

// A plain function without arguments, because that is the form qAddPostRoutine accepts.
static void unregisterCustomResourceStrings()
{
    UnregisterResourceStringProduct(QLatin1String(CustomResourceStringsProduct));
}

// Lists all the table's names under the custom product and arranges for their removal when the
// application object goes away. It takes no lock of its own: the functions it calls each lock the
// registry for themselves, and holding the lock around them would block.
void RegisterCustomResourceStrings()
{
    const QString product = QLatin1String(CustomResourceStringsProduct);
    // Makes repeated calls harmless: while the product is present its list is left alone, even if
    // it was registered with other names.
    if (IsResourceStringProductRegistered(product))
        return;
    // Filled in id order, so the position of a name in the list equals its TResString value.
    QStringList names;
    names.reserve(ResStringCount);
    for (int i = 0; i < ResStringCount; ++i)
        names << QLatin1String(entry(TResString(i)).name);
    RegisterResourceStringProduct(product, names);
    static bool atExit = false;
    // The post routine belongs to the application object, so it is added only when one exists. The
    // flag keeps the routine from being queued again if the product is unregistered and then
    // registered anew.
    if (!atExit && QCoreApplication::instance()) {
        qAddPostRoutine(unregisterCustomResourceStrings);
        atExit = true;
    }
}

// Returns a reference, so callers set the locale by assigning to the call, as StartLocalization
// and WriteSettingsLocale do. This value is separate from the localiser's own Locale: changing it
// does not by itself change which translations are found.
int &CurrentLocale()
{
    // The value in force until settings are read; ReadSettingsLocale and TcxLocalizer::Clear use
    // the same default, so the three should be changed together.
    static int locale = 1049;
    return locale;
}

// Shared by the reader and the writer so that both work on the same file.
static QString settingsIni(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Settings.ini"));
}

// Only reads: CurrentLocale is left as it is, and the caller decides whether to store the result.
// The number is not compared with the locales that have translations.
int ReadSettingsLocale(const QString &folder)
{
    QSettings ini(settingsIni(folder), QSettings::IniFormat);
    bool ok = false;
    // QSettings reads "Main/Locale" as the key Locale in the section [Main]. A missing key and a
    // value that is not a whole number both leave ok false.
    const int locale = ini.value(QStringLiteral("Main/Locale")).toInt(&ok);
    // Locale=1033 gives 1033, while Locale=abc or no entry gives 1049. Testing ok instead of the
    // number keeps a stored 0 apart from a failed conversion.
    return ok ? locale : 1049;
}

// Stores the choice for the next start and updates CurrentLocale. The localiser's Locale and the
// framework texts are not touched, so the texts on screen stay in the old language until those are
// set too, as StartLocalization does.
void WriteSettingsLocale(const QString &folder, int locale)
{
    QSettings ini(settingsIni(folder), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Main/Locale"), locale);
    // Writes the file now instead of leaving it to the destructor or the event loop.
    ini.sync();
    CurrentLocale() = locale;
}

// Replaces the loaded texts with those of the file. Locale and Active are left as they are, so the
// caller sets them, as StartLocalization does.
bool TcxLocalizer::LoadFromFile(const QString &path)
{
    QFile f(path);
    // Returns before anything is cleared, so the texts loaded earlier survive a file that cannot
    // be opened.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    LoadFromText(decodeFile(f.readAll()));
    return true;
}

// Parses sections headed by a locale number, each with name=text lines. The result replaces all
// earlier texts and is not merged with them. Lines that do not fit the format are skipped without
// an error, so a text with no lines of that form leaves the localiser without translations.
void TcxLocalizer::LoadFromText(const QString &text)
{
    m_texts.clear();
    // The section that the following lines go to. Null means that lines are being skipped: before
    // the first header, and after a header that is not a number.
    QMap<QString, QString> *section = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Taken by value because the line is shortened below.
    for (QString line : lines) {
        // Splitting at the line feed leaves the carriage return of a Windows line ending on the
        // line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // A semicolon marks a comment only as the first visible character. In saFind=Find;all it
        // is part of the text.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        // Tested before the search for "=", so a line enclosed in brackets counts as a header
        // whatever it contains.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            bool ok = false;
            // For "[1049]" the length is 6, so four characters from position 1 are taken, giving
            // 1049. Spaces inside the brackets are allowed.
            const int locale = trimmed.mid(1, trimmed.size() - 2).trimmed().toInt(&ok);
            // The subscript creates the section when it is new, so a header with no lines under it
            // still shows up in Locales. A header that repeats a number returns to the existing
            // section and adds to it. Any other header, such as "[Main]", stops collecting until
            // the next numeric one.
            section = ok ? &m_texts[locale] : nullptr;
            continue;
        }
        // Only the first "=" separates, so the text itself may contain more of them.
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips a line outside a numeric section, one without "=" (-1) and one that starts with it
        // (0), which would have no name.
        if (!section || eq <= 0)
            continue;
        // The spaces go before the quotes do, so quotes are the way to keep spaces at the ends of
        // a text. For sfmAddCaption = " [insert]" the "=" is at 14; the name is trimmed to
        // sfmAddCaption, and the value loses its quotes but keeps the space before the bracket. A
        // name repeated in a section takes its last text.
        section->insert(line.left(eq).trimmed(), unquote(line.mid(eq + 1).trimmed()));
    }
}

// Returns the localiser to its inactive state with the default locale. Lookups then give the
// built-in texts at once, but framework texts already copied remain until LocalizeFrameworkTexts
// or ResetFrameworkTexts runs.
void TcxLocalizer::Clear()
{
    m_texts.clear();
    Active = false;
    Locale = 1049;
}

// Looks in the section of the current Locale only; no other locale is tried when the name is
// missing there. Changing Locale therefore switches language without loading the file again. Null
// is reserved for "not found", and the caller falls back on it.
QString TcxLocalizer::Translation(const QString &name) const
{
    // The const lookup does not create a section, unlike the subscript in LoadFromText, so asking
    // for an unknown locale leaves the list of locales unchanged.
    const auto section = m_texts.constFind(Locale);
    if (section == m_texts.constEnd())
        return QString();
    const auto it = section->constFind(name);
    // A stored text that is null would look like a missing one to cxGetResourceString, so it is
    // exchanged for a literal that is not null. The null result is left to names that really are
    // absent.
    return it == section->constEnd() ? QString() : (it->isNull() ? QStringLiteral("") : *it);
}

// Lists the section numbers found by the last load as decimal text, for example "1049". Sections
// without any lines are included.
QStringList TcxLocalizer::Locales() const
{
    QStringList out;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it)
        out << QString::number(it.key());
    return out;
}

// The one instance that cxGetResourceString consults, made on first use. Changes through this
// reference apply to the whole program.
TcxLocalizer &Localizer()
{
    static TcxLocalizer localizer;
    return localizer;
}

// Only builds the path, next to the program; the file need not exist.
QString LangResourceFile()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("LangResource.ini"));
}

// Looks at the disk on each call, so a file added while the program runs is noticed the next time.
bool LangResourceExists()
{
    return QFile::exists(LangResourceFile());
}

// The framework's own message texts, one set for the program. They are plain copies:
// LocalizeFrameworkTexts fills them and ResetFrameworkTexts restores them.
TFrameworkTexts &FrameworkTexts()
{
    static TFrameworkTexts texts;
    return texts;
}

namespace {

// Joins a field of TFrameworkTexts with the id whose text it receives, so that one loop can fill
// the fields instead of an assignment for each.
struct TFrameworkTextEntry
{
    // A pointer to a member and not to a string: it names the field, and the object is supplied
    // where it is applied.
    QString TFrameworkTexts::*text;
    TResString id;
};

// Works because the field and the TResString value carry the same name. FW_TEXT(sMs_Warning)
// becomes {&TFrameworkTexts::sMs_Warning, sMs_Warning}, so a field cannot be paired with another
// id by a slip, and a name missing on either side does not compile.
#define FW_TEXT(name) {&TFrameworkTexts::name, name}
// The framework texts that get localised. A field left out of this list keeps its default in every
// language. The three record lock messages are absent because they live in another structure and
// are set separately.
const TFrameworkTextEntry frameworkTextEntries[] = {
    FW_TEXT(sMs_Warning), FW_TEXT(sMs_Message), FW_TEXT(sMs_Continue), FW_TEXT(sMs_Question),
    FW_TEXT(sMs_Save_Changes_Question), FW_TEXT(sMs_Error_Save), FW_TEXT(sMs_Form_base_Tree_Not_Found_By_Tree),
    FW_TEXT(sMs_Form_Base_No_Right_Add_Record), FW_TEXT(sMs_Form_Base_No_Right_Edit_Record),
    FW_TEXT(sMs_Form_Base_No_Right_Delete_Record), FW_TEXT(sMs_Doc_Non_Fill), FW_TEXT(sMs_Period_Fail),
    FW_TEXT(sMs_Date_Close_Fail), FW_TEXT(sMs_Del_Question), FW_TEXT(sMs_List), FW_TEXT(sMs_Del_List_Question),
    FW_TEXT(sMs_Add_List_Question), FW_TEXT(sMs_Add_List_New_Name_Question), FW_TEXT(sMs_Add_List_Rename_Question),
    FW_TEXT(sMs_Add_List_Enter_NewName_Question), FW_TEXT(sMs_Error_Create_Dir), FW_TEXT(sMs_Error_Report_For_Admin),
    FW_TEXT(sMs_Error_Report_For_User), FW_TEXT(sMs_Error_Inaccessible), FW_TEXT(sMs_Export_Only_Selected),
    FW_TEXT(sSave_Dialog_Title), FW_TEXT(sOpen_File_Question), FW_TEXT(ssdxPanelTextStr), FW_TEXT(sfmCopyCaption),
    FW_TEXT(sfmAddCaption), FW_TEXT(sfmEditCaption), FW_TEXT(sfmViewCaption), FW_TEXT(sExport_Filter),
};
#undef FW_TEXT
// The number is to be raised by hand with each new entry. It catches a row lost from the list, but
// does not compare the list with the fields of TFrameworkTexts.
static_assert(sizeof(frameworkTextEntries) / sizeof(frameworkTextEntries[0]) == 33, "33 framework texts");

} // namespace

// Copies the current texts into the framework's structures. Run it again after the localiser's
// locale, texts or Active flag change, because the copies do not follow. With the localiser
// inactive it writes the table's built-in texts.
void LocalizeFrameworkTexts()
{
    TFrameworkTexts &texts = FrameworkTexts();
    // Each step applies the entry's member pointer to the one TFrameworkTexts object. The first
    // writes texts.sMs_Warning with the text of the id sMs_Warning, either translated or
    // "Warning".
    for (const TFrameworkTextEntry &e : frameworkTextEntries)
        texts.*(e.text) = cxGetResourceString(e.id);
    // The messages for a record locked, deleted or modified by another user are held apart from
    // TFrameworkTexts and have different field names, so the macro list cannot cover them.
    TLockTexts &lock = LockTexts();
    lock.Locked = cxGetResourceString(sMs_Recod_Locked);
    lock.Deleted = cxGetResourceString(sMs_Recod_Deleted);
    lock.Modified = cxGetResourceString(sMs_Recod_Modified);
}

// Undoes LocalizeFrameworkTexts by assigning newly made objects, so the texts come from the
// defaults of those two types and not from the resource table. The localiser stays as it is: if it
// is active, cxGetResourceString goes on giving translations.
void ResetFrameworkTexts()
{
    FrameworkTexts() = TFrameworkTexts();
    LockTexts() = TLockTexts();
}

// Sets the language up from the program folder: the locale from Settings.ini, the texts from
// LangResource.ini. A return of false means there is no translation file; the localiser and the
// framework texts are then left as they were.
bool StartLocalization()
{
    // Done before the file check, so CurrentLocale reflects the settings even when there are no
    // translations.
    CurrentLocale() = ReadSettingsLocale(ProgramFolder());
    if (!LangResourceExists())
        return false;
    TcxLocalizer &loc = Localizer();
    loc.LoadFromFile(LangResourceFile());
    // The localiser searches by its own Locale, so the number read from the settings has to be
    // handed over. If the file has no section for it, each lookup falls back to the built-in text.
    loc.Locale = CurrentLocale();
    // Switched on after the texts and the locale are in place, so that no lookup is made against a
    // half-prepared localiser.
    loc.Active = true;
    // Must come last: it reads through cxGetResourceString, which ignores the translations while
    // Active is false and searches by the Locale set above. Run any earlier, it would copy texts
    // that do not match the chosen language.
    LocalizeFrameworkTexts();
    return true;
}

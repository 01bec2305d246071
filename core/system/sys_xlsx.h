// The libxlsxwriter functions the spreadsheet writers use, loaded once per process.
#pragma once

#include <QString>

#include <xlsxwriter.h>

// libxlsxwriter is loaded at run time with its own symbol scope: it writes its zip through
// libminizip, whose function names QuaZip (linked into the same program for archives) also
// exports; bound the usual way, one of the two libraries would call the other's zip code.
struct XlsxApi
{
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_new_opt) workbookNewOpt = nullptr;
    decltype(&lxw_workbook_free) workbookFree = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_bg_color) setBgColor = nullptr;
    decltype(&format_set_font_color) setFontColor = nullptr;
    decltype(&format_set_border) setBorder = nullptr;
    decltype(&format_set_top) setTop = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_merge_range) mergeRange = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_blank) writeBlank = nullptr;
    decltype(&worksheet_set_row_opt) setRowOpt = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;
    // the spreadsheet workbook's save: formulas, booleans, fonts, per-edge borders, format indexes
    decltype(&worksheet_write_formula_num) writeFormulaNum = nullptr;
    decltype(&worksheet_write_formula_str) writeFormulaStr = nullptr;
    decltype(&worksheet_write_boolean) writeBoolean = nullptr;
    decltype(&format_set_italic) setItalic = nullptr;
    decltype(&format_set_underline) setUnderline = nullptr;
    decltype(&format_set_font_strikeout) setFontStrikeout = nullptr;
    decltype(&format_set_font_name) setFontName = nullptr;
    decltype(&format_set_font_size) setFontSize = nullptr;
    decltype(&format_set_left) setLeft = nullptr;
    decltype(&format_set_right) setRight = nullptr;
    decltype(&format_set_bottom) setBottom = nullptr;
    decltype(&format_set_left_color) setLeftColor = nullptr;
    decltype(&format_set_right_color) setRightColor = nullptr;
    decltype(&format_set_top_color) setTopColor = nullptr;
    decltype(&format_set_bottom_color) setBottomColor = nullptr;
    decltype(&format_set_num_format_index) setNumFormatIndex = nullptr;
    QString error;


    XlsxApi();
    bool loaded() const { return workbookNew != nullptr; }

private:
    template<typename F>
    bool resolve(void *handle, F &fn, const char *name);
};

// The one loaded instance; `loaded()` is false and `error` says why when the library is missing.
const XlsxApi &xlsxApi();

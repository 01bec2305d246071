/*
 * Opens libxlsxwriter at run time and fills a table of typed function pointers from it. The
 * constructor tries the library names in turn, then looks the symbols up one after another and
 * stops at the first one missing. Any failure leaves workbookNew null and a reason in the error
 * text; loaded() tests just that pointer, so callers check it before using the rest. One static
 * instance serves the whole process.
 */
#include <core/system/sys_xlsx.h>

#include <dlfcn.h>

template<typename F>
bool XlsxApi::resolve(void *handle, F &fn, const char *name)
{
    // F is deduced from the member, whose type comes from the library's header, so the symbol is
    // cast to the signature declared there.
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn)
        error = QStringLiteral("нет функции ") + QLatin1String(name);
    return fn != nullptr;
}

XlsxApi::XlsxApi()
{
    void *handle = nullptr;
    for (const char *name : {ZELMAR_XLSXWRITER_SONAME, "libxlsxwriter.so"}) {
        // RTLD_NOW makes unresolved references fail here and not at a later call; RTLD_DEEPBIND
        // makes the library prefer its own dependencies' symbols to those the program has already
        // loaded.
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (handle)
            break;
    }
    if (!handle) {
        // dlerror reports the latest failure, so the text speaks of the last name tried.
        error = QString::fromLocal8Bit(dlerror());
        return;
    }
    const bool ok = resolve(handle, workbookNew, "workbook_new") && resolve(handle, workbookNewOpt, "workbook_new_opt")
                    && resolve(handle, workbookFree, "lxw_workbook_free") && resolve(handle, addWorksheet, "workbook_add_worksheet")
                    && resolve(handle, addFormat, "workbook_add_format") && resolve(handle, close, "workbook_close")
                    && resolve(handle, setBold, "format_set_bold") && resolve(handle, setBgColor, "format_set_bg_color")
                    && resolve(handle, setFontColor, "format_set_font_color")
                    && resolve(handle, setBorder, "format_set_border") && resolve(handle, setTop, "format_set_top")
                    && resolve(handle, setAlign, "format_set_align")
                    && resolve(handle, setNumFormat, "format_set_num_format")
                    && resolve(handle, setColumn, "worksheet_set_column")
                    && resolve(handle, mergeRange, "worksheet_merge_range")
                    && resolve(handle, writeNumber, "worksheet_write_number")
                    && resolve(handle, writeString, "worksheet_write_string")
                    && resolve(handle, writeBlank, "worksheet_write_blank")
                    && resolve(handle, setRowOpt, "worksheet_set_row_opt") && resolve(handle, strerror, "lxw_strerror")
                    && resolve(handle, writeFormulaNum, "worksheet_write_formula_num")
                    && resolve(handle, writeFormulaStr, "worksheet_write_formula_str")
                    && resolve(handle, writeBoolean, "worksheet_write_boolean")
                    && resolve(handle, setItalic, "format_set_italic")
                    && resolve(handle, setUnderline, "format_set_underline")
                    && resolve(handle, setFontStrikeout, "format_set_font_strikeout")
                    && resolve(handle, setFontName, "format_set_font_name")
                    && resolve(handle, setFontSize, "format_set_font_size")
                    && resolve(handle, setLeft, "format_set_left") && resolve(handle, setRight, "format_set_right")
                    && resolve(handle, setBottom, "format_set_bottom")
                    && resolve(handle, setLeftColor, "format_set_left_color")
                    && resolve(handle, setRightColor, "format_set_right_color")
                    && resolve(handle, setTopColor, "format_set_top_color")
                    && resolve(handle, setBottomColor, "format_set_bottom_color")
                    && resolve(handle, setNumFormatIndex, "format_set_num_format_index");
    // Pointers found before the missing one stay set; clearing this one marks the whole table as
    // unusable.
    if (!ok)
        workbookNew = nullptr;
}


const XlsxApi &xlsxApi()
{
    // A failed load is kept as well and is not tried again in this process.
    static const XlsxApi api;
    return api;
}

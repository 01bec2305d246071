// Plain-text printing of the ticket office, and the printers the program knows.
#pragma once

#include <QString>
#include <QStringList>

// The printers: those of the system, refreshed at each call, and the PDF printers set up by
// name, each of which prints into its own file.
QStringList PrinterNames();
void SetPdfPrinter(const QString &name, const QString &filePath);
void RemovePdfPrinter(const QString &name);

// The program's selected printer (the system's default at start).
QString CurrentPrinter();
void SetCurrentPrinter(const QString &name);

// Prints the text, followed by a line break, in Courier on the named printer (letter case
// ignored): one copy, no preview, long lines wrapped, as many pages as it takes. A name that no
// printer has fails with "Ошибка печати. Не найден принтер " and the name; the selected
// printer is the same afterwards, also after a failure.
void PrintPlainText(const QString &printerName, const QString &text);

// Installs PrintPlainText as the printer of the GUI-free layers (PrintTextOnPrinter of the
// common routines). Called once by programs with windows; calling it again changes nothing.
void RegisterPlainTextPrinting();

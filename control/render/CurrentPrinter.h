#pragma once
// The printer the program prints on: one for the whole program, the one the
// print dialogs change, as the platform's "current printer" is.
class QPrinter;

// A printer page in printer pixels, and the printer's resolution.
struct TPrinterPage {
    int Width = 0;
    int Height = 0;
    int DpiX = 0;
    int DpiY = 0;
};

// The program's printer, created when first asked for.
QPrinter& CurrentPrinter();

// Puts another printer in place of the program's own (a PDF writer for the
// command line, a fixed page for tests); nullptr returns to the program's own.
void SetCurrentPrinter(QPrinter* printer);

// Measures the current printer's page; fails with "There is no default
// printer currently selected" when there is no printer to print on.
TPrinterPage CurrentPrinterPage();

// Puts a printer in place for one scope and the previous one back at its end.
class CurrentPrinterScope {
public:
    explicit CurrentPrinterScope(QPrinter* printer);
    ~CurrentPrinterScope();
    CurrentPrinterScope(const CurrentPrinterScope&) = delete;
    CurrentPrinterScope& operator=(const CurrentPrinterScope&) = delete;

private:
    QPrinter* FPrevious;
};

#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace talvane {

// Where a printed page goes. A printer set to PDF output (the only choice where no printer is
// installed, or "Print to File (PDF)" chosen in Print Setup) writes a file that the user names
// at every print, so no print replaces a file unasked; a printer prints without a question.

// True when the printer writes a PDF file rather than to a printer.
bool PrintsToFile(const QPrinter& printer);

// A name in `folder` for the next file like `name`: `name` itself while no such file exists
// there, otherwise its stem numbered ("talvane.pdf", "talvane-2.pdf", "talvane-3.pdf", ...).
// An empty `name` stands for "talvane.pdf".
QString UnusedFileName(const QString& folder, const QString& name);

// "Print to PDF": Qt's own save dialog for the page's PDF file. It starts in the folder of the
// last print (FileFolder::Prints) with an unused name like the printer's file name, and asks
// before it replaces a file. Empty when cancelled.
QString AskPrintFilePath(QWidget* parent, const QPrinter& printer);

// "Print Setup": Qt's printer dialog, captioned so and with OK for its Print button, which
// chooses the printer, paper and orientation; nothing is printed. For PDF output its file box
// shows the folder and name the next print's file dialog will start with; what is accepted
// there becomes that start. True when the dialog was accepted.
bool RunPrintSetup(QPrinter& printer, QWidget* parent);

}  // namespace talvane

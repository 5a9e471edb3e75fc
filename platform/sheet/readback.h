#pragma once
// Reads a written workbook back from its file (texts, numbers, formulas, number formats, fonts,
// alignments, columns, frozen panes, zero display and active cell of each sheet), for the tests
// of the programs that produce spreadsheets.
#include "platform/sheet/sheet.h"

#include <QString>

#include <map>
#include <vector>

namespace sheet {

struct CellRead {
    QString Value;   // the text, or the number as written in the file ("12.5")
    QString Formula; // A1 notation, with its "="; "" for a value
    bool IsText = false;
    Style Look;
};

struct SheetRead {
    QString Name;
    std::map<QString, CellRead> Cells; // by address ("B14")
    std::map<int, Worksheet::Column> Columns;
    QString FrozenAt; // the top-left cell of the scrolling pane; "" when nothing is frozen
    bool DisplayZeros = true;
    QString ActiveCell;
    const CellRead* Find(const QString& address) const;
};

// Every sheet of the file, in order. Throws Error 1004 when the file is not a readable workbook.
std::vector<SheetRead> ReadWorkbook(const QString& path);

} // namespace sheet

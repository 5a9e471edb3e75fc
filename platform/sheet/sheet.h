#pragma once
// Spreadsheets (`.xlsx`), the stand-in for driving a spreadsheet program: a workbook held in
// memory, cell by cell (texts, numbers, formulas in A1 or R1C1 notation), with number formats,
// fonts, alignments, column widths, hidden columns, frozen panes and the zero display of the
// sheet window; written through libxlsxwriter. Rows and columns count from 1, as the
// spreadsheet's own Cells(row, column) does.
#include "platform/error/runerror.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sheet {

// Failures, numbered as the automation layer numbers them.
inline constexpr int ErrNoSpreadsheetProgram = 429; // nothing can show the workbook
inline constexpr int ErrBadAddress = 1004;          // an address or a value the sheet refuses
inline constexpr int ErrWriteFailed = 1004;         // the file could not be written

class Error : public RunError {
public:
    using RunError::RunError;
};

// The sheet's limits (rows and columns of an .xlsx sheet).
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// "A", "Z", "AA"… for column 1, 26, 27…
QString ColumnName(int column);
// "B14" for row 14, column 2.
QString CellName(int row, int column);

// A rectangle of cells. Parse reads "B2", "B2:H14" or "$B$2"; throws Error 1004 when it cannot.
struct Range {
    int FirstRow = 1;
    int FirstColumn = 1;
    int LastRow = 1;
    int LastColumn = 1;

    static Range Cell(int row, int column) { return {row, column, row, column}; }
    static Range Parse(const QString& address);
    QString Address() const; // "B2:H14", or "B2" for a single cell
};

// A formula in R1C1 notation ("=SUM(R[-12]C:R[-1]C)") written for the cell at row, column, in A1
// notation ("=SUM(B2:B13)"). Texts in double quotes are left alone; throws Error 1004 when a
// reference falls outside the sheet.
QString R1C1ToA1(const QString& formula, int row, int column);

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Top, Center };

struct Font {
    QString Name = QStringLiteral("Calibri");
    double Size = 11;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    bool operator==(const Font&) const = default;
};

// The look of one cell.
struct Style {
    QString NumberFormat; // "" = General
    Font CellFont;
    HAlign Horizontal = HAlign::General;
    VAlign Vertical = VAlign::Bottom;
    bool Wrap = false;
    bool operator==(const Style&) const = default;
};

struct Cell {
    enum class Kind { Empty, Text, Number, Formula };
    Kind Type = Kind::Empty;
    QString Text;                 // the text of a text cell
    double Number = 0;            // the value of a number cell
    QString Formula;              // A1 notation, with its "="
    std::optional<double> Result; // a formula's value as written in the file (recalculated on opening)
    Style Look;
};

class Worksheet {
public:
    explicit Worksheet(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }

    // Values. An empty text empties the cell (its style stays), as in the spreadsheet.
    void SetText(int row, int column, const QString& text);
    void SetNumber(int row, int column, double value);
    // A1 notation; the leading "=" may be left out. `result` is stored as the formula's value
    // for readers that do not recalculate.
    void SetFormula(int row, int column, const QString& formula, std::optional<double> result = {});
    void SetFormulaR1C1(int row, int column, const QString& formula, std::optional<double> result = {});
    // A value as a grid holds it: Null and invalid empty the cell, numbers (money included) stay
    // numbers, all else is written as its text.
    void SetValue(int row, int column, const QVariant& value);
    void ClearValue(int row, int column);

    // Formatting of every cell of a range (cells that hold nothing yet keep the format).
    void SetNumberFormat(const Range& range, const QString& format);
    void SetFont(const Range& range, const Font& font);
    void SetAlignment(const Range& range, HAlign horizontal, VAlign vertical, bool wrap = false);

    // Columns: width in characters of the standard font; hidden as a whole column.
    void SetColumnWidth(int column, double width);
    void SetColumnHidden(int column, bool hidden);
    std::optional<double> ColumnWidth(int column) const;
    bool ColumnHidden(int column) const;

    // Window of the sheet: panes frozen above and left of the cell (B2 keeps row 1 and column A in
    // view; row 1, column 1 unfreezes), zero values shown or not, the active cell.
    void FreezePanes(int row, int column);
    void SetDisplayZeros(bool shown) { displayZeros_ = shown; }
    void SetActiveCell(int row, int column);

    // Reading back what the sheet holds.
    const Cell* Find(int row, int column) const;
    int LastRow() const;    // 0 when the sheet is empty
    int LastColumn() const; // 0 when the sheet is empty
    std::pair<int, int> FrozenAt() const { return frozen_; }
    bool DisplayZeros() const { return displayZeros_; }
    std::pair<int, int> ActiveCell() const { return active_; }

    struct Column {
        std::optional<double> Width; // unset: the workbook's default
        bool Hidden = false;
    };
    const std::map<std::pair<int, int>, Cell>& Cells() const { return cells_; } // (row, column)
    const std::map<int, Column>& Columns() const { return columns_; }

private:
    Cell& at(int row, int column);
    template <class F> void forEach(const Range& range, F&& f);

    QString name_;
    std::map<std::pair<int, int>, Cell> cells_;
    std::map<int, Column> columns_;
    std::pair<int, int> frozen_{1, 1};
    std::pair<int, int> active_{1, 1};
    bool displayZeros_ = true;
};

// A new workbook, as the spreadsheet program's Workbooks.Add gives it: one sheet, active.
class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Worksheet& ActiveSheet() { return *sheets_.at(active_); }
    Worksheet& AddSheet(const QString& name = QString()); // becomes the active sheet
    int SheetCount() const { return static_cast<int>(sheets_.size()); }
    Worksheet& Sheet(int index) { return *sheets_.at(index); } // from 0

    // Writes the file: it appears, or replaces the one of that name, only once complete.
    // Throws Error 1004 when it cannot be written.
    void SaveAs(const QString& path) const;

    // Hands the workbook to the user as the spreadsheet program's unsaved workbook: written to a
    // fresh file in `folder` (the user's documents folder, where he finds it again; named after
    // `baseName`), then opened as a new, untitled document where the office suite allows it, else
    // with the desktop. Returns the file written. Throws Error 429 when nothing could open it (the
    // file stays, named in the text).
    QString Show(const QString& baseName, const QString& folder) const;

private:
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 0;
};

// What the user is told once Show has handed a workbook over: where it was saved, since the
// office suite may take its time or show no window at all.
QString TexteClasseurRemis(const QString& path);

// How Show opens a written workbook; tests install one that records the path. Returns the one
// replaced. The default opens it through the office suite or the desktop.
using Viewer = std::function<bool(const QString& path, QString* error)>;
Viewer SetViewer(Viewer viewer);

} // namespace sheet

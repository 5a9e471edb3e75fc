#pragma once
// The label model and layout rows of a new show database: the first label sheet model
// "L7163" and the default field rows of the label kinds "1" to "5", the catalogue "CA" and the
// page of cages for sale "VT".
#include "schema/shape.h"

namespace schema {

inline const QString FirstLabelModel = QStringLiteral("L7163");

// A model code as models are stored and sought: without its trailing blanks (a code padded in the
// model list names the same model). Codes compare without regard to letter case as well.
QString LabelModelCode(const QString& code);

// One default layout row of `Etiq2`, as the label repair of the upgrade also writes it.
struct LabelRow {
    const char* code; // layout kind
    int seq;
    const char* titre;
    bool aff;
    const char* constante;
    int posH, posB, posL;
    bool bold, italic, under;
    int size;
    int color;
};

// The 51 rows in kind and field order.
const std::vector<LabelRow>& DefaultLabelRows();
// The default rows of a layout kind, in field order, on a label of the given size (millimetres;
// 0 when unknown): the first database's rows, or on a label smaller than the one they were made
// for (99 × 38 mm) the rows made for the smallest label a sheet commonly carries (70 × 37 mm),
// those of every label kind ("1" to "5") laid out again for the label's own size (places scaled
// to it, fonts with them).
std::vector<LabelRow> DefaultLabelRowsFor(const QString& code, double width, double height);
// The model a row belongs to: the kind itself for "CA" and "VT", else the sheet model.
QString LabelRowModel(const LabelRow& row, const QString& model);
// The values of a layout row of `Etiq2`, `CodeEt` (= model) first; without it when model is null.
std::vector<std::pair<QString, QVariant>> LabelRowValues(const LabelRow& row, const QString& model);
// Brings the layout rows that still hold a layout seeded by an earlier version, or the one seeded
// for a label of another size, to the current default of their field on their model's label
// (DefaultLabelRowsFor): their places and fonts exactly (their tick, title and constant aside,
// which do not say where a field prints or how big). A row the user moved or restyled is left
// alone, in every label kind. Run at each opening, and after a model is saved with a new size. The
// crates' layout of earlier versions goes as a whole, on a label too short for it, while none of
// its rows was touched. One transaction; returns the
// number of rows changed.
int UpgradeSeededLabelRows(dao::Database& db);
// The same after the model `model` was resized from oldWidth × oldHeight (millimetres): its rows
// still as seeded for that size are laid out again for its new one as well.
int UpgradeSeededLabelRows(dao::Database& db, const QString& model, double oldWidth, double oldHeight);
// Seed rows of the model's `Etiq` row and of every default layout row.
std::vector<SeedRow> LabelSeeds();

} // namespace schema

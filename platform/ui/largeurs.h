#pragma once
// The width a grid column needs to show its texts whole: for the columns whose texts come from
// the show's data (a cage type's name as heading or in a cell), wider than the design's width
// when a text needs it.
namespace ui {

class GrilleFlex;

// Twips that column c needs so that its heading (row 0, in the heading's font) and every text of
// its movable rows show without being cut.
int LargeurTextes(const GrilleFlex* g, int c);
// The column at its design's width, or wider when its texts need it.
void ElargitAuxTextes(GrilleFlex* g, int c, int twips);

} // namespace ui

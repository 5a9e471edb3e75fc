#pragma once
// Windows-1252 stands for the system's ANSI code page: one byte per character.
// Every one of the 256 bytes has a character (the five bytes the code page leaves unassigned
// map to the control characters of the same number, as Windows does), so bytes carried as
// text come back unchanged.
#include <QByteArray>
#include <QString>

namespace ansi {

// One byte per UTF-16 unit; a character the code page lacks becomes "?".
QByteArray FromUnicode(const QString& text);
// One character per byte.
QString ToUnicode(const QByteArray& bytes);
// True when every character of the text has a byte of its own in the code page.
bool IsRepresentable(const QString& text);

} // namespace ansi

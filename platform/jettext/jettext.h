#pragma once
// Jet's rules for text, without the database engine: the comparison of texts without regard to
// case (accented capitals included) and Jet's LIKE patterns.
#include <QChar>
#include <QString>

namespace jet {

// Jet's comparison of texts: without regard to case, accented capitals included; -1, 0 or 1.
int CompareText(const QString& a, const QString& b);
// The same on two UTF-8 texts of la and lb bytes (the engine's collation).
int CompareUtf8(int la, const void* a, int lb, const void* b);
// Jet's LIKE match, case-insensitive, with *, ?, #, [..] and [!..].
bool JetLike(const QString& value, const QString& pattern);
// SQL's LIKE match (% and _, an optional escape character), case-insensitive.
bool LikeMatch(const QString& value, const QString& pattern, QChar escape = QChar());
// Text of a literal string for a LIKE pattern written with ESCAPE '\'.
QString LikeEscape(const QString& text);
// A Jet pattern (*, ?, #, [abc], [!a-z]) as a SQLite LIKE pattern for "LIKE ? ESCAPE '\'".
// Jet classes and "#" have no LIKE form: for them use jetlike(value, pattern) in SQL.
// Returns false when the pattern holds such a class.
bool LikeFromJet(const QString& jetPattern, QString& out);

} // namespace jet

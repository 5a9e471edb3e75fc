#pragma once
// A large generated show, written either through the database layer or through raw prepared
// SQLite statements, from the same rows, so that the two can be timed against each other.
#include "platform/dao/dao.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

struct ShowSize {
    int breeders = 3000;
    int participants = 2500; // breeders with a registration and cages
    int cages = 20000;
    int rings = 40000; // two per cage
    int sales = 6000;
    int clubs = 30;
    int races = 400;
    int judges = 40;
};

// The rows of one table: the fields written (catalogue order, autonumbers left out) and row i.
struct TableRows {
    QString table;
    QStringList fields;
    int count = 0;
    std::function<QVariantList(int)> row;
};

// Every generated table, parents before children.
std::vector<TableRows> ShowRows(const ShowSize& size = {});

// A cage row of `size`'s show; `seqOffset` moves its line number past the existing cages.
QVariantList CageRow(const ShowSize& size, int i, int seqOffset = 0);
QStringList CageFields();

// Writers. Each runs in one transaction.
void FillWithLayer(dao::Database& db, const std::vector<TableRows>& tables);
void FillWithRaw(sqlite3* db, const std::vector<TableRows>& tables);

// Raw SQLite helpers, for the baselines.
void Exec(sqlite3* db, const char* sql);
sqlite3_stmt* Prepare(sqlite3* db, const QString& sql);
// Binds a value as the layer stores it: Boolean -1/0, Currency and Single as REAL, Date as text.
void BindRaw(sqlite3_stmt* s, int index, const QVariant& value);
// Reads every column of the current row, as the layer reads a record.
void ReadRow(sqlite3_stmt* s);
// Reads every row of `sql` in one read transaction, as a window reads its list: each column as
// the value it holds. The number of rows.
int ReadAll(sqlite3* db, const char* sql);
// The raw work of the points competition's ranking, in one immediate transaction: GpeRes emptied,
// the cages read once in couple order and one row written per couple, the breeder totals cleared
// and each total written.
void RawRanking(sqlite3* db);
// INSERT INTO table (fields) VALUES (?, …), names quoted.
QString InsertSql(const QString& table, const QStringList& fields);

} // namespace bench

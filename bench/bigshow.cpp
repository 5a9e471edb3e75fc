/*
 * Builds a show whose values are computed from row numbers and fixed constants, so the same
 * ShowSize gives the same rows on each run. ShowRows returns one TableRows per table, whose
 * function is called only when a writer asks for row i. FillWithLayer passes those rows through
 * dao recordsets. FillWithRaw sends them through InsertSql, Prepare and BindRaw to SQLite
 * directly. ReadAll and RawRanking then work on tables that already exist and hold data. Links
 * between tables rest on shared arithmetic, so a formula changed in one table must be changed in
 * those that refer to it.
 */
#include "bench/bigshow.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

namespace {

QVariant Money(double v) {
    return QVariant::fromValue(dao::Currency::fromDouble(v));
}

// Race r: category digit, race group, then the race itself; six digits.
QString RaceCode(int r) {
    // The last four digits hold r itself, which keeps codes distinct while r stays below 10000.
    // Race 25 gives 25 % 9 + 1 = 8 and 25 / 9 % 10 = 2, hence 820025.
    return QString::number((r % 9 + 1) * 100000 + (r / 9 % 10) * 10000 + r);
}

// Cage numbers are a permutation of 1..cages, so that number order is not row order.
int CageNumber(const ShowSize& size, int i) {
    // The numbers are distinct for i below cages as long as cages is not a multiple of the prime
    // 7919. With 20000 cages, row 1 gets 7920 and row 3 gets 23757 % 20000 + 1 = 3758. The product
    // is taken in long long because it would pass the int range from about row 271000.
    return static_cast<int>((static_cast<long long>(i) * 7919) % size.cages) + 1;
}

// Constant rather than the current time, so that the dates derived from it do not change between
// runs.
const QDateTime ShowDay(QDate(2024, 11, 9), QTime(8, 0));

QString Quote(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void Check(sqlite3* db, int rc, const char* what) {
    // Row and done are normal results of a step, so they pass as well as OK. The message comes
    // from the connection's latest error, so the check must follow the failed call before anything
    // else uses db.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

QStringList CageFields() {
    // CageRow returns its values in this same order. The writers pair them by position, so a field
    // added or moved here must be added or moved there too.
    return {"CodeEle",  "CodeAni",  "Taille", "Type",     "Seq",        "Ale",      "NCage",   "Jeune",
            "Prv",      "CDV",      "PrtGpe", "Pve",      "Vendu",      "NbrVente", "Gratuit", "NbrPoint",
            "CodeJuge", "Champion", "NRec",   "NumeroPH", "ChampionEC", "NCollec"};
}

QVariantList CageRow(const ShowSize& size, int i, int seqOffset) {
    const bool forSale = i % 4 == 0;
    // The first `sales` rows are the sold ones. Ventes numbers its sale s with CageNumber(size,
    // s), so each sale falls on a cage marked sold, provided sales does not exceed cages.
    const bool sold = i < size.sales;
    return {i % size.participants + 1,
            RaceCode(i * 7 % size.races),
            QString(QChar(u'A' + i % 3)),
            QString(QChar(u'A' + i % 3)),
            i / size.participants + 1 + seqOffset,
            i * 37 % 1000,
            CageNumber(size, i),
            i % 2 == 0,
            Money(forSale ? 25 : 0),
            QStringLiteral("EU"),
            i % 5 != 0,
            Money(forSale ? 31.5 : 0),
            sold,
            sold ? 1 : 0,
            false,
            0,
            i % size.judges + 1,
            i % 50,
            i % 7,
            0,
            QString(),
            0};
}

std::vector<TableRows> ShowRows(const ShowSize& size) {
    std::vector<TableRows> t;
    t.push_back({"Societe", {"NomSoc"}, size.clubs, [](int i) {
                     return QVariantList{QStringLiteral("Club avicole n°%1").arg(i + 2)};
                 }});
    // Cages refer to these codes through RaceCode with an index reduced modulo `races`, so each
    // cage's race exists here.
    t.push_back({"Animaux", {"CodeAni", "Nom", "Tri", "Taille", "Nom2", "Champion"}, size.races, [](int r) {
                     return QVariantList{RaceCode(r),
                                         QStringLiteral("Race %1").arg(r),
                                         r % 10 == 0,
                                         QString(QChar(u'A' + r % 3)),
                                         QStringLiteral("Variété %1").arg(r),
                                         r % 50};
                 }});
    // Codes run from 1 to `judges`, the same range that CageRow draws CodeJuge from.
    t.push_back({"Juge", {"CodeJuge", "Nom", "Pol", "Spe", "Nbr", "Ville", "Actif"}, size.judges, [](int j) {
                     return QVariantList{j + 1,
                                         QStringLiteral("JUGE %1").arg(j + 1, 2, 10, QLatin1Char('0')),
                                         QStringLiteral("M."),
                                         QStringLiteral("OOOOONNNNN"),
                                         QString(50, u'0'),
                                         QStringLiteral("Ville %1").arg(j),
                                         true};
                 }});
    // The first `participants` breeders carry the registration flags, matching the codes 1 to
    // `participants` that InsEnt uses; participants must therefore not exceed breeders. NSoc runs
    // from 1 to clubs + 1, one value more than the number of clubs generated.
    t.push_back({"Eleveur",
                 {"CodeEle", "Nom", "Adr1", "Ville", "CdP", "Tel", "Prt", "Mbr", "Grp", "DerPrt", "Pol",
                  "Tag1", "Tag2", "Eleveur", "Acheteur", "Achat", "Mail", "NSoc", "JouA"},
                 size.breeders,
                 [size](int i) {
                     return QVariantList{i + 1,
                                         QStringLiteral("ELEVEUR %1").arg(i + 1, 4, 10, QLatin1Char('0')),
                                         QStringLiteral("%1 rue des Poules").arg(i % 200 + 1),
                                         QStringLiteral("Ville %1").arg(i % 300),
                                         QStringLiteral("%1").arg(1000 + i % 95000, 5, 10, QLatin1Char('0')),
                                         QStringLiteral("03%1").arg(i, 8, 10, QLatin1Char('0')),
                                         i < size.participants,
                                         i % 3 == 0,
                                         0,
                                         ShowDay.addDays(-365),
                                         QStringLiteral("M."),
                                         false,
                                         false,
                                         i < size.participants,
                                         i % 5 == 0,
                                         false,
                                         QStringLiteral("eleveur%1@exemple.fr").arg(i + 1),
                                         i % (size.clubs + 1) + 1,
                                         i % 10 == 0 ? QStringLiteral("J") : QStringLiteral("A")};
                 }});
    t.push_back({"InsEnt",
                 {"CodeEle", "Grp", "Prp", "PrD", "Don", "Nbc", "CUV", "NbrPoint", "Recompense", "ModeExp",
                  "ModeRet", "Valeur", "CDV", "CuVDev", "Retour", "Achat"},
                 size.participants,
                 [](int p) {
                     return QVariantList{p + 1,
                                         0,
                                         Money(24),
                                         Money(24),
                                         Money(0),
                                         1,
                                         Money(0),
                                         0,
                                         Money(0),
                                         1,
                                         1,
                                         Money(0),
                                         QStringLiteral("EUR"),
                                         0.0,
                                         false,
                                         Money(0)};
                 }});
    t.push_back({"InsDet", CageFields(), size.cages, [size](int i) { return CageRow(size, i); }});
    // Cage i has CageID i + 1: the autonumber of a fresh table counts from 1.
    t.push_back({"Bague", {"CageID", "NBague", "Poids", "CodeAch", "NFacture"}, size.rings, [](int k) {
                     return QVariantList{k / 2 + 1, QStringLiteral("FR-%1").arg(k, 6, 10, QLatin1Char('0')),
                                         1.5 + (k % 10) / 10.0, 0, 0};
                 }});
    // Sales are a minute apart, and the invoice number advances every second sale: sales 0 and 1
    // share invoice 1, sales 2 and 3 invoice 2.
    t.push_back({"Ventes",
                 {"NCage", "Date", "TypeVente", "Paiment", "Pve", "CodeAch", "NFacture", "BagueID"},
                 size.sales,
                 [size](int s) {
                     return QVariantList{CageNumber(size, s),
                                         ShowDay.addSecs(60LL * s),
                                         QStringLiteral("Ve"),
                                         QString(QStringLiteral("CEA").at(s % 3)),
                                         Money(31.5),
                                         s % size.breeders + 1,
                                         s / 2 + 1,
                                         0};
                 }});
    return t;
}

void FillWithLayer(dao::Database& db, const std::vector<TableRows>& tables) {
    dao::Transaction txn(db);
    for (const TableRows& t : tables) {
        dao::Recordset rs = db.OpenRecordset(t.table, dao::dbOpenTable);
        for (int i = 0; i < t.count; ++i) {
            const QVariantList values = t.row(i);
            rs.AddNew();
            // Fields are set by name but values are taken by position, so each row must hold at
            // least as many values as the table has fields.
            for (int f = 0; f < t.fields.size(); ++f) rs.SetValue(t.fields[f], values[f]);
            rs.Update();
        }
    }
    txn.Commit();
}

void Exec(sqlite3* db, const char* sql) {
    // The statement text doubles as the prefix of the error message.
    Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// The caller owns the statement and must finalize it. On failure SQLite leaves the pointer null,
// so nothing remains to release when Check throws.
sqlite3_stmt* Prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* s = nullptr;
    const QByteArray text = sql.toUtf8();
    Check(db, sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &s, nullptr),
          text.constData());
    return s;
}

// The nth question mark stands for the nth field, which lets FillWithRaw bind value f to parameter
// f + 1.
QString InsertSql(const QString& table, const QStringList& fields) {
    QStringList names, marks;
    for (const QString& f : fields) {
        names << Quote(f);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(Quote(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void BindRaw(sqlite3_stmt* s, int index, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    // Tested ahead of the switch because the id of a registered type is assigned at run time and
    // cannot be a case label.
    if (v.typeId() == qMetaTypeId<dao::Currency>()) {
        sqlite3_bind_double(s, index, v.value<dao::Currency>().toDouble());
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(s, index, v.toBool() ? -1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(s, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(s, index, v.toDouble());
        break;
    case QMetaType::QDateTime: {
        const QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        // SQLite must take its own copy, since b is destroyed at the end of this block, before the
        // statement is stepped.
        sqlite3_bind_text(s, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray b = v.toString().toUtf8();
        sqlite3_bind_text(s, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    }
}

// Goes by the type each value is stored with, not the column's declared type. DoNotOptimize keeps
// the compiler from dropping reads whose results go unused, and building the QString counts the
// text conversion in the timing. Nulls and blobs are passed over.
void ReadRow(sqlite3_stmt* s) {
    const int n = sqlite3_column_count(s);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
            break;
        case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(s, c));
            break;
        case SQLITE_TEXT:
            benchmark::DoNotOptimize(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
            break;
        default:
            break;
        }
    }
}

void FillWithRaw(sqlite3* db, const std::vector<TableRows>& tables) {
    Exec(db, "BEGIN");
    try {
        for (const TableRows& t : tables) {
            // Prepared once per table and reused for each row, so parsing the SQL is not paid per
            // insert.
            sqlite3_stmt* s = Prepare(db, InsertSql(t.table, t.fields));
            for (int i = 0; i < t.count; ++i) {
                const QVariantList values = t.row(i);
                for (int f = 0; f < values.size(); ++f) BindRaw(s, f + 1, values[f]);
                if (sqlite3_step(s) != SQLITE_DONE) {
                    // Copied before the finalize, because later calls on the connection may
                    // overwrite the message.
                    const std::string message = sqlite3_errmsg(db);
                    sqlite3_finalize(s);
                    throw std::runtime_error("INSERT " + t.table.toStdString() + ": " + message);
                }
                // A stepped statement refuses new bindings until it is reset.
                sqlite3_reset(s);
            }
            sqlite3_finalize(s);
        }
        Exec(db, "COMMIT");
    } catch (...) {
        // Called directly and its result ignored, because an exception from Exec here would
        // replace the error that caused the rollback.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int ReadAll(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = Prepare(db, QString::fromUtf8(sql));
    int n = 0;
    Exec(db, "BEGIN");
    // Counts the rows delivered and stops at the first result other than a row. The read lock is
    // taken by the first step, as a plain BEGIN takes none.
    for (; sqlite3_step(s) == SQLITE_ROW; ++n) ReadRow(s);
    Exec(db, "COMMIT");
    sqlite3_finalize(s);
    return n;
}

// Works as a control break over sorted rows: points add up while breeder and race stay the same,
// and the couple is written when either changes. If breeder 1 has 3 and 2 points in one race and 4
// in another, GpeRes gets rows with 5 and 4, and InsEnt gets 9.
void RawRanking(sqlite3* db) {
    const auto Step = [](sqlite3_stmt* s) {
        while (sqlite3_step(s) == SQLITE_ROW) ReadRow(s);
        sqlite3_reset(s);
    };
    sqlite3_stmt* parRace = Prepare(
        db, QStringLiteral("SELECT CodeEle, CodeAni, NbrPoint, Jeune, PrtGpe FROM InsDet WHERE NbrPoint > 0 "
                           "ORDER BY CodeEle, CodeAni"));
    sqlite3_stmt* couple = Prepare(
        db,
        QStringLiteral("INSERT INTO GpeRes (CodeEle, CodeAni, Nbr1, Nbr2, Nbr3, Nbr4, Nbr5) VALUES (?, ?, ?, "
                       "?, ?, ?, ?)"));
    sqlite3_stmt* total = Prepare(db, QStringLiteral("UPDATE InsEnt SET NbrPoint = ? WHERE CodeEle = ?"));
    {
        // Takes the write lock at once, so no other connection can change the cages between the
        // read and the writes.
        Exec(db, "BEGIN IMMEDIATE");
        Exec(db, "DELETE FROM GpeRes");
        int ele = -1, somme = 0;
        std::string ani;
        std::vector<std::pair<int, int>> totaux; // the breeders come together in the read
        const auto ecrit = [&] {
            // The starting value -1 means no couple has been read yet. It stops a row being
            // written at the first change of couple, or at the end when no cage has points.
            if (ele < 0) return;
            sqlite3_bind_int(couple, 1, ele);
            sqlite3_bind_text(couple, 2, ani.c_str(), -1, SQLITE_TRANSIENT);
            for (int k = 3; k <= 7; ++k) sqlite3_bind_double(couple, k, somme);
            Step(couple);
        };
        while (sqlite3_step(parRace) == SQLITE_ROW) {
            const int e = sqlite3_column_int(parRace, 0);
            // Copied into a string because the column's pointer is valid only until the next step.
            const std::string a = reinterpret_cast<const char*>(sqlite3_column_text(parRace, 1));
            if (e != ele || a != ani) {
                ecrit();
                ele = e;
                ani = a;
                somme = 0;
            }
            const int points = sqlite3_column_int(parRace, 2);
            somme += points;
            // Comparing with the last entry is enough, since the ORDER BY keeps a breeder's rows
            // together.
            if (totaux.empty() || totaux.back().first != e) totaux.emplace_back(e, 0);
            totaux.back().second += points;
        }
        // The loop writes a couple only when the next one begins, so the last one is written here.
        ecrit();
        sqlite3_reset(parRace);
        // Must precede the new totals, which it would otherwise wipe. It clears breeders who no
        // longer have points, and the condition spares rows already at 0.
        Exec(db, "UPDATE InsEnt SET NbrPoint = 0 WHERE NbrPoint > 0");
        for (const auto& [e, t] : totaux) {
            sqlite3_bind_int(total, 1, t);
            sqlite3_bind_int(total, 2, e);
            Step(total);
        }
        Exec(db, "UPDATE Tables SET Nbr = 2 WHERE Pos = 'AV' AND Arg = 'GPE'");
        Exec(db, "COMMIT");
    }
    for (sqlite3_stmt* s : {parRace, couple, total}) sqlite3_finalize(s);
}

} // namespace bench

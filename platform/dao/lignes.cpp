// Rows read straight from the statement, value by value as the caller asks for them.
#include "platform/dao/internal.h"

#include <cstring>
#include <string>

namespace dao {

namespace {
// The text a column held at its last reading and what it gave: a sorted list repeats its names
// and days from row to row, so they are neither allocated nor parsed again.
struct Memoire {
    std::string octets;
    bool connue = false;
    bool egale(const char* t, int n) const {
        return connue && octets.size() == static_cast<size_t>(n) &&
               std::memcmp(octets.data(), t, octets.size()) == 0;
    }
    void garde(const char* t, int n) {
        octets.assign(t, static_cast<size_t>(n));
        connue = true;
    }
};
} // namespace

struct Lignes::Impl {
    std::shared_ptr<Database::Impl> db; // kept open while the statement lives
    std::unique_ptr<detail::Stmt> stmt;
    sqlite3_stmt* s = nullptr;
    std::vector<int> types;
    mutable std::vector<Memoire> memTexte, memDate;
    mutable std::vector<QString> textes;
    mutable std::vector<QDateTime> dates;
    bool fini = false;

    sqlite3_value* valeur(int col) const { return sqlite3_column_value(s, col); }
};

Lignes::Lignes(Database& db, const QString& sql, const QVariantList& params) : d_(std::make_unique<Impl>()) {
    if (!db.d_) Raise(3420);
    d_->db = db.d_;
    d_->stmt = std::make_unique<detail::Stmt>(*d_->db, sql);
    d_->stmt->bindAll(params);
    d_->s = d_->stmt->raw();
    const int n = sqlite3_column_count(d_->s);
    d_->types.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char* decl = sqlite3_column_decltype(d_->s, i);
        d_->types[i] = decl ? detail::typeFromDecl(QString::fromUtf8(decl)) : 0;
    }
    d_->memTexte.resize(static_cast<size_t>(n));
    d_->memDate.resize(static_cast<size_t>(n));
    d_->textes.resize(static_cast<size_t>(n));
    d_->dates.resize(static_cast<size_t>(n));
}

Lignes::~Lignes() = default;

bool Lignes::Suivante() {
    if (d_->fini) return false;
    // SQLite would run the statement again from the start after its last row.
    if (!d_->stmt->step()) {
        d_->fini = true;
        d_->stmt.reset(); // the read lock goes with the last row
        d_->s = nullptr;
        return false;
    }
    return true;
}

int Lignes::Colonnes() const {
    return static_cast<int>(d_->types.size());
}

int Lignes::Type(int col) const {
    return d_->types.at(static_cast<size_t>(col));
}

bool Lignes::Nul(int col) const {
    return sqlite3_value_type(d_->valeur(col)) == SQLITE_NULL;
}

QVariant Lignes::Valeur(int col) const {
    return detail::fromStorage(d_->types.at(static_cast<size_t>(col)), d_->s, col);
}

QString Lignes::Texte(int col) const {
    sqlite3_value* v = d_->valeur(col);
    // A date's text is its QDateTime's, as the recordset's value gives it.
    const int type = d_->types[static_cast<size_t>(col)];
    if (type == dbDate) return Valeur(col).toString();
    // An amount's text is the Currency's (its QVariant has none).
    if (type == dbCurrency) return sqlite3_value_type(v) == SQLITE_NULL ? QString() : Monnaie(col).toString();
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        Memoire& m = d_->memTexte[static_cast<size_t>(col)];
        QString& texte = d_->textes[static_cast<size_t>(col)];
        if (!m.egale(t, n)) {
            texte = QString::fromUtf8(t, n);
            // fromUtf8 of no bytes is a null QString: the empty text is not Null.
            if (texte.isNull()) texte = QString(QLatin1StringView(""));
            m.garde(t, n);
        }
        return texte;
    }
    case SQLITE_INTEGER:
        if (type != dbBoolean) return QString::number(sqlite3_value_int64(v));
        [[fallthrough]];
    default:
        return Valeur(col).toString();
    }
}

qint64 Lignes::Entier(int col) const {
    sqlite3_value* v = d_->valeur(col);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    default:
        return Valeur(col).toLongLong();
    }
}

double Lignes::Reel(int col) const {
    sqlite3_value* v = d_->valeur(col);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return Valeur(col).toDouble();
    }
}

Currency Lignes::Monnaie(int col) const {
    sqlite3_value* v = d_->valeur(col);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Currency();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return Currency::fromDouble(sqlite3_value_double(v));
    default: {
        Currency c;
        return Currency::parse(Valeur(col).toString(), c) ? c : Currency();
    }
    }
}

bool Lignes::Oui(int col) const {
    sqlite3_value* v = d_->valeur(col);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0;
    default:
        return Valeur(col).toBool();
    }
}

QDateTime Lignes::Date(int col) const {
    sqlite3_value* v = d_->valeur(col);
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        const QVariant lue = Valeur(col);
        return lue.typeId() == QMetaType::QDateTime ? lue.toDateTime() : QDateTime();
    }
    const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    Memoire& m = d_->memDate[static_cast<size_t>(col)];
    QDateTime& date = d_->dates[static_cast<size_t>(col)];
    if (!m.egale(t, n)) {
        const QVariant lue = detail::dateFromText(t, n); // a text that names no date stays text
        date = lue.typeId() == QMetaType::QDateTime ? lue.toDateTime() : QDateTime();
        m.garde(t, n);
    }
    return date;
}

} // namespace dao

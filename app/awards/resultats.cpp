/*
 * Reads the ranked results of the competition and shapes them for display, copying and detail.
 * LitResultats builds one SQL statement per view, and its "first only" filter leans on that
 * statement's sort order. The award counts are loaded once into ComptesRecompenses, as two
 * parallel sorted arrays that are searched for each line without further SQL. The other functions
 * are single queries or plain text formatting and keep no state between calls.
 */
#include "app/awards/resultats.h"

#include "app/awards/classement.h"

#include <QLocale>
#include <algorithm>

namespace VolyraAwards {

namespace {

// The prefix is the first character of the code, and a second name of fewer than two characters is
// left out. Code "11005" with "Coq " and "Doré" gives "1 - Coq - Doré".
QString TexteRace(const QString& code, const QString& nom, const QString& nom2) {
    QString t = code.left(1) + QStringLiteral(" - ") + nom.trimmed();
    if (nom2.size() > 1) t += QStringLiteral(" - ") + nom2;
    return t;
}

// Keys are put in capitals, so a lookup must convert its code the same way. Codes that differ by
// case alone share a key and the later row wins.
std::map<QString, QString> NomsCategories(dao::Database& db) {
    std::map<QString, QString> m;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT CodeCat, NomCat FROM Categorie"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) m[rs.Value(0).toString().toUpper()] = rs.Value(1).toString();
    return m;
}

// A bare column list without ORDER BY, so that a view can put other keys before or after it.
// TypeRace spells out its own because it sorts on sums.
const QString Tri = QStringLiteral("GpeRes.Nbr1 DESC, GpeRes.Nbr2 DESC, GpeRes.Nbr3 DESC, GpeRes.Nbr4 DESC, "
                                   "GpeRes.Nbr5 DESC");

} // namespace

// The loop reads columns by position: a column added or moved in a SELECT must be followed in the
// matching branch. The order comes from SQL alone.
std::vector<LigneResultat> LitResultats(dao::Database& db, Vue vue, bool premier,
                                        const std::function<void(int, int)>& avance) {
    QString sql;
    switch (vue) {
    case Vue::Cumul:
        sql = QStringLiteral("SELECT Societe.NomSoc, Eleveur.Nom AS NomEle, InsEnt.NbrPoint, InsEnt.CodeEle "
                             "FROM (InsEnt INNER JOIN Eleveur ON InsEnt.CodeEle = Eleveur.CodeEle) "
                             "LEFT JOIN Societe ON Societe.NSoc = Eleveur.NSoc WHERE InsEnt.NbrPoint > 0 "
                             "ORDER BY InsEnt.NbrPoint DESC");
        break;
    case Vue::TypeRace:
        // Races are merged by the first two characters of their code: a breeder's "11005" and
        // "11020" become one line "11" with each criterion summed. A sum over Null values alone
        // stays Null.
        sql = QStringLiteral(
            "SELECT Societe.NomSoc, substr(GpeRes.CodeAni, 1, 2) AS CodeAni2, Sum(GpeRes.Nbr1), "
            "Sum(GpeRes.Nbr2), Sum(GpeRes.Nbr3), Sum(GpeRes.Nbr4), Sum(GpeRes.Nbr5), "
            "Eleveur.Nom AS NomEle, GpeRes.CodeEle "
            "FROM (GpeRes INNER JOIN Eleveur ON GpeRes.CodeEle = Eleveur.CodeEle) "
            "LEFT JOIN Societe ON Societe.NSoc = Eleveur.NSoc "
            "GROUP BY Societe.NomSoc, substr(GpeRes.CodeAni, 1, 2), Eleveur.Nom, GpeRes.CodeEle "
            "ORDER BY substr(GpeRes.CodeAni, 1, 2), Sum(GpeRes.Nbr1) DESC, Sum(GpeRes.Nbr2) DESC, "
            "Sum(GpeRes.Nbr3) DESC, Sum(GpeRes.Nbr4) DESC, Sum(GpeRes.Nbr5) DESC");
        break;
    default:
        sql = QStringLiteral(
            "SELECT Societe.NomSoc, Eleveur.Nom AS NomEle, Animaux.Nom AS NomAni, Animaux.Nom2, "
            "GpeRes.CodeEle, GpeRes.CodeAni, GpeRes.Nbr1, GpeRes.Nbr2, GpeRes.Nbr3, GpeRes.Nbr4, "
            "GpeRes.Nbr5 FROM ((GpeRes INNER JOIN Eleveur ON GpeRes.CodeEle = Eleveur.CodeEle) "
            "INNER JOIN Animaux ON GpeRes.CodeAni = Animaux.CodeAni) "
            "LEFT JOIN Societe ON Societe.NSoc = Eleveur.NSoc ORDER BY ");
        // RacePointEleveur sorts by race code first, which brings a race's lines together with the
        // best one on top; the filter below depends on that.
        sql += vue == Vue::NbrPoint ? Tri
               : vue == Vue::EleveurPointRace
                   ? QStringLiteral("Eleveur.Nom, ") + Tri + QStringLiteral(", GpeRes.CodeAni")
                   : QStringLiteral("GpeRes.CodeAni, ") + Tri + QStringLiteral(", Eleveur.Nom");
    }
    dao::LecteurCedant lecteur(db);
    const std::map<QString, QString> categories =
        vue == Vue::TypeRace ? NomsCategories(db) : std::map<QString, QString>{};
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    const int total = static_cast<int>(rs.RecordCount());
    std::vector<LigneResultat> v;
    QHash<QString, QString> textesRaces;
    QString dernier;
    bool aucun = true;
    v.reserve(static_cast<size_t>(total));
    // The columns by place, as each statement above lists them.
    for (int fait = 1; !rs.Eof(); rs.MoveNext(), ++fait) {
        LigneResultat l;
        l.Societe = rs.Value(0).toString();
        QString marque; // what "only the first" compares
        if (vue == Vue::Cumul) {
            l.Eleveur = rs.Value(1).toString();
            l.NbrPoint = rs.Value(2).toInt();
            l.CodeEle = rs.Value(3).toInt();
        } else if (vue == Vue::TypeRace) {
            l.CodeAni = rs.Value(1).toString();
            for (int i = 0; i < 5; ++i) l.Nbr[i] = rs.Value(2 + i);
            l.Eleveur = rs.Value(7).toString();
            l.CodeEle = rs.Value(8).toInt();
            const auto c = categories.find(l.CodeAni.toUpper());
            l.TexteRace =
                l.CodeAni + QStringLiteral(" - ") + (c == categories.end() ? QStringLiteral(" ") : c->second);
            marque = l.CodeAni;
        } else {
            l.Eleveur = rs.Value(1).toString();
            const QString nom = rs.Value(2).toString();
            l.CodeEle = rs.Value(4).toInt();
            l.CodeAni = rs.Value(5).toString();
            // A race's text is made once for its lines.
            auto t = textesRaces.constFind(l.CodeAni);
            if (t == textesRaces.constEnd())
                t = textesRaces.insert(l.CodeAni, TexteRace(l.CodeAni, nom, rs.Value(3).toString()));
            l.TexteRace = *t;
            for (int i = 0; i < 5; ++i) l.Nbr[i] = rs.Value(6 + i);
            // The mark is the first name, not the code, so neighbouring codes that share a first
            // name and differ in the second count as one race for the filter.
            marque = nom;
        }
        const bool filtre = premier && (vue == Vue::RacePointEleveur || vue == Vue::TypeRace);
        if (!filtre || aucun || marque != dernier) v.push_back(std::move(l));
        if (filtre) {
            dernier = marque;
            aucun = false;
        }
        if (avance) avance(fait, total);
        lecteur.Tick();
    }
    return v;
}

ComptesRecompenses::ComptesRecompenses(dao::Database& db, bool seulementGPE) {
    // The cages themselves, counted here: grouping them in the engine sorts every race code
    // through the text collation, for groups of one or two cages.
    QString sql =
        QStringLiteral("SELECT CodeEle, CodeAni, NRec FROM InsDet WHERE NRec IS NOT NULL AND CodeAni "
                       "IS NOT NULL AND NCage IS NOT NULL");
    if (seulementGPE) sql += QStringLiteral(" AND PrtGpe = -1");
    // The defaulted comparison follows the order of the members, so breeder, race, award is also
    // the sort order. The binary searches on `couples_` and the award order within a couple rest
    // on it; don't reorder these members.
    struct Cage {
        int ele, race, nrec;
        auto operator<=>(const Cage&) const = default;
    };
    std::vector<Cage> cages;
    {
        dao::LecteurCedant lecteur(db);
        dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        cages.reserve(static_cast<size_t>(rs.RecordCount()));
        QString dernier;
        int place = -1; // the last row's race, found again only on a change
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString code = rs.Value(1).toString();
            if (place < 0 || code != dernier) {
                place = race(code);
                if (place < 0) {
                    // Codes compare without regard to case, as the engine compares them.
                    const QString capitales = code.toUpper();
                    place = places_.value(capitales, -1);
                    if (place < 0) {
                        place = static_cast<int>(codes_.size());
                        codes_.push_back(capitales);
                        places_.insert(capitales, place);
                    }
                    // The spelling that introduced the race is stored beside its capitals, so that
                    // race() finds it directly without converting it again.
                    places_.insert(code, place);
                }
                dernier = code;
            }
            cages.push_back({rs.Value(0).toInt(), place, rs.Value(2).toInt()});
            lecteur.Tick();
        }
    }
    // Sorted, the cages of a couple and award come together: each run is one count.
    std::sort(cages.begin(), cages.end());
    // Cages (7,0,3), (7,0,3), (7,0,5) give couples (7,0), (7,0) and counts {3,2}, {5,1}. Both
    // vectors grow together, so one index serves both, and a couple is repeated once per different
    // award.
    for (size_t i = 0; i < cages.size();) {
        size_t j = i + 1;
        while (j < cages.size() && cages[j] == cages[i]) ++j;
        couples_.emplace_back(cages[i].ele, cages[i].race);
        comptes_.push_back({cages[i].nrec, static_cast<int>(j - i)});
        i = j;
    }
}

int ComptesRecompenses::race(const QString& code) const {
    const auto it = places_.constFind(code);
    if (it != places_.constEnd()) return *it;
    return places_.value(code.toUpper(), -1);
}

// The equal couples form one block, and its offsets in `couples_` are reused in `comptes_`. The
// span points into this object and must not outlive it. An unknown race returns before the search.
std::span<const CompteRecompense> ComptesRecompenses::DeLaRace(int codeEle, const QString& code) const {
    const int r = race(code);
    if (r < 0) return {};
    const auto [debut, fin] = std::equal_range(couples_.begin(), couples_.end(), std::pair{codeEle, r});
    return {comptes_.data() + (debut - couples_.begin()), static_cast<size_t>(fin - debut)};
}

std::map<int, int> ComptesRecompenses::Pour(int codeEle, const QString& code, bool parGroupe) const {
    std::map<int, int> somme;
    if (!parGroupe) {
        // Plain assignment is enough here: within one couple each award number has a single count.
        for (const CompteRecompense& c : DeLaRace(codeEle, code)) somme[c.NRec] = c.Cages;
        return somme;
    }
    // A race group: every race code that begins with the group's code.
    const QString cle = code.toUpper();
    // Places start at 0, so {codeEle, 0} is the lowest couple the breeder can have; the walk then
    // stops at the next breeder.
    const auto debut = std::lower_bound(couples_.begin(), couples_.end(), std::pair{codeEle, 0});
    for (auto it = debut; it != couples_.end() && it->first == codeEle; ++it)
        if (codes_[static_cast<size_t>(it->second)].startsWith(cle)) {
            const CompteRecompense& c = comptes_[static_cast<size_t>(it - couples_.begin())];
            // Several races of the group can carry the same award, so counts add up: 2 cages in
            // "11001" and 1 in "11002" give 3 for group "11".
            somme[c.NRec] += c.Cages;
        }
    return somme;
}

std::vector<RecompensesEleveur> RecompensesParEleveur(dao::Database& db, bool seulementGPE) {
    QString sql =
        QStringLiteral("SELECT Eleveur.Nom, InsDet.NRec, Count(InsDet.CodeEle) FROM InsDet LEFT JOIN Eleveur "
                       "ON InsDet.CodeEle = Eleveur.CodeEle");
    if (seulementGPE) sql += QStringLiteral(" WHERE InsDet.PrtGpe = -1");
    sql += QStringLiteral(" GROUP BY Eleveur.Nom, InsDet.NRec ORDER BY Eleveur.Nom, InsDet.NRec");
    std::vector<RecompensesEleveur> v;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    for (bool premier = true; !rs.Eof(); rs.MoveNext(), premier = false) {
        const QString nom = rs.Value(0).toString();
        // `premier` is tested first because v.back() needs an entry to exist. After that, the sort
        // by name makes a change of name the start of a new entry.
        if (premier || v.back().Nom != nom) v.push_back({nom, {}});
        // Cages without an award add no count, but their breeder still gets his entry, possibly
        // with an empty map.
        if (!rs.Value(1).isNull()) v.back().Comptes[rs.Value(1).toInt()] = rs.Value(2).toInt();
        lecteur.Tick();
    }
    return v;
}

std::vector<std::pair<int, QString>> CodesRecompenses(dao::Database& db) {
    std::vector<std::pair<int, QString>> v;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT NRec, CodeRec FROM RecompenseV3 ORDER BY NRec"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) v.emplace_back(rs.Value(0).toInt(), rs.Value(1).toString());
    return v;
}

// The test comes before the division and rounding, so a small positive value still shows, if need
// be as a zero. 125 with `divisePar10` and 2 decimals becomes 12.50, the zeros being kept to fill
// the decimals.
QString TexteCritere(const QVariant& valeur, int decimales, bool divisePar10) {
    if (valeur.isNull()) return {};
    double v = valeur.toDouble();
    if (!(v > 0)) return {};
    if (divisePar10) v /= 10;
    return QLocale().toString(ArrondiMoyenne(v, decimales), 'f', decimales);
}

// Up to 12 significant digits and no padding: 125 divided by 10 shows 12.5, and 120 shows 12.
QString TextePoints(double points, bool divisePar10) {
    return QLocale().toString(divisePar10 ? points / 10 : points, 'g', 12);
}

QString TexteCopie(const std::vector<QStringList>& lignes, const QString& titre) {
    QString t = titre.isEmpty() ? QString() : titre + QStringLiteral("\r\n");
    for (const QStringList& l : lignes) {
        for (const QString& c : l) t += c + QLatin1Char('\t');
        t += QStringLiteral("\r\n");
    }
    return t;
}

// Null becomes nullopt, so that an unknown name is not taken for breeder number 0.
std::optional<int> CodeEleveurParNom(dao::Database& db, const QString& nom) {
    const QVariant c = db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"), {nom});
    if (c.isNull()) return std::nullopt;
    return c.toInt();
}

bool RaceExiste(dao::Database& db, const QString& code) {
    return !code.isEmpty() &&
           !db.Scalar(QStringLiteral("SELECT CodeAni FROM Animaux WHERE CodeAni = ?"), {code}).isNull();
}

// For TypeRace, `code` must be the two-character group that LitResultats puts in CodeAni, since it
// is compared with the start of the race code. Parameters are added in the order of their question
// marks. The LEFT JOINs keep a cage without award or cage type, with that text empty, while a cage
// whose race has no row is left out.
std::vector<CageDetail> DetailEleveur(dao::Database& db, int codeEle, Vue vue, const QString& code) {
    QString sql =
        QStringLiteral("SELECT InsDet.NCage, Animaux.Nom, Animaux.Nom2, RecompenseV3.CodeRec, TypeCage.Nom, "
                       "InsDet.PrtGpe, InsDet.NbrPoint, InsDet.Jeune FROM ((InsDet INNER JOIN Animaux ON "
                       "InsDet.CodeAni = Animaux.CodeAni) LEFT JOIN RecompenseV3 ON InsDet.NRec = "
                       "RecompenseV3.NRec AND InsDet.NRec <> 0) LEFT JOIN TypeCage ON InsDet.Type = "
                       "TypeCage.Type WHERE InsDet.CodeEle = ?");
    QVariantList p{codeEle};
    if (vue == Vue::TypeRace) {
        sql += QStringLiteral(" AND substr(InsDet.CodeAni, 1, 2) = ?");
        p << code;
    } else if (vue != Vue::Cumul) {
        sql += QStringLiteral(" AND InsDet.CodeAni = ?");
        p << code;
    }
    sql += QStringLiteral(" ORDER BY InsDet.NbrPoint DESC");
    std::vector<CageDetail> v;
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
    for (; !rs.Eof(); rs.MoveNext()) {
        CageDetail c;
        c.NCage = rs.Value(0).toLongLong();
        c.Animal = rs.Value(1).toString();
        if (!rs.Value(2).toString().isEmpty()) c.Animal += QStringLiteral(" - ") + rs.Value(2).toString();
        c.CodeRec = rs.Value(3).toString();
        c.TypeCage = rs.Value(4).toString();
        c.PrtGpe = rs.Value(5).toBool();
        c.NbrPoint = rs.Value(6).toInt();
        c.Jeune = rs.Value(7).toBool();
        v.push_back(std::move(c));
    }
    return v;
}

} // namespace VolyraAwards

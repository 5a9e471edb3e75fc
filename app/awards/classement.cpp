/*
 * Ranks a points competition: the cages with points are read once, grouped by breeder and race
 * with falling points, then summed in two ways. CalculeCouples walks them in that order and closes
 * a couple whenever breeder or race changes, so it depends on the sort done by LitCages;
 * CumulEleveurs sorts its own copy and takes them in any order. LanceClassement runs the sequence
 * inside one transaction: empty GpeRes, read, write the couples, zero the old breeder totals,
 * write the new ones.
 */
#include "app/awards/classement.h"

#include <algorithm>
#include <cmath>

namespace VolyraAwards {

QStringList CaptionsCriteres() {
    return {QStringLiteral("1 - Uniquement Choix de l'éleveur"),
            QStringLiteral("2 - Limite de la Table Race"),
            QStringLiteral("3 - Tous/Total"),
            QStringLiteral("4 - Tous/Moyenne"),
            QStringLiteral("5 - Limite Jeune de la Table Race"),
            QStringLiteral("6 - Moyenne Choix de l'éleveur"),
            QStringLiteral("7 - Moyenne Limite de la Table Race")};
}

// Categories without a row, or whose Nbr1 is null, keep limits of 0, as Limites starts zeroed.
// With Nbr1 = 10 and Nbr2 = 4 the category gets race 10, young 4 and adult 10 - 4 = 6, and adds 10
// to the sum.
Limites LitLimites(dao::Database& db, int* somme) {
    Limites l;
    int s = 0;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT CodeCat, Nbr1, Nbr2 FROM Categorie WHERE length(CodeCat) = 1"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        bool ok = false;
        const int d = rs.Value(0).toString().toInt(&ok);
        if (!ok || d < 0 || d > 9 || rs.Value(1).isNull()) continue;
        const int n1 = rs.Value(1).toInt(), n2 = rs.Value(2).toInt(); // an empty young limit reads 0
        l.race[d] = n1;
        l.adulte[d] = n1 - n2;
        l.jeune[d] = n2;
        s += n1;
    }
    if (somme) *somme = s;
    return l;
}

double ArrondiMoyenne(double valeur, int decimales) {
    const double p = std::pow(10.0, decimales);
    // A whole number is its own rounding: the decimal form below would give it back unchanged
    // while it keeps under 12 digits (totals and most means of a results grid).
    if (valeur == std::trunc(valeur) && std::abs(valeur * p) < 1e11) return valeur;
    // The shortest decimal form first, so that 8.325 rounds as written, not as binary holds it.
    const double v = QString::number(valeur * p, 'g', 12).toDouble();
    // With 8.325 and 2 decimals, v is 832.5, std::round gives 833 and the result is 8.33. Negative
    // halves go down: -2.5 at 0 decimals gives -3.
    return std::round(v) / p;
}

namespace {
struct Couple {
    int ele = 0;
    QString ani;
    int sommeChoix = 0, nbChoix = 0, sommeLimite = 0, nbLimite = 0, total = 0, nb = 0, nbJeune = 0,
        nbAdulte = 0, sommeJeune = 0;
};

// The couple comes by value, so the change to nbChoix below stays local. A position whose
// criterion has no value, or is no digit 1 to 7, stays empty and its field is then left out of the
// INSERT; a sum of 0 is a value and is written.
ResultatCouple Resultat(Couple c, const std::vector<int>& criteres, int decimales) {
    ResultatCouple r{c.ele, c.ani, {}};
    if (c.nbChoix == 0) c.nbChoix = 1; // criterion 6 then gives 0
    for (size_t p = 0; p < criteres.size() && p < 5; ++p) {
        switch (criteres[p]) {
        case 1:
            r.valeurs[p] = c.sommeChoix;
            break;
        case 2:
            r.valeurs[p] = c.sommeLimite;
            break;
        case 3:
            r.valeurs[p] = c.total;
            break;
        case 5:
            r.valeurs[p] = c.sommeJeune;
            break;
        case 4:
            if (c.nb > 0) r.valeurs[p] = ArrondiMoyenne(double(c.total) / c.nb, decimales);
            break;
        case 6:
            r.valeurs[p] = ArrondiMoyenne(double(c.sommeChoix) / c.nbChoix, decimales);
            break;
        case 7:
            // With a race limit of 0 no cage counts here and the position stays empty, where
            // criterion 2 gives 0 for the same couple.
            if (c.nbLimite > 0) r.valeurs[p] = ArrondiMoyenne(double(c.sommeLimite) / c.nbLimite, decimales);
            break;
        default:
            break;
        }
    }
    return r;
}

// The category digit of a race code, -1 when its first character is no digit 0 to 9.
int Categorie(const QString& codeAni) {
    const char16_t c = codeAni.isEmpty() ? u'\0' : codeAni.front().unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}
} // namespace

// One open couple is carried along: a change of breeder or race turns it into a result and opens
// the next, and the last is closed after the loop. With a race limit of 2 and cages of 90, 85 and
// 80 points, the total is 255, the limit sum 175 and its mean 87.5. A couple whose cages did not
// lie together would give two rows.
std::vector<ResultatCouple> CalculeCouples(const std::vector<CagePoints>& cages, const Limites& limites,
                                           const std::vector<int>& criteres, int decimales) {
    std::vector<ResultatCouple> v;
    v.reserve(cages.size()); // at most one couple per cage
    std::optional<Couple> c;
    for (const CagePoints& cage : cages) {
        if (cage.NbrPoint <= 0) continue;
        if (!c || c->ele != cage.CodeEle || c->ani != cage.CodeAni) {
            if (c) v.push_back(Resultat(*c, criteres, decimales));
            c = Couple{cage.CodeEle, cage.CodeAni};
        }
        const int d = Categorie(cage.CodeAni);
        // A race code without a category digit has its limits at 0: criteria 2 and 5 give 0, while
        // the totals and the PrtGpe sums still count.
        const int L = d < 0 ? 0 : limites.race[d], A = d < 0 ? 0 : limites.adulte[d],
                  J = d < 0 ? 0 : limites.jeune[d];
        if (++c->nb <= L) {
            c->sommeLimite += cage.NbrPoint;
            ++c->nbLimite;
        }
        // Young and adult cages are ranked apart, and only the counter of the cage's own kind
        // moves. With limits of 1 young and 2 adults, cages of 90 young, 88 adult, 85 young and 80
        // adult give 90 + 88 + 80 = 258.
        if (cage.Jeune ? ++c->nbJeune <= J : ++c->nbAdulte <= A) c->sommeJeune += cage.NbrPoint;
        if (cage.PrtGpe) {
            c->sommeChoix += cage.NbrPoint;
            ++c->nbChoix;
        }
        c->total += cage.NbrPoint;
    }
    if (c) v.push_back(Resultat(*c, criteres, decimales));
    return v;
}

std::map<int, int> CumulEleveurs(const std::vector<CagePoints>& cages, int maxi) {
    // (breeder, points negated): sorted, each breeder's cages come together, most points first.
    std::vector<std::pair<int, int>> v;
    v.reserve(cages.size());
    for (const CagePoints& c : cages)
        if (c.NbrPoint > 0) v.emplace_back(c.CodeEle, -c.NbrPoint);
    std::sort(v.begin(), v.end());
    std::map<int, int> m;
    for (size_t i = 0; i < v.size();) {
        const int ele = v[i].first;
        int somme = 0;
        // The loop runs on past the best `maxi` cages, adding nothing, so that i reaches the next
        // breeder. With maxi = 2, points 70, 90 and 85 sort as -90, -85, -70 and give 175.
        for (int n = 1; i < v.size() && v[i].first == ele; ++i, ++n)
            if (n <= maxi) somme -= v[i].second;
        m.emplace_hint(m.end(), ele, somme);
    }
    return m;
}

namespace {
// The cages with points, by breeder, race and decreasing points. The engine gives them in the
// order of its index on breeder and race; each couple's few cages are sorted here.
std::vector<CagePoints> LitCages(dao::Database& db) {
    std::vector<CagePoints> v;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT CodeEle, CodeAni, NbrPoint, Jeune, PrtGpe FROM InsDet WHERE NbrPoint > 0 "
                       "ORDER BY CodeEle, CodeAni"),
        dao::dbOpenSnapshot);
    v.reserve(static_cast<size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(0).toInt(), rs.Value(1).toString(), rs.Value(2).toInt(), rs.Value(3).toBool(),
                     rs.Value(4).toBool()});
    for (auto debut = v.begin(); debut != v.end();) {
        const auto fin = std::find_if(debut, v.end(), [&](const CagePoints& c) {
            return c.CodeEle != debut->CodeEle || c.CodeAni != debut->CodeAni;
        });
        // Cages of equal points may land in either order; no sum depends on it, since they add the
        // same whichever takes the last place within a limit.
        std::sort(debut, fin,
                  [](const CagePoints& a, const CagePoints& b) { return a.NbrPoint > b.NbrPoint; });
        debut = fin;
    }
    return v;
}

// The positions a couple's row writes, one bit each.
unsigned Champs(const ResultatCouple& r) {
    unsigned f = 0;
    for (unsigned i = 0; i < 5; ++i)
        if (r.valeurs[i]) f |= 1u << i;
    return f;
}

// Positions 0 and 2 set give champs = 5; with 2 rows the text is INSERT INTO GpeRes (CodeEle,
// CodeAni, Nbr1, Nbr3) VALUES (?, ?, ?, ?), (?, ?, ?, ?). `lignes` must be at least 1, as the
// first group of marks is written in any case.
QString TexteInsertion(unsigned champs, int lignes) {
    QString noms = QStringLiteral("CodeEle, CodeAni"), marques = QStringLiteral("(?, ?");
    for (int i = 0; i < 5; ++i)
        if (champs & (1u << i)) {
            noms += QStringLiteral(", Nbr") + QString::number(i + 1);
            marques += QStringLiteral(", ?");
        }
    marques += QLatin1Char(')');
    return QStringLiteral("INSERT INTO GpeRes (") + noms + QStringLiteral(") VALUES ") + marques +
           (QStringLiteral(", ") + marques).repeated(lignes - 1);
}

// The couples' rows in their order, by statements of up to 100 rows writing the same fields (at
// most 700 values bound, within the engine's bound of 999).
void EcritCouples(dao::Database& db, const std::vector<ResultatCouple>& couples,
                  const std::function<void(int, int)>& avance) {
    constexpr size_t ParInstruction = 100;
    const int total = static_cast<int>(couples.size());
    // Texts already built, by fields and row count: 250 couples with the same fields take
    // statements of 100, 100 and 50 rows but only two texts.
    std::map<std::pair<unsigned, size_t>, QString> textes;
    QVariantList valeurs;
    valeurs.reserve(static_cast<qsizetype>(7 * ParInstruction));
    for (size_t i = 0; i < couples.size();) {
        const unsigned champs = Champs(couples[i]);
        size_t j = i + 1;
        while (j < couples.size() && j - i < ParInstruction && Champs(couples[j]) == champs) ++j;
        QString& sql = textes[{champs, j - i}];
        if (sql.isEmpty()) sql = TexteInsertion(champs, static_cast<int>(j - i));
        valeurs.clear();
        for (size_t k = i; k < j; ++k) {
            const ResultatCouple& r = couples[k];
            valeurs << r.CodeEle << r.CodeAni;
            for (const auto& v : r.valeurs)
                if (v) valeurs << *v;
        }
        db.Execute(sql, valeurs, dao::dbFailOnError);
        // Progress is told couple by couple, but only once their statement has run.
        if (avance)
            for (; i < j; ++i) avance(static_cast<int>(i) + 1, total);
        i = j;
    }
}
// The breeders' totals, by statements of up to 300 breeders (900 values bound).
void EcritTotaux(dao::Database& db, const std::map<int, int>& totaux) {
    constexpr int ParInstruction = 300;
    const std::vector<std::pair<int, int>> v(totaux.begin(), totaux.end());
    std::map<int, QString> textes;
    for (size_t i = 0; i < v.size(); i += ParInstruction) {
        const int n = static_cast<int>(std::min(v.size() - i, size_t{ParInstruction}));
        QString& sql = textes[n];
        if (sql.isEmpty())
            sql = QStringLiteral("UPDATE InsEnt SET NbrPoint = CASE CodeEle") +
                  QStringLiteral(" WHEN ? THEN ?").repeated(n) + QStringLiteral(" END WHERE CodeEle IN (?") +
                  QStringLiteral(", ?").repeated(n - 1) + QLatin1Char(')');
        QVariantList valeurs;
        valeurs.reserve(3 * n);
        for (int k = 0; k < n; ++k) valeurs << v[i + k].first << v[i + k].second;
        for (int k = 0; k < n; ++k) valeurs << v[i + k].first;
        db.Execute(sql, valeurs, dao::dbFailOnError);
    }
}
} // namespace

IssueClassement LanceClassement(dao::Database& db, const ParametresClassement& p,
                                const std::function<void(int, int)>& avance) {
    dao::Transaction t(db, true);
    db.Execute(QStringLiteral("DELETE FROM GpeRes"), {}, dao::dbFailOnError);
    // One read serves both results: the couples in its order, the breeder totals sorted apart.
    const std::vector<CagePoints> cages = LitCages(db);
    // The commit is needed here too, or the emptying of GpeRes would not be kept.
    if (cages.empty()) {
        t.Commit();
        return IssueClassement::AucuneCage;
    }
    EcritCouples(db, CalculeCouples(cages, p.limites, p.criteres, p.decimales), avance);
    // EcritTotaux writes only breeders who have a cage with points; the others would keep the
    // total of an earlier run without this reset.
    db.Execute(QStringLiteral("UPDATE InsEnt SET NbrPoint = 0 WHERE NbrPoint > 0"), {}, dao::dbFailOnError);
    EcritTotaux(db, CumulEleveurs(cages, p.maxiEleveur));
    db.Execute(QStringLiteral("UPDATE Tables SET Nbr = 2 WHERE Pos = 'AV' AND Arg = 'GPE'"), {},
               dao::dbFailOnError);
    t.Commit();
    return IssueClassement::Fait;
}

} // namespace VolyraAwards

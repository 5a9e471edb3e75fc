/*
 * Builds the SQL of the letters query from the options, reads its rows into memory, and formats
 * them for the selection list and the address block. Requete_Lettres picks joins, filter and
 * order; LitLettres runs that text with its parameters and maps the columns by position. Both
 * forms of the query therefore have to return the same seven columns in the same order.
 */
#include "app/letters/lettres.h"

namespace VolyraLetters {

namespace {
bool groupage(Tri t) {
    return t == Tri::NomGroupage || t == Tri::CpGroupage;
}
} // namespace

Requete Requete_Lettres(const OptionsLettres& o) {
    Requete r;
    QString ordre;
    if (groupage(o.tri)) {
        // Eleveur is the group leader (left join: a registration without one stays), Eleveur_1
        // the breeder.
        r.sql = QStringLiteral(
            "SELECT InsEnt.CodeEle, InsEnt.Grp, InsEnt.CDV, Eleveur_1.Nom, Eleveur_1.CdP, Eleveur.Nom, "
            "Eleveur.CdP FROM (InsEnt LEFT JOIN Eleveur ON InsEnt.Grp = Eleveur.CodeEle) "
            "INNER JOIN Eleveur AS Eleveur_1 ON InsEnt.CodeEle = Eleveur_1.CodeEle");
        // The leader's key comes first, which keeps a group's rows together, and the breeder's key
        // then orders them inside the group.
        ordre = o.tri == Tri::NomGroupage
                    ? QStringLiteral("Eleveur.Nom, Eleveur_1.Nom")
                    : QStringLiteral("Eleveur.CdP, Eleveur.Nom, Eleveur_1.CdP, Eleveur_1.Nom");
    } else {
        // Here the plain Eleveur is the breeder, not the leader as in the grouped query. The two
        // NULLs hold positions 5 and 6, which LitLettres reads in either case.
        r.sql = QStringLiteral(
            "SELECT InsEnt.CodeEle, InsEnt.Grp, InsEnt.CDV, Eleveur.Nom, Eleveur.CdP, NULL, NULL "
            "FROM InsEnt INNER JOIN Eleveur ON InsEnt.CodeEle = Eleveur.CodeEle");
        ordre = o.tri == Tri::NomEleveur ? QStringLiteral("Eleveur.Nom")
                                         : QStringLiteral("Eleveur.CdP, Eleveur.Nom");
    }
    // Only return letters are filtered on the "already printed" mark.
    if (o.typeLettre == 2 && o.nonImprimees) {
        r.sql += QStringLiteral(" WHERE InsEnt.Retour = ?");
        r.parametres.append(0);
    }
    // Prepending makes ModeRet the main key: NomEleveur becomes "InsEnt.ModeRet, Eleveur.Nom", so
    // names are sorted within one return mode.
    if (o.modeRetourPremier) ordre.prepend(QStringLiteral("InsEnt.ModeRet, "));
    r.sql += QStringLiteral(" ORDER BY ") + ordre;
    return r;
}

std::vector<LigneLettre> LitLettres(dao::Database& db, const OptionsLettres& o) {
    const Requete r = Requete_Lettres(o);
    std::vector<LigneLettre> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(r.sql, dao::dbOpenSnapshot, r.parametres);
    // Fields other than CodeEle stay QVariant so that Null survives; LigneSelection relies on it
    // to leave out the " / " of a row without a leader.
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        out.push_back({rs.Value(0).toInt(), rs.Value(1), rs.Value(2), rs.Value(3), rs.Value(4), rs.Value(5),
                       rs.Value(6)});
    return out;
}

QString LigneSelection(const LigneLettre& l, Tri tri) {
    // A Null postcode gives nothing, so the line then begins with the blank.
    QString ligne = tri == Tri::CpEleveur || tri == Tri::CpGroupage
                        ? l.cdp.toString() + QLatin1Char(' ') + l.nom.toString()
                        : l.nom.toString();
    if (groupage(tri) && !l.nomGroupe.isNull()) ligne += QStringLiteral(" / ") + l.nomGroupe.toString();
    return ligne;
}

QString BlocAdresse(const QVariant& pol, const QVariant& nom, const QVariant& adr1, const QVariant& adr2,
                    const QVariant& cdp, const QVariant& ville, const QVariant& pays) {
    // Null or empty parts still keep their blank or line break, so the block has the same layout
    // for every breeder.
    const QString crlf = QStringLiteral("\r\n");
    return pol.toString() + QLatin1Char(' ') + nom.toString() + crlf + adr1.toString() + crlf +
           adr2.toString() + crlf + cdp.toString() + QLatin1Char(' ') + ville.toString() + crlf +
           pays.toString();
}

} // namespace VolyraLetters

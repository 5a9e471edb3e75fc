/*
 * Builds recipient lists for breeders and judges, loads and saves the mail settings, and queues
 * one mail per valid recipient. A ParametresMail from LitParametresMail holds each text twice, as
 * stored and as shown; EcritParametresMail needs both, together with the new texts, to tell what
 * changed. The wait is read here but not among the values saved.
 */
#include "app/breeders/mailmasse.h"

#include "core/app/ecarts.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "core/common/postrunner.h"

#include <algorithm>

namespace VolyraBreeders {

namespace {
// The prefix keeps the settings of each kind of mail apart: "MAIL" with "_DESTI" gives
// "MAIL_DESTI", "JMAI" gives "JMAI_DESTI".
QString cle(const QString& racine, const char* suffixe) {
    return racine + QLatin1String(suffixe);
}
} // namespace

Destinataires DestinatairesEleveurs(dao::Database& db, const Selection& s, int tri) {
    Destinataires out;
    // With the club sort, a club without breeders comes as a row with a null name and is left out.
    // Addresses are not checked here; AjouteMails does that.
    for (const LigneEleveur& l : LitSelection(db, s, tri, OrdreTri(tri)))
        if (!l.Nom.isNull()) out.push_back({l.Nom, l.Mail});
    return out;
}

Destinataires DestinatairesJuges(dao::Database& db) {
    Destinataires out;
    // The comparison drops Null and empty addresses in the query itself.
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Nom, Mail FROM Juge WHERE Mail > ' ';"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back({rs.Value(0).toString(), rs.Value(1).toString()});
    return out;
}

QStringList AdressesMailto(const std::vector<LigneEleveur>& lignes) {
    QStringList out;
    for (const LigneEleveur& l : lignes)
        if (l.Mail.size() > 5) out << l.Mail;
    return out;
}

ParametresMail LitParametresMail(const QString& racine) {
    const QString pm = QStringLiteral("PM");
    ParametresMail p;
    p.StockeExpediteur = ModVOLYRA::LitValeursTables(pm, cle(racine, "_DESTI"));
    p.StockeSujet = ModVOLYRA::LitValeursTables(pm, cle(racine, "_ELESU"));
    p.StockeTexte = ModVOLYRA::LitValeursTables(pm, cle(racine, "_ELETX"));
    p.Expediteur =
        ModVOLYRA::LitTables(pm, cle(racine, "_DESTI"), 0, QStringLiteral("Votre.adresse@a.renseigner"))
            .toString();
    p.Sujet =
        ModVOLYRA::LitTables(pm, cle(racine, "_ELESU"), 0, QStringLiteral("Documents joints")).toString();
    p.Texte = ModVOLYRA::LitTables(pm, cle(racine, "_ELETX"), 0,
                                   QStringLiteral("Bonjour\r\nVeuillez trouvez ci-joint le document"))
                  .toString();
    // This key does not use the prefix, so breeders and judges share one wait.
    p.Attente = AttenteProposee(ModVOLYRA::LitTables(pm, QStringLiteral("MAIL_TEMPO"), 1, 30));
    return p;
}

QString EcritParametresMail(const QString& racine, const ParametresMail& lu, const ParametresMail& p) {
    const QString pm = QStringLiteral("PM");
    const ModVOLYRA::TexteCharge expediteur{lu.StockeExpediteur, lu.Expediteur},
        sujet{lu.StockeSujet, lu.Sujet}, texte{lu.StockeTexte, lu.Texte};
    return ModVOLYRA::AvisEcarts(ModVOLYRA::EcritTextesDepuis(
        QStringLiteral("Mail"),
        {{expediteur, pm, cle(racine, "_DESTI"), QStringLiteral("Expéditeur"), p.Expediteur, true},
         {sujet, pm, cle(racine, "_ELESU"), QStringLiteral("Sujet"), p.Sujet, true},
         {texte, pm, cle(racine, "_ELETX"), QStringLiteral("Texte"), p.Texte, true}}));
}

int AttenteProposee(const QVariant& stocke) {
    const int s = static_cast<int>(stocke.toDouble());
    // Integer division rounds to the nearest multiple of 30, a half upwards: 44 gives 59 / 30 = 1,
    // so 30, and 45 gives 60 / 30 = 2, so 60. The clamp then lifts 0, which Null or a text that is
    // no number also gives, to 30 and brings 200, rounded to 210, down to 180.
    return std::clamp((s + 15) / 30 * 30, 30, 180);
}

int AjouteMails(const Destinataires& liste, const ParametresMail& p, const QString& pieceJointe) {
    int n = 0;
    for (const Destinataire& d : liste) {
        if (!d.Valide()) continue;
        ModGestionErr::EcritLog(QStringLiteral("Mail à ") + d.Nom + QStringLiteral(" - ") + d.Mail);
        // Only mails that AjouteMail accepts are counted, so the result can be lower than the
        // number of valid recipients; a refused one does not stop the rest.
        if (ModPostRunner2::AjouteMail(p.Expediteur, d.Mail + QLatin1Char('\t') + d.Nom, p.Sujet, p.Texte,
                                       p.Attente, pieceJointe, QString(), false, false, false))
            ++n;
    }
    return n;
}

} // namespace VolyraBreeders

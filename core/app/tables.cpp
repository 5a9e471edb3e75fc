/*
 * Reads and writes settings rows through the shared recordset RsTables, whose position moves with
 * each seek, so a row is sought again before its values are used. A save over a loaded row
 * compares three things: the values as loaded, the window's own form of them, and what it writes
 * now. Changed values go through dao::WriteBack, and those another station changed come back as
 * conflicts, which LignesEcarts turns into lines for the user. ReglagesCharges holds the first two
 * for each row between load and save, so Retient comes before Ecrit.
 */
#include "core/app/tables.h"

#include "core/app/ecarts.h"
#include "core/app/etat.h"

#include <QPlainTextEdit>

namespace ModVOLYRA {

namespace {
// The one text form of a key: 5 and "5" reach the same row here and the same entry in charges_.
QString argText(const QVariant& arg) {
    return arg.toString();
}
} // namespace

bool ChercheTables(const QString& pos, const QVariant& arg) {
    RsTables.Seek(QStringLiteral("="), pos, argText(arg));
    return !RsTables.NoMatch();
}

QVariant LitTables(const QString& pos, const QVariant& arg, int kind, const QVariant& defaut) {
    if (!ChercheTables(pos, arg)) return defaut;
    const char* column = kind == 0 ? "Txt" : kind == 1 ? "Nbr" : "On";
    return RsTables.Value(QString::fromLatin1(column));
}

void EcritTables(const QString& pos, const QVariant& arg, const QString& txt, double nbr, bool on) {
    // The seek and the write as one immediate transaction: a row that another station adds
    // meanwhile is then found and overwritten, never added a second time (3022).
    dao::Transaction t(Db, true);
    if (ChercheTables(pos, arg)) {
        RsTables.Edit();
    } else {
        RsTables.AddNew();
        // The key is set on a new row alone; an existing row keeps its own spelling of it.
        RsTables.SetValue(QStringLiteral("Pos"), pos);
        RsTables.SetValue(QStringLiteral("Arg"), argText(arg));
    }
    RsTables.SetValue(QStringLiteral("Txt"), txt);
    RsTables.SetValue(QStringLiteral("Nbr"), nbr);
    RsTables.SetValue(QStringLiteral("On"), on);
    RsTables.Update();
    t.Commit();
}

ValeursTables LitValeursTables(const QString& pos, const QVariant& arg) {
    if (!ChercheTables(pos, arg)) return {};
    return {RsTables.Value(QStringLiteral("Txt")), RsTables.Value(QStringLiteral("Nbr")),
            RsTables.Value(QStringLiteral("On"))};
}

std::vector<dao::FieldConflict> EcritTablesDepuis(const ValeursTables& chargee, const QString& pos,
                                                  const QVariant& arg, const QString& txt, double nbr,
                                                  bool on, const ValeursTables* montree, bool* ecrit) {
    dao::Transaction t(Db, true);
    if (!ChercheTables(pos, arg)) {
        // EcritTables opens its own transaction inside this one, so dao::Transaction must accept
        // being nested.
        EcritTables(pos, arg, txt, nbr, on);
        t.Commit();
        if (ecrit) *ecrit = true;
        return {};
    }
    // The key as stored: the seek ignores case, the statement does not ("DEBUT" found for "Debut").
    const dao::RowKey cle{{QStringLiteral("Pos"), RsTables.Value(QStringLiteral("Pos"))},
                          {QStringLiteral("Arg"), RsTables.Value(QStringLiteral("Arg"))}};
    // Picks one column of montree; without montree it gives none, and the new value is compared
    // with the loaded one.
    const auto forme = [&](QVariant ValeursTables::*v) {
        return montree ? std::optional<QVariant>(montree->*v) : std::nullopt;
    };
    // The column names given here come back in the conflicts: Ecrit removes "Nbr" by that name,
    // and the captions are listed under the same names.
    const dao::WriteBackResult w =
        dao::WriteBack(Db, QStringLiteral("Tables"), cle,
                       {{QStringLiteral("Txt"), chargee.Txt, txt, forme(&ValeursTables::Txt)},
                        {QStringLiteral("Nbr"), chargee.Nbr, nbr, forme(&ValeursTables::Nbr)},
                        {QStringLiteral("ON"), chargee.On, on, forme(&ValeursTables::On)}});
    t.Commit();
    if (ecrit) *ecrit = !w.written.isEmpty();
    return w.conflicts;
}

TexteCharge MontreTexte(QPlainTextEdit* boite, const QString& pos, const QVariant& arg) {
    TexteCharge c{LitValeursTables(pos, arg), {}};
    boite->setPlainText(c.Stocke.Txt.toString());
    // Read back from the box because it changes line ends: a stored CR LF comes back as LF, and
    // comparing with the stored text would show a change nobody typed.
    c.Boite = boite->toPlainText();
    return c;
}

std::vector<dao::FieldConflict> EcritTexteDepuis(const TexteCharge& charge, const QString& pos,
                                                 const QVariant& arg, const QString& texte, double nbr,
                                                 bool on) {
    const QVariant& stocke = charge.Stocke.Txt;
    // The same nbr and on stand here and in the values written, so they count as unchanged and an
    // existing row keeps its own.
    const ValeursTables montree{dao::InLineEndsOf(charge.Boite, stocke), nbr, on};
    return EcritTablesDepuis(charge.Stocke, pos, arg, dao::InLineEndsOf(texte, stocke), nbr, on, &montree);
}

QStringList EcritTextesDepuis(const QString& ou, const std::vector<TexteSaisi>& textes) {
    QStringList ecarts;
    // Each item holds a reference to its TexteCharge, which must live until this call ends.
    for (const TexteSaisi& t : textes)
        ecarts << LignesEcarts(ou, EcritTexteDepuis(t.Charge, t.Pos, t.Arg, t.Texte, 0, t.On),
                               {{QStringLiteral("Txt"), t.Libelle}});
    return ecarts;
}

void ReglagesCharges::Retient(const std::vector<ReglageTables>& lignes) {
    // A row retained before is replaced; one absent from `lignes` keeps its earlier entry.
    for (const ReglageTables& l : lignes)
        charges_[{l.Pos, argText(l.Arg)}] = {LitValeursTables(l.Pos, l.Arg), {l.Txt, l.Nbr, l.On}};
}

QStringList ReglagesCharges::Ecrit(const QString& ou, const std::vector<ReglageTables>& lignes,
                                   QStringList* ecrits) {
    QStringList ecarts;
    for (const ReglageTables& l : lignes) {
        // A row never retained is read now and has no window's form, so whatever differs from the
        // stored values is written.
        const auto it = charges_.find({l.Pos, argText(l.Arg)});
        bool ecrit = false;
        std::vector<dao::FieldConflict> c =
            it == charges_.end() ? EcritTablesDepuis(LitValeursTables(l.Pos, l.Arg), l.Pos, l.Arg, l.Txt,
                                                     l.Nbr, l.On, nullptr, &ecrit)
                                 : EcritTablesDepuis(it->second.first, l.Pos, l.Arg, l.Txt, l.Nbr, l.On,
                                                     &it->second.second, &ecrit);
        // The user did not type this number, so a conflict on it is not reported to him.
        if (!l.NbrSaisi)
            std::erase_if(c, [](const dao::FieldConflict& f) { return f.name == QLatin1String("Nbr"); });
        if (ecrit && ecrits) *ecrits << ou + QStringLiteral(", ") + l.Libelle;
        const auto libelle = [&l](const QString& propre) { return propre.isEmpty() ? l.Libelle : propre; };
        ecarts << LignesEcarts(ou, c,
                               {{QStringLiteral("Txt"), libelle(l.LibelleTxt)},
                                {QStringLiteral("Nbr"), l.Libelle},
                                {QStringLiteral("ON"), libelle(l.LibelleOn)}});
    }
    // Done after the whole loop, so that the next save starts from what this one left; otherwise
    // the values just written would look like another station's changes.
    Retient(lignes);
    return ecarts;
}

} // namespace ModVOLYRA

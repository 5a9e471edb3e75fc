/*
 * Keeps in memory the last value this process wrote to each noted field and row, stamped from one
 * counter. A reader takes MomentIci along with the value it shows; AUnAutrePoste later gets that
 * stamp with the value now stored and compares both with the note. Nothing removes a note while
 * the process runs.
 */
#include "core/app/ecritsici.h"

#include "platform/dao/writeback.h"

#include <QHash>

namespace ModVOLYRA {

namespace {

struct Ecrit {
    QVariant valeur;
    quint64 moment = 0;
};

quint64 gMoment = 0;

// By show and field, then by row: one value per row this program wrote, so bounded by the
// show's rows.
using Rangees = QHash<QString, Ecrit>;
QHash<QString, Rangees>& ecrits() {
    static QHash<QString, Rangees> h;
    return h;
}

QString champDe(const dao::Database& db, const QString& champ) {
    return db.Name() + QLatin1Char('\n') + champ;
}

} // namespace

quint64 MomentIci() {
    return gMoment;
}

void NoteEcritIci(const dao::Database& db, const QString& champ, const QVariant& cle,
                  const QVariant& valeur) {
    ecrits()[champDe(db, champ)].insert(cle.toString(), {valeur, ++gMoment});
}

void NoteEcritIci(const dao::Database& db, const QString& champ, const std::vector<QVariant>& cles,
                  const QVariant& valeur) {
    if (cles.empty()) return;
    Rangees& r = ecrits()[champDe(db, champ)];
    r.reserve(r.size() + static_cast<qsizetype>(cles.size()));
    const Ecrit e{valeur, ++gMoment};
    for (const QVariant& cle : cles) r.insert(cle.toString(), e);
}

QString AUnAutrePoste(const dao::Database& db, const QString& champ, const QVariant& cle,
                      const QVariant& stocke, quint64 affiche) {
    const auto c = ecrits().constFind(champDe(db, champ));
    if (c != ecrits().cend()) {
        const auto it = c->constFind(cle.toString());
        // Noted at moment 5, a value shown at 4 counts as changed here; one shown at 5 already
        // followed that write, so the note does not explain a later change.
        if (it != c->cend() && it->moment > affiche && dao::SameValue(it->valeur, stocke)) return {};
    }
    return QStringLiteral(" à un autre poste");
}

} // namespace ModVOLYRA

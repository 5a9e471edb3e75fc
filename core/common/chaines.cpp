/*
 * Finds a text by number in a sorted constant table; the global BaseLangue shifts item numbers to
 * the chosen language.
 */
#include "core/common/chaines.h"

#include "core/common/gestionerr.h"

#include <algorithm>
#include <iterator>

int BaseLangue = 0;

namespace ModChaines {

namespace {

struct Entree {
    int id;
    const char* texte; // UTF-8
};

// Sorted by id, so that a lookup is a binary search.
constexpr Entree Table[] = {
#include "core/common/chaines.inc"
};

const Entree* cherche(int id) {
    const auto* fin = std::end(Table);
    // Gives the first id not below the one sought, which may be a later number or the end: hence
    // both tests below.
    const auto* e =
        std::lower_bound(std::begin(Table), fin, id, [](const Entree& a, int v) { return a.id < v; });
    return e != fin && e->id == id ? e : nullptr;
}

} // namespace

bool ExisteChaine(int id) {
    return cherche(id) != nullptr;
}

QString LoadResString(int id) {
    if (const Entree* e = cherche(id)) return QString::fromUtf8(e->texte);
    throw ModGestionErr::Erreur(326, QStringLiteral("Ressource %1 introuvable").arg(id));
}

QString Chaine(int item) {
    // With BaseLangue at 3000, item 12 reads text 3012.
    return LoadResString(BaseLangue + item);
}

int LangueDeTexte(const QString& texte) {
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    return ok && n >= Francais && n <= Espagnol ? n : Francais;
}

} // namespace ModChaines

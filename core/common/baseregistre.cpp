/*
 * Reads, writes and deletes registry values for the programs, and turns trouble with the current
 * user's settings file into a message. The functions that take a root and a key first let
 * signaleSiEndommage look at the state of the file, then work through a local Key. After a write
 * or a deletion, signaleSiRefuse asks the registry whether the file refused it. The functions that
 * work on a handle, and CreeCleRegistre, tell the user nothing and hand their result back to the
 * caller.
 */
#include "core/common/baseregistre.h"

#include "core/common/avisreglages.h"

#include <cmath>
#include <limits>

namespace BaseDeRegistre {

using namespace registry;

// A text without NUL comes back whole; "ab", NUL, "cd" gives "ab", and a leading NUL gives the
// empty text.
QString CoupeAuNul(const QString& text) {
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

namespace {

// Only the plain blank is removed, where QString::trimmed would take tabs and line breaks too. The
// end never moves below b, so a text made of blanks gives the empty text.
QString trimBlanks(QString s) {
    int b = 0;
    while (b < s.size() && s[b] == QLatin1Char(' ')) ++b;
    int e = s.size();
    while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
    return s.mid(b, e - b);
}

// Opens the key, creating it when it does not exist; false when neither works.
bool ouvreOuCree(uint32_t root, const QString& key, Key& k) {
    const long status = RegOpenKeyEx(root, key, k);
    if (status == ERROR_SUCCESS) return true;
    // Creation is tried only for a key reported as missing; any other failure to open ends here.
    if (status != ERROR_FILE_NOT_FOUND) return false;
    return CreeCleRegistre(root, key, k);
}

// The user learns once per run that the settings cannot be kept, and why: a damaged file (read
// as empty, kept as it is, never replaced), one beyond the registry's bounds, a folder under its
// name, a refused write. Otherwise the programs would go on as if a first start had never set them
// up, their writes lost.
void dit(const QString& texte, bool illisible) {
    ModAvisReglages::Dit(registry::UserFile(), texte, illisible);
}

// Both check functions take true as "nothing more to say" and return at once.
bool signale() {
    return ModAvisReglages::Dit(registry::UserFile());
}

void signaleRefus(const QString& raison, bool illisible) {
    // File name and reason go through one arg call: a "%2" inside the file name stays as it is,
    // where chained calls would replace it.
    dit(QStringLiteral("Les réglages du programme ne peuvent pas être enregistrés dans le fichier %1 : %2.\n"
                       "Ceux qui seront changés pendant cette session ne seront pas conservés.")
            .arg(registry::UserFile(), raison),
        illisible);
}

// A write the bound refused: the others, within it, are kept.
void signaleBorne(registry::Bound borne) {
    using registry::Bound;
    // Values, Keys and Depth each have their own ending; any other bound gets the last text, about
    // changes that would make the file pass it.
    const QString suite =
        borne == Bound::Values
            ? QStringLiteral("Les réglages qui y sont déjà restent lus et leurs changements sont conservés ; "
                             "seul un réglage nouveau ne peut y être ajouté.")
        : borne == Bound::Keys
            ? QStringLiteral("Les réglages qui y sont déjà restent lus et leurs changements sont conservés ; "
                             "seuls les réglages d'une clé nouvelle ne peuvent y être ajoutés.")
        : borne == Bound::Depth
            ? QStringLiteral("Les autres réglages restent lus et leurs changements sont conservés.")
            : QStringLiteral("Les réglages qui y sont déjà restent lus et leurs changements sont conservés "
                             "tant qu'ils ne le font pas passer cette borne.");
    // The arguments fill the first sentence only; suite is appended afterwards, already complete.
    dit(QStringLiteral("Un réglage du programme ne peut pas être enregistré dans le fichier %1 : %2.\n")
                .arg(registry::UserFile(), registry::BoundText(borne, true)) +
            suite,
        false);
}

// Before a read or a write: what a read of the file finds.
void signaleSiEndommage(uint32_t root) {
    // The messages speak of the user's file, so other roots are left out.
    if (root != HKEY_CURRENT_USER || signale()) return;
    if (registry::UserFileDamaged()) {
        // From the most precise cause to the least: a bound, then a reason for not reading, then
        // the general text. Each return keeps a second message from following the first.
        if (const registry::Bound borne = registry::UserFileBeyond(); borne != registry::Bound::None) {
            dit(QStringLiteral("Le fichier des réglages %1 va au-delà de ce que le registre lit : %2.\n"
                               "Les réglages du programme ne peuvent être ni lus ni enregistrés tant qu'il "
                               "ne revient pas en deçà de cette borne ; il est conservé tel quel.")
                    .arg(registry::UserFile(), registry::BoundText(borne, false)),
                true);
            return;
        }
        if (const QString raison = registry::UserFileUnreadable(); !raison.isEmpty()) {
            dit(QStringLiteral("Le fichier des réglages %1 n'est pas lu : %2.\n"
                               "Les réglages du programme ne peuvent être ni lus ni enregistrés tant que ce "
                               "compte ne peut le lire ; il est conservé tel quel.")
                    .arg(registry::UserFile(), raison),
                true);
            return;
        }
        dit(QStringLiteral("Le fichier des réglages %1 est endommagé ou illisible.\n"
                           "Les réglages du programme ne peuvent être ni lus ni enregistrés tant qu'il "
                           "n'est pas réparé ou remplacé ; il est conservé tel quel.")
                .arg(registry::UserFile()),
            true);
        return;
    }
    // Reached only when the file is not damaged. Even a plain read thus warns that later writes
    // will not be kept.
    if (const QString raison = registry::UserFileUnwritable(); !raison.isEmpty()) signaleRefus(raison, true);
}

// After a write: what refused it, when the file did.
void signaleSiRefuse(uint32_t root) {
    if (root != HKEY_CURRENT_USER || signale()) return;
    const QString raison = registry::LastWriteRefusal();
    // The file's own refusal decides, not the status of the call: a write that failed with no
    // reason recorded here brings no message.
    if (raison.isEmpty()) return;
    if (const registry::Bound borne = registry::LastWriteBeyond(); borne != registry::Bound::None)
        signaleBorne(borne);
    else
        signaleRefus(raison, false);
}

} // namespace

// The result of opening the key is not tested: the status of the query alone chooses between the
// value and the default. An existing value of a type not handled here gives the empty text, so a
// caller can tell it from a missing one when its default is not empty.
QString LitRegistre(uint32_t root, const QString& key, const QString& valueName, const QString& defaut) {
    signaleSiEndommage(root);
    Key k;
    Value v;
    RegOpenKeyEx(root, key, k);
    const long status = RegQueryValueEx(k, valueName, v);
    RegCloseKey(k);
    if (status != ERROR_SUCCESS) return defaut;
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return CoupeAuNul(v.text);
    case REG_DWORD:
        // The stored bits are read as signed: 0xFFFFFFFF gives "-1", the reverse of the cast in
        // EcritValeurLong.
        return QString::number(static_cast<int32_t>(v.dword));
    case REG_BINARY:
        // Latin-1 turns each byte into exactly one character, so the bytes 0x20 0x41 0x20 give "A"
        // after trimming. The text is not cut at a NUL here.
        return trimBlanks(QString::fromLatin1(v.bytes));
    default:
        return QString();
    }
}

bool CreeCleRegistre(uint32_t root, const QString& key, Key& handle) {
    return RegCreateKeyEx(root, key, handle) == ERROR_SUCCESS;
}

long EcritValeurTexte(const Key& handle, const QString& valueName, const QString& text) {
    return RegSetValueEx(handle, valueName, Value::Sz(text));
}

// The number is stored by its bit pattern: -1 becomes 0xFFFFFFFF, which LitRegistre reads back as
// "-1".
long EcritValeurLong(const Key& handle, const QString& valueName, int32_t number) {
    return RegSetValueEx(handle, valueName, Value::Dword(static_cast<uint32_t>(number)));
}

void EcritRegistreTexte(uint32_t root, const QString& key, const QString& valueName, const QString& text) {
    signaleSiEndommage(root);
    Key k;
    if (ouvreOuCree(root, key, k)) EcritValeurTexte(k, valueName, text);
    // Runs even when the key could not be opened or created, so that a creation the file refused
    // is told as well.
    signaleSiRefuse(root);
    RegCloseKey(k);
}

void EcritRegistreLong(uint32_t root, const QString& key, const QString& valueName, double number) {
    // Halves go to the even neighbour; a number outside 32 bits is not written.
    const double r = std::nearbyint(number);
    // Tested after rounding and before the cast, whose result would be undefined outside the
    // range: 2147483647.5 rounds to 2147483648 and is dropped. Written as a negation so that NaN,
    // for which both comparisons are false, is dropped too.
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return;
    signaleSiEndommage(root);
    Key k;
    if (ouvreOuCree(root, key, k)) EcritValeurLong(k, valueName, static_cast<int32_t>(r));
    signaleSiRefuse(root);
    RegCloseKey(k);
}

bool SupprimeValeur(uint32_t root, const QString& key, const QString& valueName) {
    signaleSiEndommage(root);
    Key k;
    // A missing key is not created just to delete from it; the answer is then false, with no check
    // for a refusal.
    if (RegOpenKeyEx(root, key, k) != ERROR_SUCCESS) return false;
    const bool ok = RegDeleteValue(k, valueName) == ERROR_SUCCESS;
    signaleSiRefuse(root);
    RegCloseKey(k);
    return ok;
}

} // namespace BaseDeRegistre

#include "core/common/baseregistre.h"

#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace BaseDeRegistre {

using namespace registry;

QString CoupeAuNul(const QString& text) {
    const int nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

namespace {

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
    if (status != ERROR_FILE_NOT_FOUND) return false;
    return CreeCleRegistre(root, key, k);
}

// A damaged settings file reads as empty and refuses every write (it is kept as it is, never
// replaced): the user is told once per run, naming the file, instead of a silent first start.
void signaleSiEndommage(uint32_t root) {
    static bool signale = false;
    if (signale || root != HKEY_CURRENT_USER || !registry::UserFileDamaged()) return;
    signale = true;
    ui::dialogs().MsgBox(
        QStringLiteral("Le fichier des réglages %1 est endommagé ou illisible.\n"
                       "Les réglages du programme ne peuvent être ni lus ni enregistrés tant qu'il "
                       "n'est pas réparé ou remplacé ; il est conservé tel quel.")
            .arg(registry::UserFile()),
        ui::vbOKOnly + ui::vbCritical, QCoreApplication::applicationName());
}

} // namespace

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
        return QString::number(static_cast<int32_t>(v.dword));
    case REG_BINARY:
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

long EcritValeurLong(const Key& handle, const QString& valueName, int32_t number) {
    return RegSetValueEx(handle, valueName, Value::Dword(static_cast<uint32_t>(number)));
}

void EcritRegistreTexte(uint32_t root, const QString& key, const QString& valueName, const QString& text) {
    signaleSiEndommage(root);
    Key k;
    if (!ouvreOuCree(root, key, k)) return;
    EcritValeurTexte(k, valueName, text);
    RegCloseKey(k);
}

void EcritRegistreLong(uint32_t root, const QString& key, const QString& valueName, double number) {
    // Halves go to the even neighbour; a number outside 32 bits is not written.
    const double r = std::nearbyint(number);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return;
    signaleSiEndommage(root);
    Key k;
    if (!ouvreOuCree(root, key, k)) return;
    EcritValeurLong(k, valueName, static_cast<int32_t>(r));
    RegCloseKey(k);
}

bool SupprimeValeur(uint32_t root, const QString& key, const QString& valueName) {
    signaleSiEndommage(root);
    Key k;
    if (RegOpenKeyEx(root, key, k) != ERROR_SUCCESS) return false;
    const bool ok = RegDeleteValue(k, valueName) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

} // namespace BaseDeRegistre

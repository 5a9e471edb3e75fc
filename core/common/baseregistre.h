#pragma once
// Registry access for every program: reading any value as text with a default, writing text and
// number values, creating the key when it is missing. Callers never see an error; the user is told
// once per run, through the settings' box (ModAvisReglages), that the settings cannot be kept, and
// why (a damaged settings file, one beyond a bound of the registry, a folder under its name, a
// refused write).
#include <QString>
#include <cstdint>

#include "platform/registry/registry.h"

using registry::HKEY_CURRENT_USER;
using registry::HKEY_LOCAL_MACHINE;

namespace BaseDeRegistre {

// Text values up to their first NUL; DWORD as signed decimal text; binary values one character
// per byte, blanks trimmed; other types the empty text; the default when key or value is missing.
QString LitRegistre(uint32_t root, const QString& key, const QString& valueName, const QString& defaut);
void EcritRegistreTexte(uint32_t root, const QString& key, const QString& valueName, const QString& text);
// Rounded to the nearest 32-bit integer, halves to even.
void EcritRegistreLong(uint32_t root, const QString& key, const QString& valueName, double number);
bool CreeCleRegistre(uint32_t root, const QString& key, registry::Key& handle);
long EcritValeurTexte(const registry::Key& handle, const QString& valueName, const QString& text);
long EcritValeurLong(const registry::Key& handle, const QString& valueName, int32_t number);
// True when the value was deleted.
bool SupprimeValeur(uint32_t root, const QString& key, const QString& valueName);
QString CoupeAuNul(const QString& text);

} // namespace BaseDeRegistre

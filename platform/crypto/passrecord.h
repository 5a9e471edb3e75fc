#pragma once
// The password record that both password libraries store: 37 characters holding the day it
// was built ("ddmmyyyy"), the password's length in three digits, the password, then the end of
// a fixed 26-character filler. The stored text is "Y" followed by the record enciphered by the
// filter class under a pass phrase, or, when the filter gives the record back unchanged,
// "X" followed by the record scrambled by a position shift.
#include "platform/crypto/cryptofilterbox.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace RecordMP {

inline constexpr int LongueurMax = 26;
inline constexpr int LongueurRecord = 37;

// The record of a password for a day; a password over 26 characters raises RunError 5.
QString Construit(const QString& motPasse, const QDate& jour);

// The filter's OutBuffer after Encrypt (or Decrypt) under the phrase when Status is then 1,
// else an empty text.
QString Crypte(clsCryptoFilterBox& filtre, const QString& phrase, const QString& texte);
QString Decrypte(clsCryptoFilterBox& filtre, const QString& phrase, const QString& texte);

// Adds to each character's code its 1-based position; RunError 5 when a code would pass 255.
QString Brouille(const QString& texte);
// Subtracts it again; RunError 5 when a code would fall below 0.
QString Debrouille(const QString& texte);

// The value × 10^decimals without decimals, padded on the left with "0" to the width, or
// its last `largeur` characters when longer.
QString FormatNumero(double valeur, int largeur, int decimales);

// The text to store for a record. `phase`, when given, follows the steps for a log.
QString Encode(clsCryptoFilterBox& filtre, const QString& phrase, const QString& record,
               QString* phase = nullptr);
// The record inside a stored value: unscrambled after "X", deciphered after "Y", else the value itself.
QString Decode(clsCryptoFilterBox& filtre, const QString& phrase, const QString& valeur);

// The password a record holds, blanks around it removed; none when its length field is not a
// number, when what follows the password is not the filler, or, with `jour`, when the record
// was built on another day.
std::optional<QString> MotPasse(const QString& record, const std::optional<QDate>& jour = std::nullopt);

// True when the record's password, at the length its field claims, ends with the filler's own
// character at that place: the record of a shorter password whose length field was changed
// upwards (006 read as 016) reads exactly like that, so a strict reader takes it for no record.
// A password of that shape is one the record cannot tell from a shorter one.
bool DebordeSurRemplissage(const QString& record);

// A stored value read whole: a binary value byte for byte (a cipher byte that is a blank or a
// NUL stays), a text value up to its first NUL, a number as its decimal text; empty when missing.
QString LitValeur(uint32_t root, const QString& key, const QString& name);
// Stores the text as a binary value, one byte per character, creating the key when missing.
// The system status code: 0 when written.
long EcritValeur(uint32_t root, const QString& key, const QString& name, const QString& texte);
// The French text of a status code of the registry.
QString TexteStatut(long code);

} // namespace RecordMP

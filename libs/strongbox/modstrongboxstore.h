#pragma once
// The routines behind clsStrongboxStore. Their state is the key text and the filter of the
// current call, one copy per thread.
#include "platform/crypto/cryptofilterbox.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ModStrongboxStore {

extern thread_local QString ClefEnCours;
extern thread_local std::unique_ptr<clsCryptoFilterBox> Filtre;

// A new filter for a call; its run-time failures go to the log.
void NouveauFiltre();
// Builds, enciphers and stores the record; every failure ends in a log line. True when stored.
bool SaveMot(const QString& motPasse, uint32_t root, const QString& key, const QString& name);
// Reads and decodes the stored value (raises on a damaged one).
QString LitMotPasse(uint32_t root, const QString& key, const QString& name);

// One line of the log: name + " Erreur : " + number + " " + description + " " + detail.
void EcritLogErreur(long number, const QString& description, const QString& name, const QString& detail);

} // namespace ModStrongboxStore

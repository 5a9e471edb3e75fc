#pragma once
// The Windows registry as the programs use it: keys under HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE holding typed values.
//
// HKCU lives in one file per user, $XDG_CONFIG_HOME/Volyra/hkcu.reg (mode 0600), rewritten
// whole through a temporary file and a rename, under a file lock, so two programs never lose
// each other's writes and a reader never sees half a file. HKLM is read-only: its values are
// the facts of this machine (documents folders, program folder, computer name…); writing
// there is refused as for a user without administrator rights.
//
// Key paths use "\" and, as on Windows, compare without regard to case, as do value names.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace registry {

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

enum ValueType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// System status codes, as the Win32 calls return them.
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_BADDB = 1009; // the user's registry file cannot be read: nothing is written over it
constexpr long ERROR_CANTWRITE = 1013;
// The user's registry file would go beyond its bounds (levels, keys, values, size): nothing is written.
constexpr long ERROR_NOT_ENOUGH_QUOTA = 1816;
constexpr long ERROR_NO_MORE_ITEMS = 259;

// One value. Text values may hold NUL characters; binary values any bytes.
struct Value {
    ValueType type = REG_NONE;
    QString text;       // REG_SZ, REG_EXPAND_SZ
    QStringList multi;  // REG_MULTI_SZ
    uint32_t dword = 0; // REG_DWORD
    QByteArray bytes;   // REG_BINARY and any other type

    static Value Sz(const QString& t, ValueType type = REG_SZ);
    static Value Dword(uint32_t d);
    static Value Binary(const QByteArray& b, ValueType type = REG_BINARY);
    static Value MultiSz(const QStringList& l);
    bool operator==(const Value& o) const;
};

// An open key: the root and the path of the key. Closing is only bookkeeping, kept so that
// code written for Win32 handles reads the same.
struct Key {
    HKEY root = 0;
    QString path;
    bool open = false;
};

long RegOpenKeyEx(HKEY root, const QString& subKey, Key& out);   // ERROR_FILE_NOT_FOUND when missing
long RegCreateKeyEx(HKEY root, const QString& subKey, Key& out); // opens it when it exists
long RegCloseKey(Key& key);
long RegQueryValueEx(const Key& key, const QString& name, Value& out); // "" names the default value
long RegSetValueEx(const Key& key, const QString& name, const Value& value);
long RegDeleteValue(const Key& key, const QString& name);
long RegDeleteKey(HKEY root, const QString& subKey); // ERROR_ACCESS_DENIED when it has sub-keys
// Names of the values and of the direct sub-keys, in the order they were created.
long RegEnumValues(const Key& key, QStringList& names);
long RegEnumKeys(const Key& key, QStringList& names);

// The file that holds HKCU for the current user (follows XDG_CONFIG_HOME and HOME).
QString UserFile();
// True when that file exists but cannot be read or parsed, or goes beyond the bounds of the
// registry (512 levels of keys, 100,000 keys, 100,000 values, 64 MiB): its keys then read as
// missing and every write is refused with ERROR_BADDB, so the file is never replaced.
bool UserFileDamaged();
// The bounds of that file: levels of keys, keys, values, bytes.
enum class Bound { None, Depth, Keys, Values, Size };
// The bound that file goes beyond, when a read finds it does (UserFileDamaged is then true); None
// otherwise.
Bound UserFileBeyond();
// The bound in French for the user, as the file goes beyond it ("il compte plus de 100 000 clés")
// or as a write would take it beyond (`would`: "il compterait plus de 100 000 clés"); empty for None.
QString BoundText(Bound b, bool would);
// Why this account cannot read that file, when a read finds so (UserFileDamaged is then true): its
// rights, or those of a folder on its way, with their owner, in French for the user; empty
// otherwise.
QString UserFileUnreadable();
// Why no write can replace that file, when a read finds so (a folder stands under its name: every
// write is refused with ERROR_CANTWRITE), in French for the user; empty otherwise.
QString UserFileUnwritable();
// Why the last write of this thread to that file was refused (ERROR_BADDB, ERROR_CANTWRITE,
// ERROR_NOT_ENOUGH_QUOTA), in French for the user ("le disque de son dossier … est plein"); empty
// when it was not.
QString LastWriteRefusal();
// The bound that last write would have taken the file beyond (ERROR_NOT_ENOUGH_QUOTA), None
// otherwise: the other writes, within the bound, are still kept.
Bound LastWriteBeyond();
// Removes the temporary copies of that file left by a program killed while writing it (a
// writer holds the lock while its copy exists). Returns how many were removed.
int RemoveLeftovers();

// Tests: puts or removes a value among the HKLM facts of this process (an invalid Value removes).
void SetMachineFact(const QString& key, const QString& name, const Value& value);
void ClearMachineFacts();

} // namespace registry

#pragma once
// The private-profile (INI) functions with their Win32 rules: sections and keys compared without
// regard to case, blanks around keys and values dropped, a value between matching quotes given
// without them, the value cut to fit the caller's buffer, a missing key distinct from an empty
// value. Files are UTF-8, or UTF-16 with or without a byte-order mark (a write makes them
// UTF-8); an older file that is not valid UTF-8 is read in the ANSI code page and
// written back in it, or in UTF-8 when that is what keeps every line reading as it did. A write rewrites the
// file through a temporary file and a rename, under a lock on its folder, and keeps the bytes of every other
// line as they were. A written file is readable and writable by its owner alone (it may hold passwords), or
// keeps the stricter rights it had.
#include <QString>
#include <QStringList>

namespace profile {

// The value of key in section, at most size - 1 characters (the buffer holds a terminating NUL);
// the default (its trailing blanks dropped) when the file, the section or the key is missing.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int size, const QString& file);
// Writes key=value, creating the file and the section when missing. A null value deletes the key;
// a null key deletes the section. False, with the reason in French in `why`, when the file cannot
// be written, when it cannot be read as text (it is then left as it is), when the file written
// would go beyond the bound of what is read (8 MB: the file is left as it is), or when the
// section, key or value holds a line break (it would split the file's lines).
bool WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file, QString* why = nullptr);
// Why the last read of this thread (of a value, a section's keys, or before a write) found no
// settings under the file's name though something stands there, said without the name, in French
// for the user ("c'est un lien symbolique, qui n'est pas suivi", "il dépasse 8 Mo…"): a link, a
// pipe, a folder, a device, a file beyond the bound, a UTF-16 text that does not decode, a file
// this account may not read or in a folder it may not pass ("ce compte n'a pas le droit de le
// lire ; ses droits (rw-------, propriétaire : …) …"). It reads as a missing file and refuses every
// write. Empty when the read found a file or nothing.
QString LastReadRefusal();
// Sections of the file, and keys of one section, in file order.
QStringList SectionNames(const QString& file);
QStringList KeyNames(const QString& section, const QString& file);

} // namespace profile

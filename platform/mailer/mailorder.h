#pragma once
// A mail order: the XML file that the programs hand to the mail program, one or more mails with
// their recipients, copies, body lines and attachments.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace mailorder {

struct Recipient {
    QString Nom;     // display name, may be empty
    QString Adresse; // e-mail address
};

struct Mail {
    QString Objet;
    bool BodyHtml = false;
    bool AccuseRecep = false;
    QStringList Lignes; // body lines
    QList<Recipient> Destinataires;
    QStringList PiecesJointes; // full paths
    QList<Recipient> DestinatairesCC;

    QString Body() const { return Lignes.join(QStringLiteral("\r\n")); }
    // The addresses its outcome names: its recipients, then its copies.
    QStringList Addresses() const;
};

struct Order {
    QString Programme;  // "Volyra4 V4.7.3"; empty in the orders of the web-exchange program
    QString Expediteur; // sender address
    int Attente = 0;    // pause between two mails, in seconds
    bool DeletePJ = false;
    // Written by a program whose queue reads a progress appended to after each mail (the root's
    // `AppendsAttribute`); an order without it comes from an earlier build, whose queue takes
    // anything after a progress's first end for damage.
    bool Appends = false;
    QList<Mail> Mails;
};

// The root's attribute by which a writer of orders says that its queue reads a progress appended
// to after each mail, and its value.
inline constexpr char AppendsAttribute[] = "Suivi";
inline constexpr char AppendsValue[] = "ajouts";

// Reads an order; none (and a French text in error) when the file cannot be read or is not a
// mail order. Only a regular file is read, never through a link, within 64 MB; document type
// declarations and unknown entities are refused, and so is an order nesting, or holding elements
// or attributes, far beyond what any order does (`platform/xml`).
std::optional<Order> ReadOrder(const QString& path, QString* error = nullptr);
std::optional<Order> ParseOrder(const QByteArray& xml, QString* error = nullptr);
// Whether the mail program would read this order as it is written and run it: within the 64 MB it
// reads, within the bounds of ParseOrder, and within what its record may hold (RecordFits); false
// with the reason in French otherwise. A writer checks its order with it before it hands the
// order over.
bool OrderReadable(const QByteArray& xml, QString* error = nullptr);
// Whether every record a run of the order may write, each mail failed with the longest reason
// kept, stays within the 4 MB its readers read (the program that queued the order included):
// false, with the reason in French, when it could pass them. The program refuses such an order
// before its first mail.
bool RecordFits(const Order& order, QString* error = nullptr);
// The most bytes a record of the order may take, in the form its queue reads (`Order::Appends`).
qint64 GreatestRecord(const Order& order);
// What the readers of a record read at most, this program's and its earlier builds'.
inline constexpr qint64 MaxRecordSize = qint64(4) << 20;

// An order is sent by one run only: the mail program takes it before its first mail by making
// "<order>.pris", which succeeds only when that file is not there yet. A program that handed
// an order over and finds it not taken (it was stopped before the mail program started) takes it
// back the same way, so that it is never sent as well.
QString ClaimFile(const QString& orderPath);
bool Claim(const QString& orderPath);

// Test seam: called at each step of a run's hand-over, "claim" (the claim has its name), "send"
// (a mail was tried, not recorded yet), "record" (a record half written), "rename" (a record
// whole, not at its name yet) and "removal" (the final record stands, the progress not removed).
extern void (*RunPoint)(const char* step);
void AtStep(const char* step);

// The mail program's hold on an order it runs: "<order>.pris" is put at its name already locked,
// and the lock lasts as long as the run, whatever ends it (a kill included), so that another
// program can tell a run under way from one that has ended. None when the order is already taken.
class RunClaim {
public:
    explicit RunClaim(int fd) : fd_(fd) {}
    ~RunClaim();
    RunClaim(const RunClaim&) = delete;
    RunClaim& operator=(const RunClaim&) = delete;

private:
    int fd_;
};
std::unique_ptr<RunClaim> ClaimForRun(const QString& orderPath, QString* error = nullptr);

// The hand-over of an order to a mail program being started: "<order>.lance", locked by the
// program that hands it over before it starts the mail program, which inherits the lock (the
// descriptor is left open across the start) and keeps it while it lives. A reading that finds an
// order not taken yet leaves it alone while the lock is held: a mail program is starting on it.
// The lock goes when the handing program is stopped before the start, or the mail program ends.
// A lock held by its descriptor, as a run's claim is.
using LaunchHold = RunClaim;
QString LaunchFile(const QString& orderPath);
// None when the file cannot be made or locked, or its name holds something else than a file of
// its own (a link, a pipe, a folder: never followed); the reading then takes the order for not started.
std::unique_ptr<LaunchHold> HoldForLaunch(const QString& orderPath);
bool Launching(const QString& orderPath);

// Not taken yet; taken by a run still going; taken by a run that has ended, or taken back.
enum class RunState { NotTaken, Running, Ended };
RunState StateOf(const QString& orderPath);

// What became of each mail of an order, in the order's order. The mail program writes it as it
// goes ("<order>.encours", after each mail) and, once it has tried them all, the final record
// ("<order>.resultat"); each is put in place whole, so a kill leaves the record before or after a
// mail, never a torn one. Each ends with a line that says how many mails it holds and whether it
// is final, so that a record cut at a line end is known for one (`whole` false). The program that
// queued the documents reads it to take out those sent and put back the others.
struct Outcome {
    bool sent = false;
    QStringList addresses; // the mail's recipients and copies
    QString reason;        // why it was not sent; a record keeps its first `MaxReasonBytes`
    int index = -1;        // the mail's place in the order; -1 in records of earlier runs
};
struct Record {
    QByteArray digest;     // OrderDigest of the order answered; empty in records of earlier runs
    QList<Outcome> mails;  // the mails tried, in the order's order
    bool complete = false; // the final record: every mail was tried
    bool damaged = false;  // a line is neither the header, a mail's outcome with its index nor the end
    bool whole = false;    // read to its end line: not cut (records of earlier runs have none)
};
// What a record keeps of a reason (in UTF-8, cut between characters); the log has it whole.
inline constexpr qsizetype MaxReasonBytes = 200;
// What identifies an order's text: its SHA-256, in hexadecimal.
QByteArray OrderDigest(const QByteArray& xml);
// An order's text, refused beyond what any order holds.
std::optional<QByteArray> ReadOrderBytes(const QString& path, QString* error = nullptr);

QString OutcomeFile(const QString& orderPath);
QString ProgressFile(const QString& orderPath);
// The final record when `record.complete`, else the progress of the run, written whole.
bool WriteRecord(const QString& orderPath, const Record& record, QString* error = nullptr);

// The progress of a run as it goes, at a cost bounded for each mail whatever the order's size:
// made whole at its name before the first mail (its header and an end of no mail), then each
// mail's outcome appended with a new end and synced, on the file that took the name. A kill, or
// an append cut short, leaves it as it stood after the last mail recorded whole: its reader takes
// it up to its last end. Without `appends` (an order of an earlier build, whose queue reads one
// end only) it is written whole after each mail, as that build wrote it.
class Progress {
public:
    Progress(const QString& orderPath, const QByteArray& digest, bool appends = true)
        : path_(orderPath), digest_(digest), appends_(appends) {}
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Brings the progress up to `outcomes` (those recorded before them first, in the same order):
    // the new ones appended, or all written whole when the progress is not at its name yet or
    // its last writing failed. A failure (`error` saying why) removes the progress, which would
    // otherwise tell an earlier mail as the last one tried.
    bool Record(const QList<Outcome>& outcomes, QString* error = nullptr);

private:
    QString path_;
    QByteArray digest_;
    bool appends_;
    int fd_ = -1;           // the progress at its name, appended to
    qsizetype written_ = 0; // the outcomes it holds
};
// The final record when anything stands under its name, else the progress; none when neither is
// there or the one there cannot be read. A record is read only as a regular file, never through a
// link, never from a pipe, within 4 MB.
std::optional<Record> ReadRecord(const QString& orderPath);
// What stands under a record's name, links not followed: nothing, a regular file, or something
// else (a link, a pipe, a folder), which is never read.
enum class Standing { None, File, Other };
Standing StandingOf(const QString& recordPath);
// Removes the half-written records that a run killed while putting one at its name left beside
// the order ("<order>.encours.XXXXXX"), and the second name of a claim killed while taking its own
// ("<order>.pris.<process>.tmp"); only for an order whose run has ended. Returns how many.
int RemoveTornRecords(const QString& orderPath);
// The final record as earlier runs wrote it (no digest, no indexes).
bool WriteOutcomes(const QString& orderPath, const QList<Outcome>& outcomes, QString* error = nullptr);
// The mails of the final record; none while it is not there (the run is under way, or never took
// place) or unreadable.
std::optional<QList<Outcome>> ReadOutcomes(const QString& orderPath);

} // namespace mailorder

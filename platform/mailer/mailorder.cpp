#include "platform/mailer/mailorder.h"
#include "platform/sidefile/replace.h"
#include "platform/sidefile/sidefile.h"
#include "platform/xml/reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailorder {

namespace {

bool isTrue(QStringView v) {
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == u"-1" || v == u"1";
}

Recipient recipientOf(const QXmlStreamAttributes& a) {
    return {a.value(QLatin1String("Nom")).toString().trimmed(),
            a.value(QLatin1String("Adresse")).toString().trimmed()};
}

std::optional<Order> fail(QString* error, const QString& text) {
    if (error) *error = text;
    return std::nullopt;
}

// An order nests four levels, and holds a few elements and attributes for each mail: far beyond
// is damaged, or made to exhaust the program.
constexpr xmlbound::Bounds OrderBounds{16, 1'000'000, 32, 1'000'000};

} // namespace

QStringList Mail::Addresses() const {
    QStringList list;
    for (const Recipient& r : Destinataires) list << r.Adresse;
    for (const Recipient& r : DestinatairesCC) list << r.Adresse;
    return list;
}

std::optional<Order> ParseOrder(const QByteArray& xml, QString* error) {
    xmlbound::Reader r(xml, OrderBounds);
    Order order;
    bool rooted = false;
    Mail* mail = nullptr;
    while (!r.AtEnd()) {
        const QXmlStreamReader::TokenType token = r.Next();
        if (token == QXmlStreamReader::EndElement && r.xml().name() == QLatin1String("Mail")) mail = nullptr;
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = r.xml().name();
        const QXmlStreamAttributes a = r.xml().attributes();
        if (!rooted) {
            if (name != QLatin1String("PostRunner3"))
                return fail(error,
                            QStringLiteral("Ce fichier n'est pas un ordre de mail (racine %1)").arg(name));
            rooted = true;
            order.Programme = a.value(QLatin1String("Programme")).toString();
            order.Expediteur = a.value(QLatin1String("Expediteur")).toString().trimmed();
            order.Attente = std::max(0, a.value(QLatin1String("Attente")).toInt());
            order.DeletePJ = isTrue(a.value(QLatin1String("DeletePJ")));
            order.Appends = a.value(QLatin1String(AppendsAttribute)) == QLatin1String(AppendsValue);
        } else if (name == QLatin1String("Mail")) {
            Mail m;
            m.Objet = a.value(QLatin1String("Objet")).toString();
            m.BodyHtml = isTrue(a.value(QLatin1String("BodyHtml")));
            m.AccuseRecep = isTrue(a.value(QLatin1String("AccuseRecep")));
            order.Mails << m;
            mail = &order.Mails.last();
        } else if (!mail) {
            continue; // nothing outside a mail but the root
        } else if (name == QLatin1String("Ligne")) {
            mail->Lignes << r.ElementText();
        } else if (name == QLatin1String("Destinataire")) {
            mail->Destinataires << recipientOf(a);
        } else if (name == QLatin1String("DestinataireCC")) {
            mail->DestinatairesCC << recipientOf(a);
        } else if (name == QLatin1String("PJ")) {
            const QString path = r.ElementText().trimmed();
            if (!path.isEmpty()) mail->PiecesJointes << path;
        }
    }
    if (r.Refused())
        return fail(error, QStringLiteral("Ordre de mail refusé : %1 (ligne %2, colonne %3)")
                               .arg(r.Reason())
                               .arg(r.Line())
                               .arg(r.Column()));
    if (r.HasError())
        return fail(error,
                    QStringLiteral("Ordre de mail illisible : %1 (ligne %2)").arg(r.Reason()).arg(r.Line()));
    if (!rooted) return fail(error, QStringLiteral("Ordre de mail vide"));
    return order;
}

namespace {
// Far beyond an order of every exhibitor of a show with all their letters.
constexpr qint64 MaxOrderSize = qint64(64) << 20;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

std::optional<QByteArray> ReadOrderBytes(const QString& path, QString* error) {
    // Whoever may write in the orders' folder may put anything under an order's name: only a
    // regular file is read, never through a link, and never beyond what an order holds.
    const sidefile::Content c = sidefile::Read(QFile::encodeName(path), MaxOrderSize);
    if (c.found == sidefile::Found::Usable && c.error == 0) return c.bytes;
    if (error) {
        if (c.found == sidefile::Found::Other)
            *error = QStringLiteral("Ordre de mail refusé : %1 n'est pas un fichier ordinaire (un lien, un "
                                    "tube, un dossier ou un périphérique) : il n'est pas lu")
                         .arg(path);
        else if (c.error == EFBIG)
            *error = QStringLiteral("Ordre de mail refusé : %1 est trop grand").arg(path);
        else if (c.found == sidefile::Found::Missing && (c.error == ENOENT || c.error == ENOTDIR))
            *error = QStringLiteral("Ordre de mail introuvable : %1 (%2)").arg(path, systemText(c.error));
        else
            *error = QStringLiteral("Ordre de mail illisible : %1 (%2)").arg(path, systemText(c.error));
    }
    return std::nullopt;
}

bool OrderReadable(const QByteArray& xml, QString* error) {
    if (xml.size() > MaxOrderSize) {
        if (error)
            *error = QStringLiteral("il dépasserait %1 Mo, plus que le programme d'envoi n'en lit")
                         .arg(MaxOrderSize >> 20);
        return false;
    }
    const auto order = ParseOrder(xml, error);
    return order && RecordFits(*order, error);
}

std::optional<Order> ReadOrder(const QString& path, QString* error) {
    const auto xml = ReadOrderBytes(path, error);
    if (!xml) return std::nullopt;
    return ParseOrder(*xml, error);
}

QByteArray OrderDigest(const QByteArray& xml) {
    return QCryptographicHash::hash(xml, QCryptographicHash::Sha256).toHex();
}

QString ClaimFile(const QString& orderPath) {
    return orderPath + QStringLiteral(".pris");
}

void (*RunPoint)(const char* step) = nullptr;

void AtStep(const char* step) {
    if (RunPoint) RunPoint(step);
}

bool Claim(const QString& orderPath) {
    QFile f(ClaimFile(orderPath));
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

QString LaunchFile(const QString& orderPath) {
    return orderPath + QStringLiteral(".lance");
}

std::unique_ptr<LaunchHold> HoldForLaunch(const QString& orderPath) {
    const QByteArray name = QFile::encodeName(LaunchFile(orderPath));
    sidefile::Options options;
    options.inherited = true; // the mail program started next inherits the descriptor, and so the lock
    sidefile::Found found = sidefile::Found::Missing;
    const int opened = sidefile::Open(name, options, &found);
    if (found == sidefile::Found::Other)
        sidefile::Tell(name, "le programme de mail est lancé sans ce signal, et l'ordre peut être repris "
                             "avant qu'il ne le prenne : ses documents attendent alors un nouvel envoi");
    if (opened < 0) return nullptr;
    // Far above the descriptors a started program's script redirects (a shell's "exec 9>").
    int fd = ::fcntl(opened, F_DUPFD, 200);
    if (fd < 0)
        fd = opened;
    else
        ::close(opened);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LaunchHold>(fd);
}

namespace {
// The side file `name` as it stands, for reading its lock: -1 when it is missing (errno ENOENT) or
// is not a file of its own (a link, a pipe, a folder: `found` Other), which is never opened.
int openToRead(const QString& name, sidefile::Found* found, bool alone = true) {
    sidefile::Options options;
    options.make = false;
    options.readOnly = true;
    options.alone = alone;
    return sidefile::Open(QFile::encodeName(name), options, found);
}
} // namespace

bool Launching(const QString& orderPath) {
    sidefile::Found found = sidefile::Found::Missing;
    const int fd = openToRead(LaunchFile(orderPath), &found);
    if (fd < 0) return false;
    int r;
    while ((r = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {}
    const int err = errno;
    ::close(fd);
    return r != 0 && err == EWOULDBLOCK;
}

RunClaim::~RunClaim() {
    ::close(fd_); // the lock goes with it
}

std::unique_ptr<RunClaim> ClaimForRun(const QString& orderPath, QString* error) {
    const QByteArray claim = QFile::encodeName(ClaimFile(orderPath));
    const QByteArray temp = claim + '.' + QByteArray::number(::getpid()) + ".tmp";
    ::unlink(temp.constData()); // left by a run of the same number that was killed
    const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = QStringLiteral("Impossible de créer %1").arg(QFile::decodeName(temp));
        return nullptr;
    }
    // Locked before it takes its name: whoever finds the name finds the lock held while the run lasts.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    const bool ok =
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) == pid.size();
    int taken = ok ? 0 : errno;
    if (ok && ::link(temp.constData(), claim.constData()) != 0) {
        taken = errno;
        // File systems without hard links: the same file renamed, never over another.
        if ((taken == EPERM || taken == EOPNOTSUPP || taken == ENOSYS) &&
            ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, claim.constData(), RENAME_NOREPLACE) == 0)
            taken = 0;
        else if (taken == EPERM || taken == EOPNOTSUPP || taken == ENOSYS)
            taken = errno;
    }
    if (ok && taken == 0) AtStep("claim");
    ::unlink(temp.constData());
    if (!ok || taken != 0) {
        ::close(fd);
        if (error && taken != EEXIST)
            *error = QStringLiteral("Impossible de créer %1").arg(QFile::decodeName(claim));
        return nullptr;
    }
    return std::make_unique<RunClaim>(fd);
}

RunState StateOf(const QString& orderPath) {
    // A run's claim has two names for a moment while it takes its own (a hard link).
    sidefile::Found found = sidefile::Found::Missing;
    const int fd = openToRead(ClaimFile(orderPath), &found, false);
    if (found == sidefile::Found::Other)
        sidefile::Tell(
            QFile::encodeName(ClaimFile(orderPath)),
            "l'ordre est tenu pour pris par un envoi en cours, et ses documents ne sont pas renvoyés");
    if (fd < 0)
        return found == sidefile::Found::Missing && errno == ENOENT ? RunState::NotTaken : RunState::Running;
    int r;
    while ((r = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {}
    ::close(fd);
    // Held: the run goes on. A lock that cannot be tested is taken for a run under way too, so
    // that its documents are left alone rather than sent twice.
    return r == 0 ? RunState::Ended : RunState::Running;
}

QString OutcomeFile(const QString& orderPath) {
    return orderPath + QStringLiteral(".resultat");
}

QString ProgressFile(const QString& orderPath) {
    return orderPath + QStringLiteral(".encours");
}

namespace {

const QString Sent = QStringLiteral("envoye");
const QString Failed = QStringLiteral("echec");
// The first line of a record names the order it answers; readers of earlier runs take it for a
// mail without recipients, which matches no document.
const QString Header = QStringLiteral("#ordre");
// The last line of a record says it is whole: how many mails it holds and whether it is the final
// record or the progress of a run. A record cut at a line end lacks it, and so never passes for
// one written at an earlier mail.
const QString End = QStringLiteral("#fin");
QString kindOf(bool complete) {
    return complete ? QStringLiteral("resultat") : QStringLiteral("encours");
}
// One line a mail: its fields separated by tabs, which no field may hold.
QString field(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return text;
}

// `keep`: a descriptor of the file that took the name, for what is appended to it.
bool writeWhole(const QString& path, const QByteArray& text, QString* error, int* keep = nullptr) {
    // Put in place over the name itself: a link there is replaced, never written through.
    sidefile::Replacement f(QFile::encodeName(path));
    const qsizetype half = text.size() / 2;
    bool ok = f.Open() && f.Write(QByteArrayView(text).first(half));
    if (ok) {
        AtStep("record");
        ok = f.Write(QByteArrayView(text).sliced(half));
    }
    int kept = -1;
    if (ok && keep) ok = (kept = ::fcntl(f.Descriptor(), F_DUPFD_CLOEXEC, 0)) >= 0;
    if (ok) {
        AtStep("rename");
        ok = f.Commit();
    }
    if (ok) {
        if (keep) *keep = kept;
        return true;
    }
    const int err = errno;
    if (kept >= 0) ::close(kept);
    if (error)
        *error = QStringLiteral("Impossible d'écrire ") + path + QStringLiteral(" : ") + systemText(err);
    return false;
}

QByteArray headerOf(const QByteArray& digest) {
    if (digest.isEmpty()) return {};
    return (QStringList{Header, QString(), QString::fromLatin1(digest)}.join(QLatin1Char('\t')) +
            QLatin1Char('\n'))
        .toUtf8();
}

// A reason within `MaxReasonBytes`, cut between two characters and its cut marked.
QByteArray reasonOf(const QString& reason) {
    QByteArray bytes = field(reason).toUtf8();
    if (bytes.size() <= MaxReasonBytes) return bytes;
    const QByteArray mark = QStringLiteral("…").toUtf8();
    qsizetype cut = MaxReasonBytes - mark.size();
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    return bytes.left(cut) + mark;
}

QByteArray lineOf(const Outcome& o) {
    QStringList addresses;
    for (const QString& a : o.addresses) addresses << field(a);
    QByteArray line =
        ((o.sent ? Sent : Failed) + QLatin1Char('\t') + addresses.join(QLatin1Char(',')) + QLatin1Char('\t'))
            .toUtf8() +
        reasonOf(o.reason);
    if (o.index >= 0) line += '\t' + QByteArray::number(o.index);
    return line + '\n';
}

QByteArray endOf(qsizetype mails, bool complete) {
    return (QStringList{End, QString::number(mails), kindOf(complete)}.join(QLatin1Char('\t')) +
            QLatin1Char('\n'))
        .toUtf8();
}

QByteArray textOf(const Record& record, bool withEnd) {
    QByteArray text = headerOf(record.digest);
    for (const Outcome& o : record.mails) text += lineOf(o);
    if (withEnd) text += endOf(record.mails.size(), record.complete);
    return text;
}

bool isMail(const QByteArray& line) {
    return line.startsWith(Sent.toLatin1() + '\t') || line.startsWith(Failed.toLatin1() + '\t');
}

// How much of a progress its reader takes: up to its last end when what follows is an append cut
// short (at most a mail's line, whole or not, and part of the end after it); all of it otherwise.
qsizetype progressPart(const QByteArray& text) {
    // The last end that is a whole line: one after the last line end is itself cut short.
    const qsizetype lastLine = text.lastIndexOf('\n');
    const qsizetype last = lastLine < 1 ? -1 : text.lastIndexOf("\n" + End.toLatin1() + '\t', lastLine - 1);
    if (last < 0) return text.size();
    const qsizetype end = text.indexOf('\n', last + 1);
    if (end < 0) return text.size();
    const QByteArrayView tail = QByteArrayView(text).sliced(end + 1);
    const qsizetype lineEnd = tail.indexOf('\n');
    if (lineEnd < 0) return end + 1; // part of a line
    const QByteArray mail = tail.first(lineEnd + 1).toByteArray();
    const QByteArrayView rest = tail.sliced(lineEnd + 1);
    // A whole mail line, then part of its end at most.
    if (isMail(mail) && !rest.contains('\n') &&
        End.toLatin1().startsWith(rest.first(std::min<qsizetype>(rest.size(), 4))))
        return end + 1;
    return text.size();
}

std::optional<Record> readFile(const QString& path, bool complete) {
    // Never through a link, never a pipe, and within its bound.
    const sidefile::Content c = sidefile::Read(QFile::encodeName(path), MaxRecordSize);
    if (c.found != sidefile::Found::Usable || c.error != 0) return std::nullopt;
    // A progress grows by appends, each a mail and a new end: what follows its last end may be
    // one cut short, which the run had not recorded yet.
    const QByteArray text = complete ? c.bytes : c.bytes.left(progressPart(c.bytes));
    Record record;
    record.complete = complete;
    bool ended = false; // an end was met
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Nothing follows the end of a whole final record; a progress goes on after each of its ends.
        if (record.whole && (complete || !isMail(line))) {
            record.damaged = true;
            continue;
        }
        record.whole = false;
        if (parts.value(0) == End) {
            bool ok = false;
            const qsizetype count = parts.value(1).toLongLong(&ok);
            if (parts.size() != 3 || !ok || count != record.mails.size() ||
                parts.value(2) != kindOf(complete))
                record.damaged = true;
            record.whole = ended = true;
            continue;
        }
        if (parts.value(0) == Header) {
            // A second header, or one without a digest of the right shape, is not the run's.
            static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
            if (!record.digest.isEmpty() || parts.size() != 3 || !hex.match(parts.value(2)).hasMatch())
                record.damaged = true;
            else
                record.digest = parts.value(2).toLatin1();
            continue;
        }
        if (parts.value(0) != Sent && parts.value(0) != Failed) record.damaged = true;
        Outcome o;
        o.sent = parts.value(0) == Sent;
        for (const QString& a : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            o.addresses << a.trimmed();
        o.reason = parts.value(2);
        bool ok = false;
        const int index = parts.value(3).toInt(&ok);
        o.index = ok && index >= 0 ? index : -1;
        if (parts.size() > 4 || (parts.size() == 4 && o.index < 0)) record.damaged = true;
        record.mails << o;
    }
    // Mails after an end and none after them: no append of the run leaves that.
    if (ended && !record.whole) record.damaged = true;
    return record;
}

// The bytes of `text` in UTF-8, counted without encoding it.
qint64 utf8Size(QStringView text) {
    qint64 n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            n += 1;
        } else if (c < 0x800) {
            n += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4;
            ++i;
        } else {
            n += 3; // a surrogate standing alone as well: at most three bytes
        }
    }
    return n;
}

qint64 digits(qint64 n) {
    qint64 d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
}

} // namespace

qint64 GreatestRecord(const Order& order) {
    const qsizetype mails = order.Mails.size();
    // "#fin", the number of mails and the kind, as `endOf` writes them.
    const auto endSize = [](qsizetype n, bool complete) {
        return qint64(End.size() + 1 + digits(n) + 1 + kindOf(complete).size() + 1);
    };
    // Each mail failed with the longest reason kept, as `lineOf` writes it.
    qint64 lines = 0, ends = endSize(0, false);
    for (qsizetype i = 0; i < mails; ++i) {
        const QStringList addresses = order.Mails[i].Addresses();
        qint64 line = Failed.size() + 1 + std::max<qsizetype>(addresses.size() - 1, 0) + 1 + MaxReasonBytes +
                      1 + digits(i) + 1;
        for (const QString& a : addresses) line += utf8Size(a);
        lines += line;
        ends += endSize(i + 1, false);
    }
    const qint64 header = headerOf(QByteArray(64, '0')).size();
    const qint64 progress = header + lines + (order.Appends ? ends : endSize(mails, false));
    return std::max(progress, header + lines + endSize(mails, true));
}

bool RecordFits(const Order& order, QString* error) {
    if (GreatestRecord(order) <= MaxRecordSize) return true;
    if (error)
        *error = QStringLiteral("le relevé de ses %1 mails pourrait dépasser les %2 Mo que lit le programme "
                                "qui l'a confié ; envoyez-les en plusieurs fois")
                     .arg(QLocale(QLocale::French, QLocale::France).toString(order.Mails.size()))
                     .arg(MaxRecordSize >> 20);
    return false;
}

bool WriteRecord(const QString& orderPath, const Record& record, QString* error) {
    return writeWhole(record.complete ? OutcomeFile(orderPath) : ProgressFile(orderPath),
                      textOf(record, true), error);
}

Progress::~Progress() {
    if (fd_ >= 0) ::close(fd_);
}

bool Progress::Record(const QList<Outcome>& outcomes, QString* error) {
    const QString path = ProgressFile(path_);
    bool ok;
    int err = 0;
    if (fd_ < 0) {
        // An earlier build's queue reads one end only: its progress is written whole each time.
        ok = writeWhole(path, textOf({digest_, outcomes, false}, true), error, appends_ ? &fd_ : nullptr);
    } else {
        QByteArray text;
        for (qsizetype i = written_; i < outcomes.size(); ++i) text += lineOf(outcomes[i]);
        text += endOf(outcomes.size(), false);
        // Appended where the last end stands, on the file that took the name, and synced: a
        // kill or a power cut leaves the progress before or after this mail.
        const qsizetype half = text.size() / 2;
        ok = sidefile::WriteAll(fd_, QByteArrayView(text).first(half));
        if (ok) {
            AtStep("record");
            ok = sidefile::WriteAll(fd_, QByteArrayView(text).sliced(half));
        }
        if (ok) {
            AtStep("rename");
            ok = sidefile::Sync(fd_);
        }
        err = errno;
    }
    if (ok) {
        written_ = outcomes.size();
        return true;
    }
    if (fd_ >= 0) {
        if (error)
            *error = QStringLiteral("Impossible d'écrire ") + path + QStringLiteral(" : ") + systemText(err);
        ::close(fd_);
        fd_ = -1;
    }
    QFile::remove(path);
    return false;
}

Standing StandingOf(const QString& recordPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(recordPath).constData(), &st) != 0) return Standing::None;
    return S_ISREG(st.st_mode) ? Standing::File : Standing::Other;
}

std::optional<Record> ReadRecord(const QString& orderPath) {
    // Whatever stands under the final record's name is what the run left last: when it cannot be
    // read, no progress stands for it.
    if (StandingOf(OutcomeFile(orderPath)) != Standing::None) return readFile(OutcomeFile(orderPath), true);
    return readFile(ProgressFile(orderPath), false);
}

int RemoveTornRecords(const QString& orderPath) {
    const QFileInfo order(orderPath);
    // A record's temporary name: the record's name, a dot and six letters or digits; the claim's, its
    // name with the run's process number.
    const QRegularExpression torn(
        QStringLiteral("^%1\\.((encours|resultat)\\.[A-Za-z0-9]{6}|pris\\.[0-9]+\\.tmp)$")
            .arg(QRegularExpression::escape(order.fileName())));
    int removed = 0;
    const QDir dir = order.absoluteDir();
    for (const QString& name :
         dir.entryList({order.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        if (torn.match(name).hasMatch() && QFile::remove(dir.filePath(name))) ++removed;
    return removed;
}

bool WriteOutcomes(const QString& orderPath, const QList<Outcome>& outcomes, QString* error) {
    return writeWhole(OutcomeFile(orderPath), textOf(Record{{}, outcomes, true}, false), error);
}

std::optional<QList<Outcome>> ReadOutcomes(const QString& orderPath) {
    const auto record = readFile(OutcomeFile(orderPath), true);
    if (!record) return std::nullopt;
    return record->mails;
}

} // namespace mailorder

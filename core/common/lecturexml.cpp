#include "core/common/lecturexml.h"

#include "platform/xml/tags.h"

#include <QFileDevice>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace ModLectureXml {

void ElementXml::Cherche(const QString& n, std::vector<const ElementXml*>& out) const {
    // Iterative, so that the walk never depends on the depth of the tree.
    std::vector<const ElementXml*> pile{this};
    while (!pile.empty()) {
        const ElementXml* e = pile.back();
        pile.pop_back();
        if (e->nom == n) out.push_back(e);
        for (auto it = e->enfants.rbegin(); it != e->enfants.rend(); ++it) pile.push_back(it->get());
    }
}

namespace {

constexpr qsizetype TailleLecture = 64 * 1024;
// The reader gets the file in blocks of this size (bytes), twice as big each time a construct is
// still unfinished, up to the last: it reads an unfinished construct again at each block, so a
// block of one tag (or one '>') at a time would make a long comment cost the square of its size.
constexpr qsizetype BlocMin = TailleLecture;
constexpr qsizetype BlocMax = LongueurMaxJetonXml;
// Bytes waiting for a place to cut: more than a piece of the longest kind could take in any
// encoding.
constexpr qsizetype AttenteMax = 4 * LongueurMaxJetonXml + TailleLecture;

QString Position(long long ligne, long long colonne) {
    return QStringLiteral("ligne %1 colonne %2 : ").arg(ligne).arg(colonne);
}

struct Faute {
    QString raison; // empty: none
    long long ligne = 0, colonne = 0;
};

QString TropLong() {
    return QStringLiteral("balise, texte ou commentaire trop long (plus de %1 caractères)")
        .arg(LongueurMaxJetonXml);
}

// The encoding of the file: its byte order mark, else its declaration, else UTF-8 as XML presumes.
struct Encodage {
    QByteArray nom;
    int unite = 1; // bytes of one code unit
    bool grosBoutiste = false;
    bool declare = false;
};

Encodage DetecteEncodage(const QByteArray& tete) {
    auto commence = [&](const char* octets, qsizetype n) {
        return tete.size() >= n && std::memcmp(tete.constData(), octets, static_cast<size_t>(n)) == 0;
    };
    if (commence("\xEF\xBB\xBF", 3)) return {"UTF-8", 1, false, true};
    if (commence("\xFF\xFE\x00\x00", 4)) return {"UTF-32LE", 4, false, true};
    if (commence("\x00\x00\xFE\xFF", 4)) return {"UTF-32BE", 4, true, true};
    if (commence("\xFF\xFE", 2) || commence("<\x00?\x00", 4)) return {"UTF-16LE", 2, false, true};
    if (commence("\xFE\xFF", 2) || commence("\x00<\x00?", 4)) return {"UTF-16BE", 2, true, true};
    if (commence("<?xml", 5)) {
        const qsizetype fin = tete.indexOf("?>");
        const QByteArray decl = tete.left(fin < 0 ? 0 : fin);
        static const QByteArray blancs(" \t\r\n");
        qsizetype i = decl.indexOf("encoding");
        if (i >= 0) {
            i += 8;
            while (i < decl.size() && blancs.contains(decl[i])) ++i;
            if (i < decl.size() && decl[i] == '=') ++i;
            while (i < decl.size() && blancs.contains(decl[i])) ++i;
            if (i < decl.size() && (decl[i] == '"' || decl[i] == '\'')) {
                const qsizetype j = decl.indexOf(decl[i], i + 1);
                if (j > i + 1) return {decl.mid(i + 1, j - i - 1), 1, false, true};
            }
        }
    }
    return {"UTF-8", 1, false, false};
}

// The file's bytes decoded block by block. A block ends just after a code unit below 0x40 ('>',
// '<', a blank, a digit, a quote...), a whole character in every encoding the reader takes, so
// that every block decodes on its own. A byte that is not valid in the encoding refuses the file
// where it stands.
class Source {
public:
    explicit Source(QIODevice& d) : d_(d) {}

    // The next block, of about `voulu` bytes; false at a fault (`erreur`) or at the end (no
    // `erreur`).
    bool Suivant(QString& texte, qsizetype voulu) {
        for (;;) {
            if (!encodage_) {
                if (!epuise_ && attente_.size() < 1024) {
                    if (!Lit()) return false;
                    continue;
                }
                encodage_ = DetecteEncodage(attente_);
                decodeur_ = QStringDecoder(encodage_->nom.constData(), QStringConverter::Flag::Stateless);
                if (!decodeur_.isValid()) {
                    erreur = {QStringLiteral("encodage « %1 » non pris en charge")
                                  .arg(QString::fromLatin1(encodage_->nom)),
                              1, 1};
                    return false;
                }
            }
            const qsizetype reste = attente_.size() - lu_;
            if (reste == 0 && epuise_) return false;
            if (reste >= voulu || epuise_) {
                qsizetype coupe = epuise_ && reste <= voulu ? attente_.size() : Coupe(lu_ + voulu);
                if (coupe < 0 && epuise_) coupe = attente_.size();
                if (coupe >= 0) {
                    const QByteArrayView morceau = QByteArrayView(attente_).sliced(lu_, coupe - lu_);
                    texte = decodeur_.decode(morceau);
                    if (decodeur_.hasError()) {
                        erreur = Localise(morceau);
                        return false;
                    }
                    // The reader turns a surrogate standing alone into "?", and the decoder a
                    // UTF-32 unit past U+10FFFF into other characters: never handed over.
                    if (const qsizetype hors = HorsUnicode(morceau, texte); hors >= 0) {
                        Avance(QStringView(texte).first(hors));
                        erreur = {xmltags::OutsideUnicode(), ligne_, colonne_ + 1};
                        return false;
                    }
                    lu_ = coupe;
                    Avance(texte);
                    return true;
                }
                if (reste > AttenteMax) {
                    erreur = {TropLong(), ligne_, colonne_ + 1};
                    return false;
                }
                voulu = reste + 1; // no place to cut yet: read on
            }
            if (!Lit()) return false;
        }
    }

    Faute erreur;

private:
    QIODevice& d_;
    QByteArray attente_;
    qsizetype lu_ = 0; // bytes of attente_ already handed over
    bool epuise_ = false;
    std::optional<Encodage> encodage_;
    QStringDecoder decodeur_;
    long long ligne_ = 1;   // where the next piece starts
    long long colonne_ = 0; // characters of that line before it

    bool Lit() {
        if (lu_ > 0) {
            attente_.remove(0, lu_);
            lu_ = 0;
        }
        const QByteArray octets = d_.read(TailleLecture);
        if (octets.isEmpty()) {
            epuise_ = true;
            const auto* fichier = qobject_cast<const QFileDevice*>(&d_);
            if (fichier && fichier->error() != QFileDevice::NoError) {
                erreur.raison =
                    QStringLiteral("lecture du fichier impossible (%1)").arg(fichier->errorString());
                return false;
            }
        }
        attente_ += octets;
        return true;
    }

    // Whether the code unit at `i` is a character below 0x40, which no encoding the reader takes
    // uses inside another character.
    bool Sur(qsizetype i) const {
        const int u = encodage_->unite;
        const auto* b = reinterpret_cast<const unsigned char*>(attente_.constData());
        const qsizetype bas = encodage_->grosBoutiste ? i + u - 1 : i;
        if (b[bas] >= 0x40) return false;
        for (qsizetype k = i; k < i + u; ++k)
            if (k != bas && b[k] != 0) return false;
        return true;
    }

    // Just after the last safe code unit before `limite`, else after the first one from there on;
    // -1 when none is waiting.
    qsizetype Coupe(qsizetype limite) const {
        const int u = encodage_->unite;
        limite = std::min(limite, attente_.size());
        const qsizetype premier = lu_ + (limite - lu_) / u * u; // the first unit at or past the limit
        for (qsizetype i = premier - u; i >= lu_; i -= u)
            if (Sur(i)) return i + u;
        for (qsizetype i = premier; i + u <= attente_.size(); i += u)
            if (Sur(i)) return i + u;
        return -1;
    }

    // The first character of the piece that lies outside Unicode; -1 when none.
    qsizetype HorsUnicode(QByteArrayView morceau, const QString& texte) const {
        qsizetype hors = xmltags::FirstLoneSurrogate(texte);
        if (encodage_->unite == 4) {
            if (const qsizetype octet = xmltags::FirstOutsideUtf32(morceau, encodage_->grosBoutiste);
                octet >= 0) {
                QStringDecoder avant(encodage_->nom.constData(), QStringConverter::Flag::Stateless);
                const qsizetype i = QString(avant.decode(morceau.first(octet))).size();
                if (hors < 0 || i < hors) hors = i;
            }
        }
        return hors;
    }

    void Avance(QStringView texte) {
        const qsizetype n = texte.count(QLatin1Char('\n'));
        if (n == 0) {
            colonne_ += texte.size();
            return;
        }
        ligne_ += n;
        colonne_ = texte.size() - 1 - texte.lastIndexOf(QLatin1Char('\n'));
    }

    // The first byte of the piece that is not valid: its line and column, and the byte itself.
    Faute Localise(QByteArrayView morceau) const {
        QStringDecoder d(encodage_->nom.constData());
        long long ligne = ligne_, colonne = colonne_;
        qsizetype debut = 0; // first byte of the character under way
        QChar sortie[8];
        for (qsizetype i = 0; i < morceau.size(); ++i) {
            QChar* fin = d.appendToBuffer(sortie, morceau.sliced(i, 1));
            if (d.hasError()) break;
            for (const QChar* c = sortie; c < fin; ++c) {
                if (*c == QLatin1Char('\n')) {
                    ++ligne;
                    colonne = 0;
                } else {
                    ++colonne;
                }
            }
            if (fin != sortie) debut = i + 1;
        }
        const unsigned octet = debut < morceau.size() ? static_cast<unsigned char>(morceau[debut]) : 0;
        return {QStringLiteral("caractère mal encodé (octet 0x%1 invalide en %2, %3)")
                    .arg(QString::number(octet, 16).toUpper().rightJustified(2, QLatin1Char('0')),
                         QString::fromLatin1(encodage_->nom),
                         encodage_->declare
                             ? QStringLiteral("l'encodage que le fichier déclare")
                             : QStringLiteral("l'encodage d'un fichier qui n'en déclare aucun")),
                ligne, colonne + 1};
    }
};

// Qt's reasons, in French; any other is given as Qt says it.
QString Raison(const QXmlStreamReader& r) {
    if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("fin de fichier inattendue, le fichier est tronqué ou incomplet");
    static const struct {
        const char* debut;
        const char* texte;
    } connues[] = {
        {"Opening and ending tag mismatch", "balise de fin qui ne correspond pas à la balise ouverte"},
        {"Start tag expected", "ce n'est pas un fichier XML (balise d'ouverture attendue)"},
        {"Extra content at end of document", "contenu en trop après la fin du document"},
        {"Invalid XML character", "caractère interdit en XML"},
        {"Invalid XML name", "nom de balise ou d'attribut invalide"},
        {"Entity '", "entité non déclarée"},
        {"Attribute '", "attribut en double"},
        {"Invalid character reference", "référence de caractère invalide"},
        {"Unexpected '", "caractère inattendu"},
        {"Expected ", "balisage incorrect"},
    };
    const QString qt = r.errorString();
    for (const auto& c : connues)
        if (qt.startsWith(QLatin1String(c.debut)))
            return QString::fromUtf8(c.texte) + QStringLiteral(" (") + qt + QLatin1Char(')');
    return QStringLiteral("XML mal formé (") + qt + QLatin1Char(')');
}

// One reading of the file: the reader fed block by block, the element under way.
class Parcours {
public:
    Parcours(QIODevice& source, const ElementsXml& quoi,
             const std::function<void(const ElementXml&)>& element)
        : src_(source), quoi_(quoi), element_(element) {
        r_.setNamespaceProcessing(false);
    }

    LectureXml Lit() {
        for (;;) {
            const QXmlStreamReader::TokenType t = Jeton(r_, 0);
            if (!lecture_.raison.isEmpty()) return lecture_;
            switch (t) {
            case QXmlStreamReader::DTD:
                // Never handed to the reader (the scan stops where it begins): a last guard.
                return Refuse(QStringLiteral("déclaration DOCTYPE refusée"));
            case QXmlStreamReader::EntityReference:
                return Refuse(QStringLiteral("entité refusée (") + r_.name().toString() + QLatin1Char(')'));
            case QXmlStreamReader::StartElement:
                if (!Ouvre()) return lecture_;
                break;
            case QXmlStreamReader::EndElement:
                Ferme();
                break;
            case QXmlStreamReader::EndDocument:
                return Apres();
            case QXmlStreamReader::Invalid:
                if (!racine_ && r_.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return Refuse(
                        QStringLiteral("aucun élément, le fichier est vide ou n'est pas un fichier XML"));
                // What follows the root in the same block reaches the reader itself.
                if (racine_ && profondeur_ == 0 &&
                    r_.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    return Refuse(QStringLiteral("contenu en trop après la fin du document"));
                return Refuse(Raison(r_));
            default:
                break;
            }
            if (courant_ && r_.characterOffset() - debutCourant_ > quoi_.caracteresMax) return TropGrande();
        }
    }

private:
    Source src_;
    const ElementsXml& quoi_;
    const std::function<void(const ElementXml&)>& element_;
    QXmlStreamReader r_;
    LectureXml lecture_;
    xmltags::TagScanner balises_{AttributsMaxBaliseXml};
    qsizetype fourni_ = 0;   // characters handed to the readers
    qsizetype finJeton_ = 0; // of those, where the last token ended
    bool fin_ = false;
    QString suffixe_; // handed to the reader once the file is read (the check of what follows the root)

    std::unique_ptr<ElementXml> courant_; // the element under way
    std::vector<ElementXml*> ouverts_;
    qint64 debutCourant_ = 0;
    int elements_ = 0;
    qsizetype attributs_ = 0;
    int profondeur_ = 0;
    bool racine_ = false;

    LectureXml Refuse(const QString& raison) { return Refuse({raison, r_.lineNumber(), r_.columnNumber()}); }
    LectureXml Refuse(const Faute& f) {
        lecture_.raison = f.raison;
        lecture_.ligne = f.ligne;
        lecture_.colonne = f.colonne;
        return lecture_;
    }
    LectureXml TropGrande() {
        const QString mots = quoi_.tropGrand.isEmpty()
                                 ? QStringLiteral("élément %1 trop grand").arg(quoi_.nom)
                                 : quoi_.tropGrand;
        return Refuse(mots + QStringLiteral(" (plus de %1 éléments, %2 attributs ou %3 caractères)")
                                 .arg(quoi_.elementsMax)
                                 .arg(quoi_.attributsMax)
                                 .arg(quoi_.caracteresMax));
    }

    // The next token, the reader fed block by block; a token that keeps asking for more is refused
    // long before it could fill the memory. `base`: the characters handed over before the
    // reader's first one, less those it was given of its own.
    QXmlStreamReader::TokenType Jeton(QXmlStreamReader& r, qsizetype base) {
        qsizetype voulu = BlocMin;
        for (;;) {
            const QXmlStreamReader::TokenType t = r.readNext();
            const bool attend =
                t == QXmlStreamReader::Invalid && r.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            if (!attend || (fin_ && suffixe_.isEmpty())) {
                const qsizetype fin = base + r.characterOffset();
                if (!attend && fin - finJeton_ > LongueurMaxJetonXml) {
                    Refuse(TropLong());
                    return QXmlStreamReader::Invalid;
                }
                finJeton_ = fin;
                return t;
            }
            if (fourni_ - finJeton_ > LongueurMaxJetonXml) {
                Refuse(TropLong());
                return QXmlStreamReader::Invalid;
            }
            if (const auto& balise = balises_.OverBound()) {
                Refuse({QStringLiteral("balise de plus de %1 attributs").arg(AttributsMaxBaliseXml),
                        balise->line, balise->column + 1});
                return QXmlStreamReader::Invalid;
            }
            // The text handed stops where the declaration begins: the reader would read it whole first.
            if (const auto& d = balises_.FirstDeclaration()) {
                Refuse({QStringLiteral("déclaration DOCTYPE refusée"), d->line, d->column + 1});
                return QXmlStreamReader::Invalid;
            }
            QString texte;
            if (fin_ || !src_.Suivant(texte, voulu)) {
                if (!src_.erreur.raison.isEmpty()) {
                    Refuse(src_.erreur);
                    return QXmlStreamReader::Invalid;
                }
                fin_ = true;
                if (suffixe_.isEmpty()) continue;
                texte = std::exchange(suffixe_, QString());
            } else {
                // Twice as much while the same token waits: its readings again add up to twice it.
                voulu = std::min(2 * voulu, BlocMax);
                texte.truncate(balises_.Scan(texte));
            }
            fourni_ += texte.size();
            r.addData(texte);
        }
    }

    bool Ouvre() {
        racine_ = true;
        if (profondeur_ >= ProfondeurMaxXml) {
            Refuse(QStringLiteral("imbrication trop profonde (plus de %1 niveaux)").arg(ProfondeurMaxXml));
            return false;
        }
        ++profondeur_;
        if (!courant_ && r_.name() != quoi_.nom) return true;
        auto e = std::make_unique<ElementXml>();
        e->nom = r_.name().toString();
        e->attributs = r_.attributes();
        ElementXml* brut = e.get();
        if (!courant_) {
            courant_ = std::move(e);
            debutCourant_ = r_.characterOffset();
            elements_ = 0;
            attributs_ = 0;
        } else {
            ouverts_.back()->enfants.push_back(std::move(e));
        }
        ouverts_.push_back(brut);
        ++elements_;
        attributs_ += brut->attributs.size();
        if (elements_ > quoi_.elementsMax || attributs_ > quoi_.attributsMax) {
            TropGrande();
            return false;
        }
        return true;
    }

    void Ferme() {
        --profondeur_;
        if (!courant_) return;
        ouverts_.pop_back();
        if (!ouverts_.empty()) return;
        std::vector<const ElementXml*> liste;
        courant_->Cherche(quoi_.nom, liste);
        for (const ElementXml* e : liste) {
            ++lecture_.elements;
            if (element_) element_(*e);
        }
        courant_.reset();
    }

    // The reader ends with the root element. What follows may hold blanks, comments and processing
    // instructions, nothing else: a second document pasted after the first would be lost unseen.
    LectureXml Apres() {
        QXmlStreamReader apres;
        const QString debut = QStringLiteral("<fin>");
        apres.addData(debut);
        const qsizetype base = fourni_ - debut.size();
        suffixe_ = QStringLiteral("</fin>");
        bool ouvert = false;
        for (;;) {
            const QXmlStreamReader::TokenType a = Jeton(apres, base);
            if (!lecture_.raison.isEmpty()) return lecture_;
            switch (a) {
            case QXmlStreamReader::EndDocument:
                return lecture_;
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (apres.isWhitespace()) continue;
                break;
            case QXmlStreamReader::StartElement:
                if (!ouvert && apres.name() == QLatin1String("fin")) {
                    ouvert = true;
                    continue;
                }
                break;
            case QXmlStreamReader::EndElement:
                if (fin_ && suffixe_.isEmpty() && apres.name() == QLatin1String("fin")) continue;
                break;
            default:
                break;
            }
            // Where it stands in the file: the second reader starts where the root ended, after "<fin>".
            const long long ligne = r_.lineNumber() + apres.lineNumber() - 1;
            const long long colonne =
                apres.lineNumber() == 1 ? r_.columnNumber() + apres.columnNumber() - 5 : apres.columnNumber();
            return Refuse({QStringLiteral("contenu en trop après la fin du document"), ligne, colonne});
        }
    }
};

} // namespace

QString LectureXml::Message() const {
    return raison.isEmpty() || ligne <= 0 ? raison : Position(ligne, colonne) + raison;
}

LectureXml ParcourtElements(QIODevice& source, const ElementsXml& quoi,
                            const std::function<void(const ElementXml&)>& element) {
    return Parcours(source, quoi, element).Lit();
}

} // namespace ModLectureXml

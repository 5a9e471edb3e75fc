#pragma once
// Seed rows for the tests, one builder per table the fixtures fill (breeder, race, category, cage
// type, judge, registration, cage, ring), and readers that give a grid or a list as rows of text.
//
// Each builder takes a struct with designated fields (C++20: in the order declared). A field left
// as an invalid QVariant is left out of the INSERT and takes the table's default (Null for most
// fields); the few fields a row needs have defaults of their own.
#include "platform/dao/dao.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

class QComboBox;
class QEvent;
class QWidget;
class QListWidget;
class QTreeWidgetItem;
namespace ui {
class GrilleFlex;
}

namespace testkit {

// Fields of one row; an invalid value is left out.
using Champs = std::vector<std::pair<QString, QVariant>>;
// Inserts one row into `table`; the rowid of the new row (the value of its autonumber).
qlonglong Insere(dao::Database& db, const QString& table, const Champs& champs);

struct Eleveur {
    int code = 1;
    QVariant nom{}; // "Eleveur <code>" when not given
    QVariant ville{}, pays{}, cdp{}, pol{}, jouA{}, nsoc{}, mbr{}, prt{}, eleveur{}, derPrt{}, derAchat{};
};
void AjouteEleveur(dao::Database& db, const Eleveur& e);

struct Race {
    QString code = QStringLiteral("110101");
    QVariant nom{}; // "Race <code>" when not given
    QVariant nom2{}, nom3{}, nom4{};
    QString taille = QStringLiteral("A");
    QVariant tri{}, champion{}, image{};
};
void AjouteRace(dao::Database& db, const Race& r);

struct Categorie {
    QString code = QStringLiteral("1");
    QVariant nom{}; // "Catégorie <code>" when not given
    QVariant nbr1{}, nbrByCol{}, numeroteNCol{}, reducMbr{};
};
void AjouteCategorie(dao::Database& db, const Categorie& c);

struct TypeCage {
    QString code = QStringLiteral("1");
    QVariant nom = QStringLiteral("Simple");
    QVariant nomCourt{};
    double prix = 2;
};
void AjouteTypeCage(dao::Database& db, const TypeCage& t);

struct Juge {
    int code = 1;
    QVariant nom{}; // "Juge <code>" when not given
    QVariant pol{}, nbr{};
};
void AjouteJuge(dao::Database& db, const Juge& j);

// The InsEnt row of a breeder.
struct Inscription {
    int code = 1;
    QVariant grp{}, prp{}, prd{}, don{}, nbc{}, txt{}, cdv{};
};
void AjouteInscription(dao::Database& db, const Inscription& i);

// A registered cage (InsDet).
struct Cage {
    int ele = 1;
    QString race = QStringLiteral("110101");
    QString taille = QStringLiteral("A");
    QString type = QStringLiteral("1");
    int seq = 0; // 0: the breeder's next line number
    QVariant ncage{}, jeune{}, prv{}, pve{}, cdv{}, gratuit{}, nbrPoint{}, codeJuge{}, champion{}, nrec{},
        ncollec{}, numeroPH{};
};
// The cage's CageID.
qlonglong AjouteCage(dao::Database& db, const Cage& c);

struct Bague {
    qlonglong cageId = 0;
    QString numero = QStringLiteral("FR-1");
    double poids = 1.5;
    QVariant codeAch{}, nFacture{};
};
// The ring's BagueID.
qlonglong AjouteBague(dao::Database& db, const Bague& b);

// ---- Readers -------------------------------------------------------------------------------

// The texts of row r, every column.
QStringList Ligne(const ui::GrilleFlex& g, int r);
// The texts of column c below the fixed rows.
QStringList Colonne(const ui::GrilleFlex& g, int c);
// Every row below the fixed rows.
std::vector<QStringList> Lignes(const ui::GrilleFlex& g);
// The texts of a list's items, in order.
QStringList Textes(const QListWidget& l);
// The texts (first column) of a tree node's children, in order.
QStringList Textes(const QTreeWidgetItem& n);
// The texts of a combo box's items, in order.
QStringList Textes(const QComboBox& c);

// Counts the paint events of a widget for the life of the object: a window that stays painted.
class Peintures : public QObject {
public:
    explicit Peintures(QWidget* w);
    int n = 0;
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace testkit

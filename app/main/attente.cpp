#include "attente.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace VolyraMain::Attente {

QString NomPolice = QStringLiteral("Arial");
int TaillePolice = 12;
QString TypeEtiquette;
int TypeLettre = 0;
bool ControleAffectation = false;
bool RecompenseNonSaisie = false;
bool AnimauxDepuisMenu = false;
bool SaisieInscription = false;
QString ChiffresBase36;
std::array<QChar, 35> TabChiffresBase36{};
bool AnnuleTraitement = false;

Voly_Ann::Voly_Ann(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Voly_Ann"));
    setWindowTitle(QStringLiteral("Patience !!!"));
    Gag = new QProgressBar(this);
    Gag->setObjectName(QStringLiteral("Gag"));
    Gag->setRange(0, 100);
    Gag->setVisible(false);
    auto* annule = new QPushButton(QStringLiteral("Annuler"), this);
    annule->setObjectName(QStringLiteral("CmdAnnule"));
    connect(annule, &QPushButton::clicked, this, [this] { CmdAnnule_Click(); });
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(Gag);
    colonne->addWidget(annule, 0, Qt::AlignCenter);
    colonne->addWidget(Panel1);
    AnnuleTraitement = false;
}

void Voly_Ann::Statut(const QString& texte) {
    Panel1->setText(texte);
}

void Voly_Ann::Valeur(int pourcent) {
    Gag->setVisible(true);
    Gag->setValue(pourcent);
}

int Voly_Ann::ValeurGag() const {
    return Gag->value();
}

void Voly_Ann::CmdAnnule_Click() {
    AnnuleTraitement = true;
}

} // namespace VolyraMain::Attente

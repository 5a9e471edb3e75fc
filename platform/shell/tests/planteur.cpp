// Another account of a folder every station's account may write, as a process of its own (run
// under another uid by autre_compte.h): puts a symbolic link to <cible> in place of every
// temporary file made beside the file <nom> of <dossier> ("<nom>.<marque><fin>", a leading dot
// allowed, the mark without a dot: the database layer's "Show.mdb.volyra-1a2b3c4d.tmp", a
// document's "liste.xlsx.Ab12Cd"; the side files and the temporaries of such a file left alone),
// again and again, as fast as it can, until SIGTERM. Says "pret" once started and, at its end,
// "liens <n>": how many links it put.
//   planteur <dossier> <nom> <fin> <cible>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t arret = 0;

void arrete(int) {
    arret = 1;
}

bool temporaireDe(const std::string& nom, const std::string& fin, const char* entree) {
    std::string e = entree;
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    if (e.size() <= nom.size() + 1 + fin.size() || e.compare(0, nom.size(), nom) != 0 ||
        e[nom.size()] != '.' || e.compare(e.size() - fin.size(), fin.size(), fin) != 0)
        return false;
    return e.find('.', nom.size() + 1) >= e.size() - fin.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "planteur <dossier> <nom> <fin> <cible>\n");
        return 2;
    }
    const std::string dossier = argv[1], nom = argv[2], fin = argv[3], cible = argv[4];
    struct sigaction sa {};
    sa.sa_handler = arrete;
    sigaction(SIGTERM, &sa, nullptr);
    std::printf("pret\n");
    std::fflush(stdout);
    long liens = 0;
    while (!arret) {
        DIR* d = ::opendir(dossier.c_str());
        if (!d) {
            std::perror(dossier.c_str());
            return 1;
        }
        while (const dirent* e = ::readdir(d)) {
            if (!temporaireDe(nom, fin, e->d_name)) continue;
            const std::string nom = dossier + "/" + e->d_name;
            struct stat st {};
            if (::lstat(nom.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            if (::unlink(nom.c_str()) == 0 && ::symlink(cible.c_str(), nom.c_str()) == 0) ++liens;
        }
        ::closedir(d);
    }
    std::printf("liens %ld\n", liens);
    return 0;
}

#pragma once
// For the tests of writers that put a file they wrote in place under a name in a folder other
// accounts may write: another account puts a link to a file of its own at the writer's temporary
// name at the moment of the step (as `unlink` and `symlink` of that name would: nothing stops it
// in such a folder), on a file system that exchanges and on one that refuses (as network shares
// and FUSE mounts answer). The link never takes the name, and the writer says so.
#include "platform/sidefile/replace.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace planted {

struct Supplant {
    const char* what;
    bool refused; // the file system cannot exchange
};

inline const std::vector<Supplant>& Supplants() {
    static const std::vector<Supplant> cases{{"a file system that exchanges", false},
                                             {"a file system that cannot exchange", true}};
    return cases;
}

// While it lives, the step is taken as `refused` says and the other account links `theirs` at
// each temporary name `which` accepts (all by default) just before it.
class Supplanter {
public:
    Supplanter(bool refused, const QString& theirs, std::function<bool(const QByteArray&)> which = {}) {
        sidefile::ExchangeSeam seam;
        seam.refused = refused;
        seam.before = [this, to = QFile::encodeName(theirs),
                       which = std::move(which)](const QByteArray& temp) {
            if (which && !which(temp)) return;
            ::unlink(temp.constData());
            if (::symlink(to.constData(), temp.constData()) == 0) ++played_;
        };
        sidefile::SetExchangeSeam(std::move(seam));
    }
    ~Supplanter() { sidefile::SetExchangeSeam({}); }
    Supplanter(const Supplanter&) = delete;
    Supplanter& operator=(const Supplanter&) = delete;

    // How many links it put.
    int Played() const { return played_; }

private:
    int played_ = 0;
};

} // namespace planted

// A station that creates a show database, run as its own process by the creation tests.
// Ends with 0 when it made the file, 3 when another creator had made it first, 1 otherwise.
#include "schema/create.h"
#include "schema/showdb.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    try {
        schema::CreateDatabase(QString::fromLocal8Bit(argv[1]), schema::ShowDatabase()).Close();
    } catch (const dao::Error& e) {
        if (e.Number() == 3204) return 3;
        fprintf(stderr, "%d %s\n", e.Number(), e.Description().toUtf8().constData());
        return 1;
    }
    return 0;
}

#include <QString>

#include "quellaris_version.h"
#include "viewer/viewer_app.h"

int main(int argc, char** argv) {
    return viewer_main(argc, argv, QStringLiteral(QUELLARIS_VERSION));
}

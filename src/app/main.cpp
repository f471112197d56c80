#include <csignal>
#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG) and the settings store deals with it, rather
    // than the game being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    const auto options = app::parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "quaffora: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(app::helpText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("quaffora %s\n", QUAFFORA_VERSION);
        return 0;
    }
    return app::run(*options);
}

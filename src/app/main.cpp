// gemlore: the game's entry point. Parses the command line and runs the game.
#include <CLI/CLI.hpp>
#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Gemlore, a match-3 puzzle game"};
    bool version = false;
    app.add_flag("--version", version, "Print the version and exit");
    CLI11_PARSE(app, argc, argv);
    std::printf("gemlore %s\n", GEMLORE_VERSION);
    return 0;
}
